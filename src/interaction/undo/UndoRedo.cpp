// Running operations and keeping the undo and redo histories. One user action is a
// kind-0 record followed by kind-1 records; undo and redo move whole actions between
// the two files, newest record first.

#include "foundation/Diagnostics.h"
#include "foundation/OperationBuffer.h"
#include "foundation/ShellServices.h"
#include "foundation/Timer.h"
#include "interaction/Interface.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "operations/Operation.h"
#include "scene/Scene.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {
QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }

constexpr uint64_t kEmptyPosition = 4;  // just past the stream version

// The scene's one answer to whether it differs from its file keeps the history's side of it
// too (UnsavedChanges): these tell it what the history does.
UnsavedChanges *Unsaved()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? &scene->Unsaved() : nullptr;
}

void MarkModified(bool modified)
{
    if (UnsavedChanges *unsaved = Unsaved())
        unsaved->Mark(modified);
}

void ChangeUnrecorded()
{
    if (UnsavedChanges *unsaved = Unsaved())
        unsaved->ChangeUnrecorded();
}

bool IsEmpty(OperationBuffer &stack) { return stack.Tell() <= kEmptyPosition; }

// What an action of the record type did, for the status line after an undo or a redo.
const char *ActionWords(int type)
{
    using namespace Operations;
    switch (type) {
    case kSoftBrush: case kPinch: case kMove: case kSmooth: case kHardBrush: case kVertex:
    case kFlatten: case kEraseBrush: case kSketch:
        return QT_TRANSLATE_NOOP("Interface", "a stroke");
    case kPaintLayerMask: return QT_TRANSLATE_NOOP("Interface", "a mask stroke");
    case kSelectObject: return QT_TRANSLATE_NOOP("Interface", "an object selection");
    case kSelectFace: return QT_TRANSLATE_NOOP("Interface", "a face selection");
    case kPaintFreeze: return QT_TRANSLATE_NOOP("Interface", "a freeze");
    case kHideObject: case kHideFace: return QT_TRANSLATE_NOOP("Interface", "a hide or show");
    case kDeleteObject: return QT_TRANSLATE_NOOP("Interface", "an object's deletion");
    case kDeleteFace: return QT_TRANSLATE_NOOP("Interface", "a deletion of faces");
    case kLayer: return QT_TRANSLATE_NOOP("Interface", "a layer change");
    case kLockObject: return QT_TRANSLATE_NOOP("Interface", "a lock");
    case kCurve: return QT_TRANSLATE_NOOP("Interface", "a curve change");
    case kTransformation: return QT_TRANSLATE_NOOP("Interface", "a transformation");
    case kDisplace: return QT_TRANSLATE_NOOP("Interface", "a displacement");
    case kSelectionSet: return QT_TRANSLATE_NOOP("Interface", "a selection set's deletion");
    default: return QT_TRANSLATE_NOOP("Interface", "the last change");
    }
}

// An unmodified scene matches its file (saved, opened or new): the first change after that
// notes where the undo history stands, and that no change outside it was made since.
void NoteSavedState()
{
    OperationBuffer *undo = Interface::UndoStack();
    if (UnsavedChanges *unsaved = Unsaved())
        unsaved->NoteHistory(undo ? undo->Tell() : kEmptyPosition);
}

// Whether the scene is as it was saved: the undo history stands where it stood then, and
// every change since went through it.
bool AtSavedState()
{
    OperationBuffer *undo = Interface::UndoStack();
    const UnsavedChanges *unsaved = Unsaved();
    return unsaved && undo && unsaved->HistoryAtMatch(undo->Tell());
}

// A new action written where the history stood before the save, after undoing past it: the
// saved state went with the redo history and no undo reaches it again.
void RecordingNewAction(OperationBuffer *stack)
{
    UnsavedChanges *unsaved = Unsaved();
    if (unsaved && stack && stack == Interface::UndoStack())
        unsaved->Recording(stack->Tell());
}

OperationBuffer *OtherStack(OperationBuffer *stack)
{
    return stack == Interface::UndoStack() ? Interface::RedoStack() : Interface::UndoStack();
}

// Beside each record of the histories, the objects whose levels it numbers as they are
// whole: those a gate had read back from the hard drive when it was written. An undo or redo
// reads back those objects alone, and before it reads the records, whose face and vertex
// numbers are checked against the levels as they stand; a stroke's record numbers only what
// is shown and reads nothing back.
struct Reach {
    OperationBuffer *stack;
    uint64_t end;  // where the record ends in its history
    char kind;
    std::vector<Object *> objects;
};

std::vector<Reach> &Reaches()
{
    static std::vector<Reach> reaches;
    return reaches;
}

// Forgets what lies past the history's end: records undone, or a history rewound.
void ForgetPast(OperationBuffer *stack, uint64_t end)
{
    std::erase_if(Reaches(), [&](const Reach &reach) { return reach.stack == stack && reach.end > end; });
}

// The objects whose levels the operation numbers whole now: objects with their levels on the
// drive and none parked (a gate holds them, or they have nothing to park).
std::vector<Object *> WholeNow(const Operations::Operation &operation)
{
    std::vector<Object *> named, whole;
    const bool says = operation.NamedObjects(named);
    Scene *scene = Scene::GetCurrent();
    for (Object *object = scene ? scene->m_pObjects : nullptr; object; object = object->m_pNextObject)
        if (object->m_bLevelsOnDisk && !object->LevelsParked() &&
            (!says || std::find(named.begin(), named.end(), object) != named.end()))
            whole.push_back(object);
    return whole;
}

// The objects the newest action of the history numbers whole, of those in the scene.
std::vector<Object *> ActionReach(OperationBuffer *stack)
{
    ForgetPast(stack, stack->Tell());
    std::vector<Object *> objects;
    const std::vector<Reach> &reaches = Reaches();
    for (auto reach = reaches.rbegin(); reach != reaches.rend(); ++reach) {
        if (reach->stack != stack)
            continue;
        objects.insert(objects.end(), reach->objects.begin(), reach->objects.end());
        if (reach->kind != 1)
            break;
    }
    Scene *scene = Scene::GetCurrent();
    std::vector<Object *> present;
    for (Object *object = scene ? scene->m_pObjects : nullptr; object; object = object->m_pNextObject)
        if (std::find(objects.begin(), objects.end(), object) != objects.end())
            present.push_back(object);
    return present;
}

std::vector<Object *> SceneObjects()
{
    std::vector<Object *> objects;
    Scene *scene = Scene::GetCurrent();
    for (Object *object = scene ? scene->m_pObjects : nullptr; object; object = object->m_pNextObject)
        objects.push_back(object);
    return objects;
}

// After an undo or redo the panels show what it changed: objects and layers that came, went
// or were renamed, and the figures of the faces shown. An object that came back (a deletion
// undone) is the active object again when none is, and fills the Geometry pages its deletion
// emptied. An object the action removed lived until the action's records went, after every
// object it brought back was made, so no object that came back shares an address with one of
// `before`.
void ShowChanges(const std::vector<Object *> &before)
{
    Object *returned = nullptr;
    for (Object *object : SceneObjects())
        if (std::find(before.begin(), before.end(), object) == before.end()) {
            returned = object;
            break;
        }
    Interface *controller = Interface::Get();
    if (returned && controller && !controller->m_pActiveObject)
        controller->SetActiveObject(returned);
    InteractionHost().RefreshObjectList();
    // A transparency step refreshes no panel while a slider drags: the layer windows catch up
    // here, with the object's figures (the faces shown may have come or gone).
    InteractionHost().RefreshLayers();
    MeshHost::Get().RefreshObjectInfo();
    if (returned)
        InteractionHost().ShowInEmptyPages(QStringLiteral("Geometry"), returned);
}

// Appends and reports whether the history still holds the change; a record that did not
// go out whole leaves a change that cannot be undone.
bool Record(OperationBuffer *stack, Operations::Operation &operation, char kind)
{
    if (!stack)
        return false;
    ForgetPast(stack, stack->Tell());
    if (!stack->Append(operation, kind)) {
        Log("The change of type %d could not be written to the undo history\n", operation.GetType());
        ChangeUnrecorded();
        return false;
    }
    Reaches().push_back({stack, stack->Tell(), kind, WholeNow(operation)});
    return true;
}
}  // namespace

bool Interface::ExecuteOperation(Operations::Operation *operation, OperationBuffer *stack, bool clearOther, char kind,
                                 bool execute)
{
    NoteSavedState();
    RecordingNewAction(stack);
    if (clearOther)
        if (OperationBuffer *other = OtherStack(stack))
            other->Rewind();
    const bool ran = operation && (!execute || operation->Execute());
    if (!operation || !operation->SetsNoMark())
        MarkModified(true);
    if (!ran) {
        TellHistory();
        return false;
    }
    Record(stack, *operation, kind);
    TellHistory();
    return true;
}

bool Interface::JoinLastAction(Operations::Operation &operation)
{
    // Joined to the newest action, the record is undone first and redone last with it.
    if (!CanUndo() || !Record(s_pUndo, operation, 1))
        return false;
    TellHistory();
    return true;
}

void Interface::FinishOperation()
{
    if (InteractionHost().TestSwitch())
        PerformanceReport(-1, 0);
    SayStrokeOffLevel();
    // The level a stroke keeps to holds for that stroke only: a command after it may destroy it.
    m_pStrokeLevel = nullptr;
    if (std::exchange(m_bStrokeBesideMesh, false))
        m_pCurrentOperation.reset();
    if (!m_pCurrentOperation)
        return;
    NoteSavedState();
    RecordingNewAction(s_pUndo);
    if (s_pRedo)
        s_pRedo->Rewind();
    if (m_pCurrentOperation->Execute())
        Record(s_pUndo, *m_pCurrentOperation, 0);
    if (!m_pCurrentOperation->SetsNoMark())
        MarkModified(true);
    m_pCurrentOperation.reset();
    TellHistory();
}

bool Interface::CanUndo() { return s_pUndo && !IsEmpty(*s_pUndo); }

bool Interface::CanRedo() { return s_pRedo && !IsEmpty(*s_pRedo); }

void Interface::TellHistory() { InteractionHost().HistoryChanged(CanUndo(), CanRedo()); }

namespace {
uint64_t s_iEmptyings = 0;
}

uint64_t Interface::HistoryEmptyings() { return s_iEmptyings; }

bool Interface::ClearHistory()
{
    if (!s_pUndo || !s_pRedo)
        return false;
    const bool held = CanUndo() || CanRedo();
    if (held)
        ++s_iEmptyings;
    s_pUndo->Rewind();
    s_pRedo->Rewind();
    MarkUnrecordedChange();
    TellHistory();
    // Said once: a second call in the same command finds the histories empty. A refusal the
    // command put on the status line stays there: it says what the person must do.
    int state = 0;
    General::Shell().GetStatusMessage(state);
    if (held && state != 2)
        General::Shell().SetStatusMessage(
            Tr("The undo history was emptied: earlier changes can no longer be undone or redone."), 1);
    return true;
}

void Interface::MarkUnrecordedChange()
{
    NoteSavedState();
    ChangeUnrecorded();
    MarkModified(true);
}

void Interface::UndoRedo(OperationBuffer *stack)
{
    if (!stack)
        return;
    NoteSavedState();
    const bool undo = stack == s_pUndo;
    if (IsEmpty(*stack)) {
        const QString text = undo ? Tr("Nothing to undo: the undo history is empty.")
                                  : Tr("Nothing to redo: the redo history is empty.");
        Log("%s\n", qPrintable(text));
        General::Shell().SetStatusMessage(text, 1);
        // Everything since the save is undone: nothing is left to save.
        if (undo && AtSavedState())
            MarkModified(false);
        return;
    }
    // Every way out tells the window what the histories hold now.
    struct Told {
        ~Told() { TellHistory(); }
    } told;
    const std::vector<Object *> before = SceneObjects();
    OperationBuffer *other = OtherStack(stack);

    // The objects the action numbers whole come back from the drive first, and go back after
    // it. One that cannot come back leaves the action in its history.
    std::optional<LevelsInMemory> whole;
    if (const std::vector<Object *> reached = ActionReach(stack); !reached.empty()) {
        whole.emplace(reached);
        if (!whole->CheckWhole())
            return;
    }

    // Every record of the action is rebuilt before any of it runs: a record that cannot be
    // rebuilt (an unknown type, damaged data) refuses the whole action. The older records
    // go with it: they name objects and faces by position as the refused action left them,
    // and a history that kept the damaged record would refuse every later undo.
    std::vector<std::unique_ptr<Operations::Operation>> action;
    bool refused = false;
    while (!IsEmpty(*stack)) {
        char kind = 0;
        std::unique_ptr<General::Recordable> record = stack->ReadPrevious(kind);
        auto *operation = dynamic_cast<Operations::Operation *>(record.get());
        if (!operation) {
            refused = true;
            break;
        }
        record.release();
        action.emplace_back(operation);
        if (kind != 1)
            break;
    }
    if (refused) {
        stack->Rewind();
        // The saved state may have gone with the damaged history.
        ChangeUnrecorded();
        const QString message =
            undo ? QStringLiteral("ERROR: The last change cannot be undone: its undo record is damaged. "
                                  "The undo history has been emptied.")
                 : QStringLiteral("ERROR: The change cannot be redone: its redo record is damaged. "
                                  "The redo history has been emptied.");
        Log("%s\n", qPrintable(message));
        General::Shell().SetStatusMessage(message, 2);
        return;
    }

    // The action's first record names what it did (a stroke's layer records follow it), unless
    // it only changed the selection on the way to what the action did: a hide of the selected
    // faces deselects them first.
    int type = action.back()->GetType();
    for (auto it = action.rbegin(); it != action.rend(); ++it)
        if (const int own = (*it)->GetType();
            own != Operations::kSelectFace && own != Operations::kSelectObject && own != Operations::kCarry) {
            type = own;
            break;
        }
    int state = 0;
    const QString said = General::Shell().GetStatusMessage(state);

    // The action's newest record is the first written to the other stack, so the other
    // stack again holds one kind-0 record followed by kind-1 records. A record whose
    // Execute fails drops out of the history and does not take the action's start with it.
    bool first = true;
    for (std::unique_ptr<Operations::Operation> &operation : action) {
        if (operation->Execute()) {
            Record(other, *operation, first ? 0 : 1);
            first = false;
        } else {
            // A record that could not be replayed leaves the scene between two states.
            ChangeUnrecorded();
        }
        if (!operation->SetsNoMark())
            MarkModified(true);
    }
    ForgetPast(stack, stack->Tell());
    // The objects a redone deletion took go now, and let go of the pages that showed them;
    // their levels read back from the drive are not parked again after them.
    if (whole)
        whole->KeepOnly(SceneObjects());
    action.clear();
    // The stamp's picture shows where the last stroke pressed it: after an undo or a redo the
    // surface there is no longer what that stroke left.
    if (s_pInstance)
        s_pInstance->m_cStamp.Unplace();
    // Back where the scene was saved, by undo or by redo: nothing is left to save.
    if (AtSavedState())
        MarkModified(false);
    if (whole && whole->Moved()) {
        whole.reset();
        // The parking ran the event loop: the view shows the scene as it stands.
        Interface::Redraw();
    }
    ShowChanges(before);
    // Faces and objects came and went: the pick under the pointer follows them.
    if (s_pInstance)
        s_pInstance->Repick();
    // What the action itself put on the status line in colour (an error, a note of what it
    // could not keep as it was) stays there.
    if (const QString now = General::Shell().GetStatusMessage(state); now == said || state == 0)
        General::Shell().SetStatusMessage((undo ? Tr("Undid %1.") : Tr("Redid %1.")).arg(Tr(ActionWords(type))), 0);
}

void Interface::PerformanceReport(int parent, int depth)
{
    const uint64_t elapsed = General::Timer::Now() - General::Timer::RunStart();
    QByteArray indent;
    for (int i = 0; i < depth; ++i)
        indent += i % 4 == 0 ? "| " : "  ";
    if (parent == -1) {
        Log("===========================\n");
        Log("Performance\n");
    }
    General::Store<General::Timer::Stat> &statistics = General::Timer::Statistics();
    for (unsigned i = 0; i < statistics.GetItemCount(); ++i) {
        const General::Timer::Stat &stat = statistics[i];
        if (stat.parent != parent)
            continue;
        const double share = elapsed ? double(stat.ticks) / double(elapsed) * 100.0 : 0.0;
        Log("%s%s: %d%% - %f mhz (%d)\n", indent.constData(), stat.name ? stat.name : "", int(share),
            double(stat.ticks) * 0.0009765625 * 0.0009765625, int(stat.calls));
        PerformanceReport(int(i), depth + 1);
    }
    if (parent == -1)
        Log("===========================\n");
}
