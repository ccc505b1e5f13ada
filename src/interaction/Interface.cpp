/*
 * Keeps the state that commands and tools share: the selection, the active object, the hover hit,
 * the manipulator and the two histories. Construction publishes the instance, registers the
 * handlers and then opens the histories; destruction clears the instance last. Pointer positions
 * go through UpdateMousePosition, which normalizes them, may move the picking point onto a curve,
 * picks, and may let the selection follow the hit. Selection, active object and hit are plain
 * pointers that own nothing, so ForgetObject and MeshDestroyed have to clear them when an object
 * leaves or a level dies.
 */
#include "interaction/Interface.h"

#include "foundation/curves/CurveServices.h"
#include "foundation/Diagnostics.h"
#include "foundation/Globals.h"
#include "foundation/curves/NURBSCurve.h"
#include "foundation/OperationBuffer.h"
#include "interaction/handlers/Function.h"
#include "interaction/tools/Manipulator.h"
#include "interaction/tools/ToolHandlers.h"
#include "foundation/ShellServices.h"
#include "interaction/benchmark/BenchmarkRecorder.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraHost.h"

#include <cmath>

Interface *Interface::s_pInstance = nullptr;
OperationBuffer *Interface::s_pUndo = nullptr;
OperationBuffer *Interface::s_pRedo = nullptr;

namespace {
// Null when memory runs out, so users of either history test the pointer first; any other
// exception passes to the caller. With folder "/tmp", prefix "undo" and suffix "7" the name is
// "/tmp/undo7.tmp".
OperationBuffer *MakeStack(const char *prefix)
{
    const QString name = QStringLiteral("%1/%2%3.tmp")
                             .arg(General::Shell().TempFolder(), QLatin1String(prefix), General::InstanceSuffix());
    try {
        return new OperationBuffer(name);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
}  // namespace

Interface::Interface() : m_cEventHandler(*this)
{
    // Registration and everything after it may reach the controller.
    s_pInstance = this;
    MeshWatcher::Add(this);
    Operations::BrushImages::Install(&m_cStrokeImages);
    InstallToolHandlers(m_cEventHandler, *this);
    // The tool handlers are installed before this event goes out. Both histories are still null
    // while it runs.
    m_cEventHandler.OnUserEvent(eventRegister, nullptr);
    m_pCurrentTool = Brush::FindByType(Operations::kSelectFace);
    OperationBuffer::SetFactory([](int type) -> std::unique_ptr<General::Recordable> {
        return CreateBrushOperation(type);
    });
    s_pUndo = MakeStack("undo");
    s_pRedo = MakeStack("redo");
    // A scene unmodified now matches its file with both histories empty.
    if (Scene *scene = Scene::GetCurrent())
        scene->Unsaved().NoteHistory(s_pUndo ? s_pUndo->Tell() : 0);
}

Interface::~Interface()
{
    MeshWatcher::Remove(this);
    delete s_pUndo;
    s_pUndo = nullptr;
    delete s_pRedo;
    s_pRedo = nullptr;
    OperationBuffer::SetFactory(nullptr);
    // Reset here rather than left to the member destructors, which run after the body, when Get()
    // already answers null.
    m_pCurrentOperation.reset();
    m_pGestureTool.reset();
    m_pManipulator.reset();
    for (unsigned texture : {m_cStencil.m_iTexture, m_cStamp.m_iTexture, m_cOverlay.m_iTexture})
        if (texture)
            CameraHost::Get().DeleteTexture(texture);
    // Uninstalls only its own images: a provider installed since then stays in place.
    if (&Operations::BrushImages::Get() == &m_cStrokeImages)
        Operations::BrushImages::Install(nullptr);
    s_pInstance = nullptr;
}

void Interface::Redraw()
{
    Scene *scene = Scene::GetCurrent();
    if (!scene || !scene->m_pActiveCamera || !InteractionHost().HasView())
        return;
    scene->m_pActiveCamera->ResetViewRegion(false);
    InteractionHost().RepaintView();
}

void Interface::SetActiveCamera(Camera *camera)
{
    Scene *scene = Scene::GetCurrent();
    if (!camera || !scene)
        return;
    scene->m_pActiveCamera = camera;
    SceneHost().SetViewCamera(camera);
    InteractionHost().RepaintView();
    Redraw();
}

void Interface::SetActiveObject(Object *object)
{
    // Comes before the test for an unchanged object, so activating the active object again still
    // gives it a material if it has none.
    if (object && !object->GetMaterial() && Surface::Materials().First())
        object->m_aMaterial.SetValue(Surface::Materials().First());
    if (object == m_pActiveObject)
        return;
    m_pActiveObject = object;
    InteractionHost().RefreshObjectList();
    InteractionHost().RefreshLayers();
}

void Interface::SelectObject(Object *object, bool select)
{
    if (!object) {
        // The Object List's rows show the selection: they let go of what was cleared.
        if (!select && !m_lSelection.isEmpty()) {
            m_lSelection.clear();
            InteractionHost().RefreshObjectList();
        }
        return;
    }
    const bool listed = m_lSelection.contains(object);
    if (select) {
        // An object already listed keeps its place and the active object stays as it is; only the
        // properties page follows.
        if (!listed) {
            m_lSelection.prepend(object);
            SetActiveObject(object);
        }
        InteractionHost().ShowInProperties(QStringLiteral("Geometry"), object);
        if (!listed)
            InteractionHost().RefreshObjectList();
    } else if (listed) {
        // Deselecting leaves the active object alone, even when it is this one.
        m_lSelection.removeAll(object);
        InteractionHost().RefreshObjectList();
    } else {
        InteractionHost().ShowInProperties(QStringLiteral("Geometry"), object);
    }
}

void Interface::ForgetObject(Object *object)
{
    if (!object)
        return;
    if (m_lSelection.removeAll(object) > 0)
        InteractionHost().RefreshObjectList();
    if (m_pActiveObject == object)
        SetActiveObject(nullptr);
    if (m_cHit.object == object)
        m_cHit = PickHit();
    // The brush cursor is drawn from these picks: none may name a level of the leaving object.
    bool picked = false;
    // The object is itself the first level of its chain, so the walk along m_pNext compares a pick
    // with each of its levels. One match is enough to drop all the picks.
    for (int i = 0; i < m_cPicker.GetPickCount(); ++i)
        for (const SubdivLevel *level = object; level && !picked; level = level->m_pNext)
            picked = m_cPicker.GetPick(i)->m_pMesh == level;
    if (picked)
        m_cPicker.Clear();
    if (m_pManipulator && m_pManipulator->GetObject() == object)
        DropManipulator();
}

void Interface::MeshDestroyed(Mesh &mesh)
{
    if (m_cHit.mesh == &mesh)
        m_cHit = PickHit();
    for (int i = 0; i < m_cPicker.GetPickCount(); ++i)
        if (m_cPicker.GetPick(i)->m_pMesh == &mesh) {
            // Clearing empties the list being walked, so the loop ends here.
            m_cPicker.Clear();
            break;
        }
}

void Interface::Repick()
{
    m_cPicker.Clear();
    // UpdateMousePosition does not pick while hovering is suspended, so the old hit must go here.
    // Otherwise it stays, to be compared with the new one.
    if (m_bHoverSuspended)
        m_cHit = PickHit();
    InteractionServices &host = InteractionHost();
    // Turns the stored fraction back into pixels: 0.25 of an 800 pixel view is 200, which divides
    // to 0.25 again. The mouse deltas therefore come out as about zero.
    UpdateMousePosition(m_fMouseX * float(host.GetViewWidth()), m_fMouseY * float(host.GetViewHeight()));
}

Function *Interface::StartGestureTool(std::unique_ptr<Function> tool)
{
    // Destroys a gesture tool still held. The returned pointer is not owned and is valid until
    // ToolEnded or the next start.
    m_pGestureTool = std::move(tool);
    return m_pGestureTool.get();
}

void Interface::ToolEnded(Function *tool)
{
    if (m_pGestureTool.get() == tool)
        m_pGestureTool.reset();
    // A drop asked for during the drag is carried out now that the handler has let the manipulator
    // go.
    if (m_bDropManipulator && m_pManipulator.get() == tool) {
        m_bDropManipulator = false;
        DropManipulator();
        Redraw();
    }
}

std::unique_ptr<Manipulator> Interface::TakeManipulator()
{
    // A pending drop belonged to the manipulator handed out and must not hit its successor.
    m_bDropManipulator = false;
    return std::move(m_pManipulator);
}

void Interface::UpdateMousePosition(float x, float y)
{
    InteractionServices &host = InteractionHost();
    const int width = host.GetViewWidth();
    const int height = host.GetViewHeight();
    // A view not yet laid out has no size; keep the position finite.
    const float nx = width > 0 ? x / float(width) : 0.0f;
    const float ny = height > 0 ? y / float(height) : 0.0f;
    // Taken before the stored position is overwritten: from x 200 to 240 in an 800 pixel view,
    // 0.25 becomes 0.30 and the delta is 0.05.
    m_fDeltaX = nx - m_fMouseX;
    m_fDeltaY = ny - m_fMouseY;
    m_fMouseX = nx;
    m_fMouseY = ny;

    // Snapping moves only the point that is picked; the stored position stays where the mouse is.
    Scene *scene = Scene::GetCurrent();
    General::NURBSCurve *curve = scene ? scene->m_pCurrentCurve : nullptr;
    if (m_bCurveSnapping && curve && !curve->IsBeingEdited() && curve->IsDrawn() && host.ShowsCurves()) {
        const General::Matrix toScreen = curve->GetTransform();
        General::Matrix toCurve = toScreen;
        General::Vector closest;
        float t = m_fCurveParameter;
        // The search runs in curve space, so a transform without an inverse means no snapping. It
        // starts from the parameter where the last successful search ended.
        if (toCurve.Invert() &&
            curve->GetClosestPoint(toCurve.Transform(General::Vector(x, y, 0.0f), 1.0f), m_fCurveParameter, 0.001f,
                                   100, t, closest)) {
            m_fCurveParameter = t;
            const General::Vector q = toScreen.Transform(closest, 1.0f);
            // The limit itself is excluded: with a distance of 60, a point 36 and 48 pixels away
            // at depth 0 is exactly 60 off and does not snap.
            if (std::hypot(q.x - x, q.y - y, q.z) < float(m_iCurveSnapDistance)) {
                x = q.x;
                y = q.y;
            }
        }
    }

    if (!m_bHoverSuspended) {
        // Saved before the pick replaces it; the selection changes only when the pointer reaches
        // another mesh, not while it rests on one.
        Mesh *previous = m_cHit.mesh;
        m_cHit = host.Pick(x, y);
        if (scene && !scene->HasSelectedFaces() && host.SelectionFollowsMouse()) {
            if (m_cHit.mesh && m_cHit.mesh != previous) {
                SelectObject(nullptr, false);
                if (m_cHit.object)
                    SelectObject(m_cHit.object, true);
                Redraw();
            }
            // Leaving every mesh empties the selection but keeps the active object.
            if (!m_lSelection.isEmpty() && !m_cHit.mesh) {
                SelectObject(nullptr, false);
                Redraw();
            }
        }
    }
    if (!m_bRepaintSuppressed)
        host.RepaintView();
    // Suppression lasts for one update only.
    m_bRepaintSuppressed = false;
}

void Interface::RunCommand(const char *name)
{
    try {
        m_cEventHandler.OnUserEvent(eventMenuCommand, name);
    } catch (const General::Error &error) {
        // Only General::Error is caught; other exceptions reach the caller.
        General::Shell().SetStatusMessage(error.GetMessage(), 2);
    }
}
