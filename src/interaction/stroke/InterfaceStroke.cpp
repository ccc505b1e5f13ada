// Brush strokes: the samples of a Brusher's gesture become calls of the current brush
// operation. A stroke starts by building and checking the operation; each sample picks the
// mesh (with the mirrored picks), sizes the brush by the pressure, places the stamp and
// hands every pick to the operation, then redraws the part of the view it touched.

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Timer.h"
#include "interaction/Interface.h"
#include "mesh/core/PickInfo.h"
#include "mesh/core/Placement.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/Object.h"
#include "operations/brushes/BrushOperation.h"
#include "operations/brushes/StrokeSegment.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A sample in this mode still runs the start checks and places the stamp, but ProcessStroke adds
// no point to the operation.
constexpr int kTrackOnly = 3;

// Null without a current scene or without an active camera in it, so each caller tests the result.
Camera *ActiveCamera()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pActiveCamera : nullptr;
}

// Null for a missing pick, a pick without a mesh, or a mesh that is not a subdivision level. The
// callers use that as their test for "hit something a brush can work on".
SubdivLevel *LevelOf(const PickInfo *pick) { return pick ? dynamic_cast<SubdivLevel *>(pick->m_pMesh) : nullptr; }

// The pointer itself on a mesh: a mirrored hit alone is not.
bool OnMesh(Picker &picker)
{
    return picker.GetPickCount() > 0 && picker.GetPick(0)->m_iTag == 0 && LevelOf(picker.GetPick(0));
}

// Null in every case where LevelOf is null, and also for a level that belongs to no object.
Object *ObjectOf(const PickInfo *pick)
{
    SubdivLevel *level = LevelOf(pick);
    return level ? level->m_pObject : nullptr;
}

// An object is itself a level, so one without an active level stands in for it. Null comes back
// only for a null object.
SubdivLevel *ActiveLevelOf(Object *object)
{
    if (!object)
        return nullptr;
    return object->m_pActiveLevel ? object->m_pActiveLevel : object;
}

// The box of a mesh's own coordinates in the world.
AABB WorldBox(const AABB &box, Mesh *mesh)
{
    // Without an object or a placement the box is returned as it came, so its own coordinates then
    // count as world coordinates.
    Placement *placement = mesh && mesh->GetObject() ? mesh->GetPlacement() : nullptr;
    if (!placement || box.IsEmpty())
        return box;
    // All eight corners are transformed, not just the two extremes: under a rotation any corner
    // may become the outermost one.
    AABB world;
    for (int corner = 0; corner < 8; ++corner)
        world.Extend(placement->GetFullMatrix().Transform(box.GetCorner(corner), 1.0f));
    return world;
}

void Refuse(const char *message) { General::Shell().SetStatusMessage(QString::fromLatin1(message), 2); }

// The tangent mirror pairs faces through the object's topological axis, which a delete takes:
// a stroke on a level without one goes unmirrored, and each such stroke says so.
void SayWhenNotMirrored(SubdivLevel *level)
{
    // The order matters: PrepareSymmetry is tried only when the level's symmetry is not complete
    // yet, and the message appears only if that attempt fails too.
    if (!level || level->IsSymmetryComplete() || level->PrepareSymmetry())
        return;
    General::Shell().SetStatusMessage(
        QCoreApplication::translate("Interface", "Not mirrored: the tangent mirror needs the topological axis of %1. "
                                                 "Mesh > Set Topological Axis (Ctrl+V) sets it.")
            .arg(level->GetObjectName()),
        1);
}

// Whether the level has the topological axis and the face none the less has no mirror.
bool FaceHasNoMirror(const SubdivLevel *level, int32_t face)
{
    // The sign is tested before the cast and the face count before the table is read, so a pick
    // without a face (negative) never indexes m_aSymmetry. 0xFFFFFFFF is the table's mark for "no
    // mirror".
    return level && face >= 0 && level->IsSymmetryComplete() && unsigned(face) < level->m_iFaceCount &&
           level->m_aSymmetry[unsigned(face)] == 0xFFFFFFFFu;
}

// Why a face has no mirror: the axis pairs it with a face this level does not hold (made over
// part of the level below, or removed), or it lies on a piece apart from the one the axis was
// set on.
QString WhyNoMirror(const SubdivLevel &level, unsigned face)
{
    // The symmetry query wants the face's number in the whole level, while the pick carries the
    // number within this mesh. m_aFaceMap pairs the two (own number first); a face without an
    // entry keeps its number.
    unsigned global = face;
    for (const General::IntPair &pair : level.m_aFaceMap)
        if (unsigned(pair.first) == face)
            global = unsigned(pair.second);
    // Both are needed only to make the call below; its return value alone decides which message is
    // given.
    unsigned corner = 0;
    bool side = false;
    const Object *object = level.m_pObject;
    // A mirror known to the object though this level's table has none means that the partner face
    // is not held here. The bound on the total face count keeps an unmapped number from being
    // looked up.
    if (object && global < level.m_iTotalFaceCount &&
        object->GetSymmetricFace(level.GetLevelIndex(), global, corner, side) != 0xFFFFFFFFu)
        return QCoreApplication::translate("Interface",
                                           "Not mirrored over faces of %1 whose mirrors level %2 does not hold: it "
                                           "was made over part of the level below, or those faces were removed.")
            .arg(level.GetObjectName())
            .arg(level.GetLevelIndex());
    // The object knows no mirror either, so the axis itself does not reach this face.
    return QCoreApplication::translate("Interface", "Not mirrored over faces of %1 with no mirror: its topological axis "
                                                    "pairs the faces of the piece it was set on only.")
        .arg(level.GetObjectName());
}
}  // namespace

// Null when no operation runs or the current one is not a brush. ProcessStroke asks again for each
// sample, so a stroke whose operation was dropped goes on without editing.
Operations::BrushOperation *Interface::GetBrushOperation() const
{
    return dynamic_cast<Operations::BrushOperation *>(m_pCurrentOperation.get());
}

// The first sample goes straight to ProcessStroke and sets up the state the later ones build on.
// After that a plain stroke adds one sample per move, while a smooth one fills the gap since the
// last move with samples along a curve. Positions are fractions of the view, not pixels.
void Interface::StrokeInput(bool begin, int mode)
{
    if (begin) {
        m_bLastSampleOnMesh = OnMesh(m_cPicker);
        ProcessStroke(m_cPicker, true, mode);
        // The first curved segment leaves along the pointer's movement at the start; if that is
        // zero, CurvedSamples follows the straight chord.
        m_fTangentX = m_fDeltaX;
        m_fTangentY = m_fDeltaY;
        m_fPreviousX = m_fMouseX;
        m_fPreviousY = m_fMouseY;
        return;
    }
    if (!m_pCurrentTool || !m_pCurrentTool->m_bSmoothStroke) {
        // The pointer came onto a mesh since the last sample: the stroke takes it from where
        // its path crossed the edge, however far apart a busy window's moves arrive.
        if (!m_bLastSampleOnMesh && OnMesh(m_cPicker))
            SampleEntry(mode);
        // These three are updated only after SampleEntry, which needs the old position and the old
        // on-mesh state to find the crossing.
        m_bLastSampleOnMesh = OnMesh(m_cPicker);
        m_fPreviousX = m_fMouseX;
        m_fPreviousY = m_fMouseY;
        ProcessStroke(m_cPicker, false, mode);
        return;
    }
    InteractionServices &host = InteractionHost();
    float tx = m_fTangentX, ty = m_fTangentY;
    const std::vector<Stroke::PathPoint> path =
        Stroke::CurvedSamples(m_fPreviousX, m_fPreviousY, m_fMouseX, m_fMouseY, tx, ty, m_fStrokeSpacing);
    // The path is in fractions of the view and PickInto wants pixels: x = 0.5 in a view 800 wide
    // picks at 400.
    const float width = float(host.GetViewWidth()), height = float(host.GetViewHeight());
    for (const Stroke::PathPoint &point : path) {
        Picker picker;
        host.PickInto(picker, point.x * width, point.y * height);
        ProcessStroke(picker, false, mode);
    }
    // CurvedSamples leaves out both ends of the path, so the pointer's own position follows here,
    // with the pick already made for it.
    ProcessStroke(m_cPicker, false, mode);
    // CurvedSamples has turned tx and ty into the direction at the end of the path. Kept for the
    // next move, it makes the next segment leave the way this one arrived, without a corner.
    m_fTangentX = tx;
    m_fTangentY = ty;
    m_fPreviousX = m_fMouseX;
    m_fPreviousY = m_fMouseY;
}

// Walks the straight line from the previous position to the pointer and hands over the first point
// found on a mesh, at most one. The pointer's own position is left to StrokeInput, which processes
// it right after.
void Interface::SampleEntry(int mode)
{
    InteractionServices &host = InteractionHost();
    const float width = float(host.GetViewWidth()), height = float(host.GetViewHeight());
    const float dx = (m_fMouseX - m_fPreviousX) * width, dy = (m_fMouseY - m_fPreviousY) * height;
    constexpr float kStepPixels = 3.0f;
    constexpr int kMostSteps = 128;
    // One probe per three pixels, within limits: a move of 30 pixels gives 10 steps and so 9
    // probes, while one of 1000 would need 334 and is cut to 128, about 8 pixels apart. The lower
    // limit of 1 means no probe at all and keeps the division below from dividing by zero.
    const int steps = std::clamp(int(std::ceil(std::hypot(dx, dy) / kStepPixels)), 1, kMostSteps);
    for (int k = 1; k < steps; ++k) {
        const float t = float(k) / float(steps);
        Picker picker;
        host.PickInto(picker, (m_fPreviousX + (m_fMouseX - m_fPreviousX) * t) * width,
                      (m_fPreviousY + (m_fMouseY - m_fPreviousY) * t) * height);
        if (OnMesh(picker)) {
            ProcessStroke(picker, false, mode);
            return;
        }
    }
}

// Builds the operation for the current tool and checks whether it may work here. False means
// refused, with the operation dropped. True does not promise an operation: a tool that is no brush
// gets through without one. Flood passes no source, and the level is null when no unfrozen pick
// lies on a mesh.
bool Interface::BeginStroke(Picker *source, SubdivLevel *level)
{
    General::Timer::Reset();
    m_bStrokeBesideMesh = false;
    m_pCurrentOperation = m_pCurrentTool ? CreateBrushOperation(m_pCurrentTool->m_iType) : nullptr;
    Operations::BrushOperation *operation = GetBrushOperation();
    if (!operation)
        m_pCurrentOperation.reset();  // not a brush: the stroke only tracks the pointer

    // Dropping the operation is what stops the rest of the stroke from editing, as later samples
    // find none. A null message is for cases where the person has been told already or where
    // nothing need be said yet.
    const auto refuse = [this](const char *message) {
        m_pCurrentOperation.reset();
        if (message)
            Refuse(message);
        return false;
    };
    // A locked or hidden layer stops only operations that sculpt the layer; negative strength
    // stops smoothing whatever the layer's other settings.
    Layer3D *layer = level && level->m_pObject ? level->m_pObject->GetActiveLayer() : nullptr;
    if (layer) {
        if (operation && operation->SculptsLayer() && layer->IsLocked())
            return refuse("Could not edit locked layer!");
        if (operation && operation->SculptsLayer() && !layer->IsVisible())
            return refuse("Could not edit invisible layer!");
        if (layer->GetStrength() < 0.0f && m_pCurrentTool && m_pCurrentTool->m_iType == Operations::kSmooth)
            return refuse("Could not smooth layer with negative transparency!");
    }

    m_pStrokeLevel = nullptr;
    m_pStrokeOffLevel = nullptr;
    m_bStrokeOnLevel = false;
    if (source && source->GetPickCount() > 0) {
        // Takes the first pick that is not on a locked object; a pick without an object counts as
        // unlocked. With locked, unlocked, unlocked it is the second. If all are locked, the last
        // pick stays chosen and the lock message below applies.
        PickInfo *pick = source->GetPick(source->GetPickCount() - 1);
        for (int i = 0; i < source->GetPickCount(); ++i) {
            Object *object = ObjectOf(source->GetPick(i));
            if (!object || !object->m_bLocked) {
                pick = source->GetPick(i);
                break;
            }
        }
        if (InteractionHost().GetStrokePreferences().pivotAtStrokeStart)
            if (Camera *camera = ActiveCamera())
                camera->m_vPivot = pick->m_vPosition;
        Object *object = ObjectOf(pick);
        // Every pick lies on a locked object, which the brush passes over: the person is told
        // why nothing changes. The stroke goes on, for an unlocked object it may reach.
        if (LockRule::Holds(object) && operation && operation->m_bObjectLockCheck)
            LockRule::SayLocked("Could not edit", {object});
        Layer3D *pickLayer = object ? object->GetActiveLayer() : nullptr;
        if (pickLayer && operation && operation->SculptsLayer() && !pickLayer->LockToLevel(LevelOf(pick)))
            return refuse(nullptr);  // the layer said why
    }

    if (operation) {
        // The operation is dropped for now. ProcessStroke sees the flag and calls BeginStroke
        // again at the first usable hit, which builds a new one.
        if (operation->NeedsHit() && !level) {
            m_bStrokeAwaitsMesh = true;  // the stroke starts where the drag first reaches a mesh
            return refuse(nullptr);
        }
        // Only operations bound to a level get a working level. For the others it stays null,
        // which switches off the level comparisons in ProcessStroke.
        if (!operation->WorksOnAnyLevel())
            m_pStrokeLevel = ActiveLevelOf(level ? level->m_pObject : nullptr);
        // The operation takes ownership of a fresh segment, so no history of an earlier stroke
        // reaches PlaceStamp, which reads it to orient the stamp.
        operation->SetStroke(m_pCurrentTool, std::make_unique<Operations::StrokeSegment>());
    }
    // Comes after every refusal, so a refused stroke does not change the active object.
    if (level && level->m_pObject)
        SetActiveObject(level->m_pObject);
    if (m_bRedrawDuringAction && !InteractionHost().GetStrokePreferences().suspendContinuousRedraw)
        Redraw();
    return true;
}

// Handles one sample. Pick 0 is the pointer's own hit when its tag is 0; picks with other tags are
// mirrored ones. The sample may turn into the start of the stroke even when begin is false, if the
// stroke was waiting for a mesh.
void Interface::ProcessStroke(Picker &source, bool begin, int mode)
{
    const StrokePreferences preferences = InteractionHost().GetStrokePreferences();
    Brush *tool = m_pCurrentTool;
    const int count = source.GetPickCount();
    if (begin) {
        // The flags are cleared before BeginStroke runs, since that call may set
        // m_bStrokeAwaitsMesh again.
        ++m_iStrokesBegun;
        m_bToldUnmirrored = false;
        m_bStrokeAwaitsMesh = false;
    }
    // Once set, the flag ends the loop at once and stays set for later samples.
    for (int i = 0; i < count && !m_bStrokeMetMesh; ++i)
        m_bStrokeMetMesh = LevelOf(source.GetPick(i)) != nullptr;
    // Finds the first pick that is not frozen. When all are frozen, first equals count and the
    // stroke begins without a level.
    int first = 0;
    while (first < count && source.GetPick(first)->m_bFrozen)
        ++first;
    // A stroke begun beside every mesh starts at the first sample that reaches one.
    if (m_bStrokeAwaitsMesh && first < count && LevelOf(source.GetPick(first)) && source.GetPick(0)->m_iTag == 0) {
        // The condition guarantees a level for BeginStroke, so the wait cannot be set again by
        // this late start.
        m_bStrokeAwaitsMesh = false;
        begin = true;
    }
    if (begin) {
        // One slot per pick, under the pick's own index, so that a deferred stamp of a mirrored
        // pick stretches from that pick's own start. Frozen picks ahead of the first usable one
        // keep the origin.
        m_aStartPositions.assign(size_t(count), General::Vector(0, 0, 0));
        for (int i = first; i < count; ++i)
            m_aStartPositions[size_t(i)] = source.GetPick(i)->GetWorldPosition();
        if (!BeginStroke(&source, first < count ? LevelOf(source.GetPick(first)) : nullptr))
            return;
        // Assumed true until a sample with the pointer on a mesh clears it, which may be this same
        // one. SayStrokeOffLevel reads what is left at the end.
        m_bStrokeBesideMesh = GetBrushOperation() != nullptr;
        // A mirror count of -1 selects the tangent mirror, the only one that depends on the
        // topological axis.
        if (preferences.mirrorCount == -1 && GetBrushOperation())
            SayWhenNotMirrored(first < count ? LevelOf(source.GetPick(first)) : nullptr);
        if (tool)
            Log("Stroke: %d.%d.%d.%d.%d.%d\n", int(tool->m_bFlag1), int(tool->m_bFlag2), int(tool->m_bWindowSpace),
                int(tool->m_bSmoothStroke), preferences.mirrorCount, int(preferences.orientToStroke));
    }

    // The pointer itself on a mesh, frozen faces too; a mirrored hit alone is no sample.
    if (count > 0 && source.GetPick(0)->m_iTag == 0 && LevelOf(source.GetPick(0)))
        m_bStrokeBesideMesh = false;

    Operations::BrushOperation *operation = GetBrushOperation();
    if (operation) {
        // An inverting tool swaps modes 0 and 2 (2 − 0 = 2, 2 − 2 = 0). In any other mode it
        // leaves the operation's mode as it was.
        if (!tool || !tool->m_bInvert)
            operation->SetMode(mode);
        else if (mode == 0 || mode == 2)
            operation->SetMode(2 - mode);
    }

    // Without a tool the size is 0, and the product test further down then keeps picks from being
    // added.
    const float size = tool ? Stroke::PressureSize(tool->GetSize(), tool->m_bPressureSize, tool->m_iMinSizePercent,
                                                   m_fPressure)
                            : 0.0f;
    const float strength =
        tool ? Stroke::PressureStrength(tool->m_bPressureStrength, tool->m_iMinStrengthPercent, m_fPressure) : 1.0f;
    const General::Vector noOffset(0, 0, 0);
    AABB region;
    bool lastChangeHadBox = false;

    if (count == 0) {
        // Over empty space only an operation that needs no hit gets a point, with a null pick.
        // There is no mesh to convert from, so its box joins the region unchanged.
        if (operation && mode != kTrackOnly && !operation->NeedsHit() &&
            operation->AddPoint(nullptr, size, strength, noOffset)) {
            lastChangeHadBox = !operation->GetDirtyBox().IsEmpty();
            region.Extend(operation->GetDirtyBox());
        }
    } else {
        // The pointer itself missed: a mirrored hit alone makes no sample.
        if (source.GetPick(0)->m_iTag != 0)
            return;
        // Drawn once per sample and shared by all its picks, so mirrored stamps get the same
        // jitter as the pointer's. They are drawn even if no stamp is on, which keeps the sequence
        // in step with the samples.
        int random[7];
        for (int &r : random)
            r = m_cRandom.Next();
        for (int i = 0; i < count; ++i) {
            PickInfo *pick = source.GetPick(i);
            operation = GetBrushOperation();
            Object *object = ObjectOf(pick);
            Layer3D *layer = object ? object->GetActiveLayer() : nullptr;
            if (operation && layer && operation->SculptsLayer()) {
                // Skips this pick only: the other picks may lie on objects whose layer is not
                // locked.
                if (layer->IsLocked())
                    continue;
                if (!layer->LockToLevel(LevelOf(pick))) {
                    // Ends the stroke here; what the earlier samples did stays undoable.
                    FinishOperation();
                    m_pStrokeLevel = nullptr;
                    Redraw();
                    return;
                }
            }
            // PlaceStamp may return a pick that lives inside this picker, so it must outlast the
            // use of the result below.
            Picker repicked;
            // Called before the mode is tested, so the stamp follows the pointer even while the
            // stroke only tracks.
            PickInfo *applied = PlaceStamp(i, *pick, random, repicked);
            if (mode == kTrackOnly || !operation)
                continue;
            // A null result is a deferred stamp with nothing under its middle. A frozen mesh is
            // passed over, except for the first pick of an operation that needs no hit.
            if (!applied || (applied->m_pMesh && applied->m_bFrozen && (operation->NeedsHit() || i != 0)))
                continue;
            SubdivLevel *level = LevelOf(applied);
            // The stroke has crossed to another object: its active level becomes the working
            // level, or the test below would reject every pick there.
            if (m_pStrokeLevel && level && m_pStrokeLevel->m_pObject != level->m_pObject)
                m_pStrokeLevel = ActiveLevelOf(level->m_pObject);
            // Picks off the working level are skipped. One on another level of the same object is
            // remembered, so that SayStrokeOffLevel can name both levels if nothing else was
            // reached.
            if (preferences.strokeOnOneLevel && m_pStrokeLevel && m_pStrokeLevel != applied->m_pMesh) {
                if (level && level->m_pObject == m_pStrokeLevel->m_pObject)
                    m_pStrokeOffLevel = level;
                continue;
            }
            m_bStrokeOnLevel = true;
            // Only the pointer's pick is examined, and the flag limits the message to once per
            // stroke.
            if (i == 0 && preferences.mirrorCount == -1 && !m_bToldUnmirrored &&
                FaceHasNoMirror(level, applied->m_iFace)) {
                m_bToldUnmirrored = true;
                General::Shell().SetStatusMessage(WhyNoMirror(*level, unsigned(applied->m_iFace)), 1);
            }
            // Zero pressure with a minimum of 0 percent gives a product of 0, and the operation is
            // then not called at all.
            if (size * strength != 0.0f && operation->AddPoint(applied, size, strength, noOffset)) {
                // The box is in the mesh's coordinates. It is converted before joining the region,
                // since the picks of one sample may lie on objects with different placements.
                const AABB &touched = operation->GetDirtyBox();
                lastChangeHadBox = !touched.IsEmpty();
                if (lastChangeHadBox)
                    region.Extend(WorldBox(touched, applied->m_pMesh));
            }
            // A move has no working level after its first pick, so the level tests above no longer
            // hold back the picks that follow.
            if (operation->GetType() == Operations::kMove)
                m_pStrokeLevel = nullptr;
        }
    }

    // These cases redraw everything and skip the partial region and the cursor update below.
    if (!tool || tool->m_bPlainRedraw) {
        Redraw();
        return;
    }
    // The camera gets the world box of this sample's changes alone. It is left out for a deferred
    // stroke and when the last change reported an empty box.
    if (!m_bDeferredStroke && lastChangeHadBox && !region.IsEmpty())
        if (Camera *camera = ActiveCamera())
            camera->GetScreenBounds(region, false);
    InteractionHost().RepaintView();
    UpdateBrushCursor(0);
}

// Explains a stroke that changed nothing, with at most one message. It uses up the flags it reads,
// so a second call does not repeat the text for the same stroke.
void Interface::SayStrokeOffLevel()
{
    // The test for an operation keeps a stroke that was refused at its start from being reported
    // as one that missed the mesh.
    const bool beside = m_pCurrentOperation && m_bStrokeBesideMesh;
    if (std::exchange(m_bStrokeAwaitsMesh, false) || beside) {
        General::Shell().SetStatusMessage(
            QCoreApplication::translate(
                "Interface", "Nothing changed: the stroke never reached a mesh. A stroke starts where it meets one."),
            1);
        return;
    }
    // Silent if any pick got past the level tests, or if the skipped level belongs to another
    // object than the working one, as the two level numbers would then not belong together.
    const SubdivLevel *off = std::exchange(m_pStrokeOffLevel, nullptr);
    const bool reached = std::exchange(m_bStrokeOnLevel, false);
    if (reached || !off || !m_pStrokeLevel || off->m_pObject != m_pStrokeLevel->m_pObject)
        return;
    const int coarse = off->GetLevelIndex(), working = m_pStrokeLevel->GetLevelIndex();
    General::Shell().SetStatusMessage(
        QCoreApplication::translate(
            "Interface",
            "Nothing sculpted: these faces are on level %1; strokes work on level %2. Select them (V, drag) and "
            "press Shift+D, repeated until they reach level %2, or untick Freeze Inactive in Preferences. Then Page "
            "Down steps back down.")
            .arg(coarse)
            .arg(working),
        1);
}

// Applies the current brush to a whole level at once, without picks or samples. It shares
// BeginStroke and FinishOperation with ordinary strokes but makes for itself the preparations that
// a sample would otherwise make.
void Interface::Flood(bool fromCamera)
{
    General::ShellServices &shell = General::Shell();
    shell.SetStatusMessage(QStringLiteral("flooding..."), 0);
    Scene *scene = Scene::GetCurrent();
    SubdivLevel *target = nullptr;
    if (scene && scene->HasSelectedFaces()) {
        // Selected faces decide the target; if several objects have some, the last one in the
        // scene's list is taken.
        for (Object *object = scene->m_pObjects; object; object = object->m_pNextObject)
            if (object->HasSelectedFaces())
                target = ActiveLevelOf(object);
    } else if (scene && scene->GetObjectCount() == 1) {
        // Without a selection the choice must be unambiguous, so only a scene with exactly one
        // object is flooded.
        target = ActiveLevelOf(scene->m_pObjects);
    }
    if (!target) {
        shell.SetStatusMessage(QStringLiteral("Nothing flooded: select faces, or keep a single object in the scene."),
                               1);
        return;
    }
    // With no source the pick checks in BeginStroke are skipped, including the one that ties the
    // layer to the level. That is why LockToLevel is called below.
    if (!BeginStroke(nullptr, target))
        return;
    // Pending events are handled here, so the operation is fetched only afterwards.
    shell.ProcessEvents();

    QString outcome = QStringLiteral("done.");
    int state = 0;
    bool refused = false;
    Operations::BrushOperation *operation = GetBrushOperation();
    // BeginStroke also succeeds for a tool that is no brush, which ends up here.
    if (!operation) {
        outcome = QStringLiteral("Nothing flooded: the current tool does not flood.");
        state = 1;
    } else {
        Layer3D *layer = target->m_pObject ? target->m_pObject->GetActiveLayer() : nullptr;
        if (layer && operation->SculptsLayer() && !layer->LockToLevel(target)) {
            m_pCurrentOperation.reset();
            return;  // the layer said why
        }
        Log("Flood\n");
        operation->SetMode(m_pCurrentTool && m_pCurrentTool->m_bInvert ? 2 : 0);
        // No sample has told the stencil which object is edited, so its object matrix is set here,
        // before the operation can sample it.
        m_cStencil.UpdateProjection(target->m_pObject ? target->m_pObject->GetPlacement() : nullptr);
        refused = !operation->Flood(target, fromCamera);  // only the lock refuses a level
    }
    // Runs even when the flood was refused or there was no operation, so that each of these paths
    // ends the same way.
    FinishOperation();
    if (refused)
        LockRule::SayLocked("Nothing flooded", {target->m_pObject});
    else
        shell.SetStatusMessage(outcome, state);
    if (Camera *camera = ActiveCamera())
        camera->ResetViewRegion(false);
    InteractionHost().RepaintView();
}
