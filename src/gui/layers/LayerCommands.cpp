/*
 * Carries out the layer list's commands on an object: adding, deleting, renaming, merging, moving
 * and mirroring layers. Changes to the layers go through operations executed against the undo
 * stack, where an action of several steps opens with one marked first and continues with steps
 * that are not. Outcomes and refusals are mostly told on the status line. The symmetry commands
 * pick a level and a source side, then let the level fill a vertex operation before it is
 * executed.
 */
#include "gui/layers/LayerCommands.h"

#include "foundation/Diagnostics.h"
#include "foundation/OperationBuffer.h"
#include "foundation/ShellServices.h"
#include "gui/common/Commands.h"
#include "interaction/Interface.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/Object.h"
#include "operations/LayerOperation.h"
#include "operations/brushes/VertexOperation.h"
#include "scene/Scene.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

using Operations::LayerOperation;

namespace GUI::LayerCommands {

namespace {

// The strings are looked up under the context "GUI::LayerList", not under this namespace, so
// translations have to be filed there.
QString Tr(const char *text) { return QCoreApplication::translate("GUI::LayerList", text); }

// What a layer command did, on the plain background.
void Say(const QString &text) { General::Shell().SetStatusMessage(text, 0); }

// A command that finds no layer to act on records nothing and says why, on yellow: the
// object holds none, or the base row is the one picked. `nothing` is "Nothing to <verb>: ".
void SayNoLayer(const Object &object, const QString &nothing)
{
    // A first layer exists but none was passed in or active, so the base row is the one picked;
    // otherwise the object has no layers.
    const QString why = object.GetFirstLayer() ? Tr("no layer of %1 is picked.") : Tr("%1 holds no layer.");
    General::Shell().SetStatusMessage(nothing + why.arg(object.GetObjectName()), 1);
}

// The layers of one list (the object's top level, or a layer's sub-layers), head first.
Layer3D *ListHead(const Object &object, const Layer3D *parent)
{
    return parent ? parent->m_pFirstChild : object.GetFirstLayer();
}

// The next layer "Merge Visible" folds into the active one: visible, bound to the same
// level, neither the active layer nor one of its ancestors, and without sub-layers (those
// go first), walking from the bottom-most layer upward.
Layer3D *NextToMerge(const Object &object, const Layer3D *active)
{
    // The walk starts again at the head on each call, so it is safe after a merge has changed the
    // tree. A layer whose sub-layer cannot be merged, a hidden one for example, keeps its child
    // and so is never returned itself.
    for (Layer3D *layer = object.GetFirstLayer(); layer; layer = layer->GetNextInTree()) {
        if (layer == active || !layer->IsVisible() || layer->m_pLockedMesh != active->m_pLockedMesh ||
            layer->m_pFirstChild || Layer3D::IsInSubtree(active, layer))
            continue;
        return layer;
    }
    return nullptr;
}

}  // namespace

// Pass true for the step that opens a user action and false for each step that continues it. Two
// true steps in one command would count as two actions.
bool Run(LayerOperation &operation, bool first)
{
    return Interface::ExecuteOperation(&operation, Interface::UndoStack(), first, first ? 0 : 1, true);
}

Layer3D *AddLayer(Object &object, Layer3D *selected)
{
    LayerOperation insert(&object, LayerOperation::kInsert, selected, true);
    if (!Run(insert, true))
        return nullptr;
    // The operation does not hand back the new layer, so it is read from the list: right after the
    // selected one, or at the head when none was selected.
    Layer3D *made = selected ? selected->m_pNext : object.GetFirstLayer();
    if (made) {
        LayerOperation select(&object, LayerOperation::kSelect, made, true);
        Run(select, false);
        Say(Tr("Added %1 to %2.").arg(made->GetName(), object.GetObjectName()));
    }
    return made;
}

void DeleteLayer(Object &object, Layer3D *layer)
{
    if (!layer) {
        SayNoLayer(object, Tr("Nothing to delete: "));
        return;
    }
    // The name is copied now because the layer must not be read once the delete has run.
    const QString name = layer->GetName();
    // The selection is cleared before the layer goes, so that the object's active layer does not
    // refer to a deleted one. This is the opening step, which is why the delete runs as a
    // continuation.
    LayerOperation none(&object, LayerOperation::kSelect, nullptr, true);
    Run(none, true);
    LayerOperation remove(&object, LayerOperation::kDelete, layer, true);
    if (Run(remove, false))
        Say(Tr("Deleted %1 of %2.").arg(name, object.GetObjectName()));
}

Layer3D *DuplicateLayer(Object &object, Layer3D *layer)
{
    if (!layer) {
        SayNoLayer(object, Tr("Nothing to duplicate: "));
        return nullptr;
    }
    LayerOperation duplicate(&object, LayerOperation::kDuplicate, layer, true);
    if (!Run(duplicate, true))
        return nullptr;
    // The copy is expected directly after its original in the same list.
    Layer3D *copy = layer->m_pNext;
    if (!TV_CHECK(copy))
        return nullptr;
    LayerOperation select(&object, LayerOperation::kSelect, copy, true);
    Run(select, false);
    Say(Tr("Duplicated %1 as %2.").arg(layer->GetName(), copy->GetName()));
    return copy;
}

bool RenameLayer(Object &object, Layer3D &layer, const QString &wanted)
{
    // Surrounding spaces never count: " Skin " asks for "Skin", and if the layer is already called
    // that, the command ends without a message or an undo step.
    const QString name = wanted.trimmed();
    if (name == layer.GetName())
        return false;
    QString refusal;
    // FreeLayerName is given the layer being renamed, and an answer that differs from the wanted
    // name means the name is taken. The tests run in order, so just one refusal is told.
    if (name.isEmpty())
        refusal = Tr("Nothing renamed: a layer needs a name.");
    else if (object.FreeLayerName(name, &layer) != name)
        refusal = Tr("Nothing renamed: %1 holds a layer named %2 already.").arg(object.GetObjectName(), name);
    else if (name == object.GetObjectName().trimmed())
        refusal = Tr("Nothing renamed: %1 is the name of the mesh itself, whose row the layers sit under.").arg(name);
    if (!refusal.isEmpty()) {
        Log("%s\n", qPrintable(refusal));
        General::Shell().SetStatusMessage(refusal, 2);
        return false;
    }
    // Kept for the message, since the layer carries the new name after the operation.
    const QString old = layer.GetName();
    LayerOperation rename(&object, LayerOperation::kRename, &layer, name);
    if (!Run(rename, true))
        return false;
    Say(Tr("Renamed %1 of %2 to %3.").arg(old, object.GetObjectName(), name));
    return true;
}

void Flatten(Object &object)
{
    // Without a layer there is nothing to fold into the levels, and nothing to record.
    if (!object.GetFirstLayer()) {
        SayNoLayer(object, Tr("Nothing to flatten: "));
        return;
    }
    LayerOperation none(&object, LayerOperation::kSelect, nullptr, true);
    Run(none, true);
    // The head is read afresh on each pass, so the loop relies on a successful flatten taking that
    // layer out of the list. A failed one ends the loop, and the success message is held back
    // while layers remain.
    while (Layer3D *bottom = object.GetFirstLayer()) {
        LayerOperation flatten(&object, LayerOperation::kFlatten, bottom, true);
        if (!Run(flatten, false))
            break;
    }
    if (!object.GetFirstLayer())
        Say(Tr("Flattened the layers of %1 into its levels.").arg(object.GetObjectName()));
}

bool MergeVisible(Object &object)
{
    Layer3D *active = object.GetActiveLayer();
    if (!active) {
        SayNoLayer(object, Tr("Nothing to merge: "));
        return false;
    }
    // An active layer bound to no level passes this test; a bound one has to belong to the
    // object's active level.
    if (active->m_pLockedMesh && active->m_pLockedMesh != object.m_pActiveLevel) {
        General::Shell().SetStatusMessage(Tr("Locked layers can be adjusted on the active level only!"), 2);
        return false;
    }
    // With nothing to fold in, the active layer stays as it is, and so do the history and the
    // scene's state.
    if (!NextToMerge(object, active)) {
        General::Shell().SetStatusMessage(
            Tr("Merge Visible: no other visible layer of the active layer's level to merge into it."), 1);
        return false;
    }
    OperationBuffer *undo = Interface::UndoStack();
    // Remembers where the history stood before the first step, so that a failure can set it back
    // there.
    const uint64_t start = undo ? undo->Tell() : 0;
    // Every step stays at hand: a failure runs them again, newest first, which takes them back.
    std::vector<std::unique_ptr<LayerOperation>> done;
    std::unique_ptr<LayerOperation> failed;
    // Runs one step and keeps it: a success goes to `done`, a failure to `failed`, where its
    // reason can still be read. The first step finds `done` empty and so opens the action,
    // whichever step that turns out to be.
    const auto step = [&](std::unique_ptr<LayerOperation> operation) {
        const bool ok = Run(*operation, done.empty());
        if (ok)
            done.push_back(std::move(operation));
        else
            failed = std::move(operation);
        return ok;
    };
    // A hidden active layer is shown while the others fold into it, and hidden again after;
    // both are steps of the action, so undo puts the mesh back as it was.
    const bool hidden = !active->IsVisible();
    QString failure;
    if (hidden && !step(std::make_unique<LayerOperation>(&object, LayerOperation::kVisibility, active, true)))
        failure = Tr("the active layer cannot be shown");
    // From here each stage runs only while `failure` is empty, so the first failing step skips the
    // rest and leads to the rollback below.
    if (failure.isEmpty() &&
        !step(std::make_unique<LayerOperation>(&object, LayerOperation::kBakeTransparency, active, 1.0f)))
        failure = Tr("the active layer's transparency cannot be reset");
    while (failure.isEmpty()) {
        // Searched again after every merge, because a parent becomes mergeable once its last
        // sub-layer has been folded in.
        Layer3D *layer = NextToMerge(object, active);
        if (!layer)
            break;
        if (!step(std::make_unique<LayerOperation>(&object, LayerOperation::kMerge, layer, 1.0f)))
            failure = failed->GetFailure().isEmpty() ? Tr("the layer could not be merged") : failed->GetFailure();
    }
    if (failure.isEmpty() && hidden &&
        !step(std::make_unique<LayerOperation>(&object, LayerOperation::kVisibility, active, false)))
        failure = Tr("the active layer cannot be hidden again");
    if (failure.isEmpty()) {
        Say(Tr("Merged the visible layers of %1 into %2.").arg(object.GetObjectName(), active->GetName()));
        return true;
    }

    Log("Merge visible failed: %s\n", failure.toLocal8Bit().constData());
    // The order matters: each step has to find the mesh as it left it. The failed step is not in
    // `done` and is not run again.
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        (*it)->Execute();
    if (undo) {
        // The steps are taken back by now, so their records are dropped from the history position
        // and the history display is told.
        undo->Seek(start);
        Interface::TellHistory();
    }
    // The memory case is recognised by comparing translated text, so the operation's wording and
    // this one have to stay identical.
    const QString text = failure == Tr("not enough memory")
                             ? Tr("ERROR: Unable to complete operation due to memory shortage")
                             : Tr("ERROR: Unable to complete operation: %1").arg(failure);
    General::Shell().ShowMessage(General::ShellServices::kCritical, QString::fromLatin1(General::ProgramTitle()),
                                 text);
    return false;
}

void SetSymmetryTarget(Object &object)
{
    // No active layer means that the levels themselves are the target, so null is a valid value on
    // both sides of this comparison.
    if (object.m_pSecondLayer == object.GetActiveLayer()) {
        General::Shell().SetStatusMessage(
            object.m_pSecondLayer
                ? Tr("%1 is already the symmetry target of %2.").arg(object.m_pSecondLayer->GetName(), object.GetObjectName())
                : Tr("The levels of %1 are already its symmetry target.").arg(object.GetObjectName()),
            1);
        return;
    }
    // Set directly and not through an operation, so this choice adds no undo step.
    object.m_pSecondLayer = object.GetActiveLayer();
    Say(object.m_pSecondLayer ? Tr("%1 is the symmetry target of %2.").arg(object.m_pSecondLayer->GetName(), object.GetObjectName())
                              : Tr("The levels of %1 are its symmetry target.").arg(object.GetObjectName()));
}

int ListPositionOfRow(const Object &object, const Layer3D *layer, const Layer3D *parent, int row)
{
    // The moved layer is left out of the count, which makes the result a position in the list
    // without it. With three others, row 0 gives 3 (the top), row 2 gives 1, and row 3 or beyond
    // gives 0 (the bottom). A negative row also means the top.
    int others = 0;
    for (const Layer3D *l = ListHead(object, parent); l; l = l->m_pNext)
        if (l != layer)
            ++others;
    // Rows count from the top, the list from the bottom: row r stands directly above the
    // layer that has r others above it.
    return row < 0 ? others : std::max(0, others - row);
}

bool MoveLayer(Object &object, Layer3D *layer, Layer3D *parent, int row)
{
    // A layer cannot go under itself or into its own subtree, which would cut the branch loose
    // from the tree.
    if (!layer || layer == parent || Layer3D::IsInSubtree(parent, layer))
        return false;
    const int position = ListPositionOfRow(object, layer, parent, row);
    // Counts the siblings before the layer, the same measure as `position`. In a list A, B, C from
    // the head, B dropped at row 1 has two others, so both numbers are 1 and nothing moves.
    int current = 0;
    for (const Layer3D *l = layer->m_pPrev; l; l = l->m_pPrev)
        ++current;
    // A row dropped back at its own place changes nothing and records nothing.
    if (layer->m_pParent == parent && current == position)
        return true;
    LayerOperation move(&object, layer, parent, position);
    if (!Run(move, true)) {
        if (!move.GetFailure().isEmpty())
            General::Shell().SetStatusMessage(Tr("The layer cannot be moved: %1").arg(move.GetFailure()), 2);
        return false;
    }
    return true;
}

void ShowLayerWeights()
{
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    for (int i = 0; i < scene->GetObjectCount(); ++i) {
        for (SubdivLevel *level = scene->GetObject(i); level; level = level->m_pNext) {
            if (level->m_pActiveLayerData)
                level->m_pActiveLayerData->ApplyWeightsToMask();
            // Set on levels without layer data too, so that each level of each object rebuilds its
            // buffers for the redraw.
            level->m_bRecreateBuffers = true;
        }
    }
    Interface::Redraw();
}

// --- symmetry --------------------------------------------------------------------------

SubdivLevel *SymmetryLevel(Object &object)
{
    // The last level in the chain that still shows a face wins; the object itself is the first one
    // tried. Null when every level is fully hidden.
    SubdivLevel *found = nullptr;
    for (SubdivLevel *level = &object; level; level = level->m_pNext)
        if (level->m_iFaceCount != level->m_iHiddenFaces)
            found = level;
    return found;
}

// Returns 0 or 1 for the side all shown selected faces lie on, -1 when there are none, and -2 when
// they lie on both.
int SelectedSide(const SubdivLevel &level)
{
    if (level.m_iSelectedFaces == 0)
        return -1;
    int side = -1;
    const unsigned mapped = level.m_aSymmetry.GetItemCount();
    for (unsigned face = 0; face < level.m_iFaceCount; ++face) {
        if (!level.IsFaceShownSelected(face))
            continue;
        // The top bit of a face's symmetry entry tells its side: set is 0, clear is 1. A face past
        // the end of the table reads as entry 0 and so counts as side 1.
        const unsigned entry = face < mapped ? level.m_aSymmetry[face] : 0;
        const int faceSide = (entry & 0x80000000u) ? 0 : 1;
        if (side < 0)
            side = faceSide;
        else if (side != faceSide)
            return -2;
    }
    // Still -1 if no selected face is shown, even though the selection count was not zero.
    return side;
}

namespace {

void RunSymmetry(Object *object, int axis, bool flip)
{
    if (!object)
        return;
    SubdivLevel *level = SymmetryLevel(*object);
    if (!level)
        return;
    if (!level->PrepareSymmetry()) {
        General::Shell().SetStatusMessage(
            Tr("Symmetry not yet initialized. Select two adjacent faces which are on opposite sides of the mesh's "
               "topological axis and use Mesh|Set Topological Axis"),
            1);
        return;
    }
    // Mode 2 stands for a flip, which needs no selection. A mirror replaces it with the source
    // side, 0 or 1, taken from the selected faces.
    int mode = 2;
    if (!flip) {
        mode = SelectedSide(*level);
        if (mode == -1) {
            General::Shell().SetStatusMessage(Tr("Please select faces on the source side first."), 2);
            return;
        }
        if (mode == -2) {
            General::Shell().SetStatusMessage(Tr("Faces are selected on both sides, please refine selection."), 2);
            return;
        }
    }
    // The symmetry target's data for this level is preferred. Without a target layer, or if it has
    // no data here, the result goes to the level's active layer data.
    LayerLevel *target = nullptr;
    if (object->m_pSecondLayer)
        target = object->m_pSecondLayer->GetLevel(level);
    if (!target)
        target = level->m_pActiveLayerData;
    Operations::VertexOperation operation(level, target);
    try {
        // Mirror has to succeed before the operation reaches the undo stack; if it returns false
        // or throws, nothing is recorded.
        if (!level->Mirror(operation, level->m_pActiveLayerData, target, mode, axis))
            return;
    } catch (const General::Error &error) {
        ShowError(error);
        return;
    }
    if (Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, true))
        Say((flip ? Tr("Flipped %1 across its axis.") : Tr("Mirrored %1 across its axis.")).arg(object->GetObjectName()));
    Interface::Redraw();
}

}  // namespace

void Mirror(Object *object, int axis) { RunSymmetry(object, axis, false); }
void Flip(Object *object, int axis) { RunSymmetry(object, axis, true); }

}  // namespace GUI::LayerCommands
