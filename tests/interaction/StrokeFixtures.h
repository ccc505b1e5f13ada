/*
 * Lets tests drive a real Interface without a window. PickingInteraction plays the view: it turns
 * a view point into a ray through the active camera, picks in the scene with it and keeps what the
 * controller asked for. ViewSizeCameraHost gives the camera the same view size. StrokeTest builds
 * scene, octrees and camera matrices before the controller, then its helpers project world points
 * into pointer states and send them to OnInputMove and OnInputButton. The installed services and
 * operation makers are global, so TearDown takes them out again.
 */
#pragma once
// A controller over a scene that holds a flat grid object under a camera looking straight
// down on it, with a 200 x 100 view that picks through the scene's octrees: strokes,
// tools and the manipulator driven through the controller's own input entry.

#include "BrushFixtures.h"
#include "foundation/OperationBuffer.h"
#include "interaction/Interface.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/core/Octree.h"
#include "operations/Operation.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraHost.h"

#include <QKeyEvent>

#include <cstring>
#include <memory>

class PickingInteraction : public InteractionServices::Quiet {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    bool HasView() const override { return true; }
    int GetViewWidth() const override { return kWidth; }
    int GetViewHeight() const override { return kHeight; }
    // Window and view coordinates are the same here, so the pixels At computes reach the picking
    // unchanged.
    bool MapToView(float windowX, float windowY, float &viewX, float &viewY) const override
    {
        viewX = windowX;
        viewY = windowY;
        return true;
    }
    // Picks into the controller's own picker, so each call replaces the hits that picker held.
    // Without a controller or a hit the result stays as PickHit starts out.
    PickHit Pick(float x, float y) override
    {
        PickHit hit;
        if (Interface *controller = Interface::Get())
            if (PickInto(controller->m_cPicker, x, y) && controller->m_cPicker.GetFirstPick()) {
                hit.mesh = controller->m_cPicker.GetFirstPick()->m_pMesh;
                hit.object = hit.mesh ? hit.mesh->GetObject() : nullptr;
            }
        return hit;
    }
    bool PickInto(Picker &picker, float x, float y) override
    {
        // Cleared before the camera is checked, so a pick that fails early leaves no hits from the
        // one before.
        picker.Clear();
        Scene *scene = Scene::GetCurrent();
        Camera *camera = scene ? scene->m_pActiveCamera : nullptr;
        General::Vector nearPoint, farPoint;
        // The ray runs between the pointer's points at depth 0 and depth 1; if either cannot be
        // unprojected there is no ray and nothing is picked.
        if (!camera || !camera->UnProject(x, y, 0.0f, nearPoint) || !camera->UnProject(x, y, 1.0f, farPoint))
            return false;
        scene->Pick(picker, nearPoint, farPoint, 0, 0);
        return picker.GetPickCount() > 0;
    }
    void RepaintView() override { ++repaints; }
    void SetContinuousRedraw(bool continuous) override { continuousCalls.push_back(continuous); }
    StrokePreferences GetStrokePreferences() const override { return preferences; }
    CurveEdit *GetCurveEdit() const override { return curveEdit; }
    void RefreshBrushPage() override { ++brushPageRefreshes; }
    void CheckTrayItem(const QString &tray, const QString &item) override { trayChecks << tray + ":" + item; }

    int repaints = 0;
    int brushPageRefreshes = 0;
    std::vector<bool> continuousCalls;
    StrokePreferences preferences;
    // Not owned; a test that sets it keeps the object alive.
    CurveEdit *curveEdit = nullptr;
    QStringList trayChecks;
};

// The camera measures its screen bounds in the same view.
class ViewSizeCameraHost : public CameraHost::Quiet {
public:
    // Installed from construction to destruction, so the camera has its view size before SetUp
    // runs.
    ViewSizeCameraHost() { Install(this); }
    ~ViewSizeCameraHost() override { Install(nullptr); }
    int ViewWidth() const override { return PickingInteraction::kWidth; }
    int ViewHeight() const override { return PickingInteraction::kHeight; }
};

class StrokeTest : public BrushTestBase {
protected:
    void SetUp() override
    {
        BrushTestBase::SetUp();
        RegisterObjectOperations();
        RegisterBrushOperations();
        InteractionServices::Install(&m_host);
        Scene::BuildOctrees(m_scene->m_pObjects);
        // TheCamera dereferences the active camera, so the cameras must exist before LookDown.
        m_scene->CreateDefaultCameras();
        LookDown(30.0f);
        m_interface = std::make_unique<Interface>();
        m_interface->m_pCurrentTool = &m_tool;
        m_interface->SetActiveObject(m_object);
    }
    void TearDown() override
    {
        // The controller goes first, while the host, the tool and the scene it points to still
        // exist.
        m_interface.reset();
        // The operation classes are the process's: later tests start without them.
        for (int type = 1; type <= Operations::kSketch; ++type)
            SetOperationMaker(type, {});
        // m_host dies with the fixture, so the global pointer to it must not stay behind.
        InteractionServices::Install(nullptr);
        BrushTestBase::TearDown();
    }

    Camera &TheCamera() { return *m_scene->m_pActiveCamera; }

    // The camera straight above the grid's centre at that height, perspective.
    void LookDown(float height)
    {
        Camera &camera = TheCamera();
        const float c = float(kN) / 2.0f;
        camera.SetTranslate(General::Vector(c, c, height));
        camera.m_vTarget = General::Vector(c, c, 0);
        // Up is +y because the view runs along -z; a z up vector would be parallel to it and give
        // no orientation.
        camera.LookAt(camera.m_vTarget, General::Vector(0, 1, 0));
        // Moving the camera leaves its stored matrices stale, so they are renewed at once.
        Frame();
    }
    // The matrices a frame of the 200 x 100 view would leave.
    void Frame()
    {
        Camera &camera = TheCamera();
        camera.m_aViewport[0] = camera.m_aViewport[1] = 0;
        camera.m_aViewport[2] = PickingInteraction::kWidth;
        camera.m_aViewport[3] = PickingInteraction::kHeight;
        camera.m_fAspect = float(PickingInteraction::kWidth) / float(PickingInteraction::kHeight);
        camera.m_mModelView = camera.GetInverseLocalMatrix();
        camera.m_mProjection = camera.GetProjectionMatrix(false);
    }

    InputState At(const General::Vector &world, float pressure = 1.0f)
    {
        InputState state;
        TheCamera().Project(world, state.x, state.y);
        state.pressure = pressure;
        return state;
    }
    void MoveTo(const General::Vector &world, float pressure = 1.0f)
    {
        InputState state = At(world, pressure);
        // The button state goes with the move: a drag between Press and Release, a hover
        // otherwise.
        state.left = m_bHeld ? 1 : 0;
        m_interface->OnInputMove(state);
    }
    void Press(const General::Vector &world, float pressure = 1.0f)
    {
        // The pointer arrives as a hover first, since m_bHeld is still false, and only then goes
        // down.
        MoveTo(world, pressure);
        InputState state = At(world, pressure);
        state.left = 1;
        m_bHeld = true;
        m_interface->OnInputButton(state, true);
    }
    void Release()
    {
        InputState state;
        // The controller keeps the pointer as a fraction of the view, so 0.25 becomes pixel 50 of
        // 200: the release happens where the last input was.
        state.x = m_interface->m_fMouseX * float(PickingInteraction::kWidth);
        state.y = m_interface->m_fMouseY * float(PickingInteraction::kHeight);
        m_bHeld = false;
        m_interface->OnInputButton(state, false);
    }
    // A press at the first point, moves through the others, the release.
    void Stroke(std::initializer_list<General::Vector> points)
    {
        // Three points give a press, two moves and a release; one point gives a click without a
        // drag.
        bool first = true;
        for (const General::Vector &p : points) {
            if (first)
                Press(p);
            else
                MoveTo(p);
            first = false;
        }
        Release();
    }

    // Each vertex's position, normal, freeze and mask, byte for byte (not the stamp of the
    // stroke that last touched it, which is bookkeeping).
    static std::vector<char> Bytes(const Mesh &mesh)
    {
        std::vector<char> bytes;
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
            const Vertex &vertex = mesh.m_pVertices[v];
            // Raw bytes make the comparison stricter than float equality: 0.0 and -0.0 differ, so
            // an undo must restore the exact bits.
            const auto add = [&bytes](const void *p, size_t n) {
                bytes.insert(bytes.end(), static_cast<const char *>(p), static_cast<const char *>(p) + n);
            };
            add(&vertex.m_vPosition, sizeof(vertex.m_vPosition));
            add(vertex.m_aNormal, sizeof(vertex.m_aNormal));
            add(&vertex.m_cFreeze, 1);
            add(&vertex.m_cMask, 1);
        }
        return bytes;
    }
    // No stack counts as no undo, and so does one whose position is 4 or less.
    bool HasUndo() const { return Interface::UndoStack() && Interface::UndoStack()->Tell() > 4; }

    // Both hosts are declared before m_interface, so they are destroyed after it.
    PickingInteraction m_host;
    ViewSizeCameraHost m_cameraHost;
    std::unique_ptr<Interface> m_interface;
    bool m_bHeld = false;
};
