/*
 * Performs one edit of an object's layer tree and leaves the operation holding what undoes it.
 * Execute wraps Perform: for codes that may move vertices it captures the level values around the
 * run, while Perform switches on the action code, calls the object or layer, then stores the
 * inverse code or the swapped value. Removing codes first copy the layer's properties and records,
 * and Recreate rebuilds a layer from them. Serialize writes layers as tree indices, so an
 * operation read back has no layer pointers until its first Perform resolves them. A move numbers
 * its parent with the moved subtree left out, both when writing and when looking it up.
 */
#include "operations/LayerOperation.h"

#include "foundation/Diagnostics.h"
#include "foundation/Stream.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QCoreApplication>

#include <cstring>
#include <utility>
#include <vector>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("LayerOperation", text); }

// The layer after the whole subtree of `layer` in depth-first order.
const Layer3D *AfterSubtree(const Layer3D *layer)
{
    // The layer's own next sibling is tried first, then that of each ancestor, so the last child
    // of a last child climbs until some ancestor has a sibling. Null means the subtree closes the
    // tree.
    for (; layer; layer = layer->m_pParent)
        if (layer->m_pNext)
            return layer->m_pNext;
    return nullptr;
}

// Depth-first numbering of the object's layers with the subtree of `skip` left out: a move
// names the new parent this way, so the number does not depend on where the moved layers are.
int IndexWithout(const Object &object, const Layer3D *layer, const Layer3D *skip)
{
    // With top-level layers A (children A1, A2) and B, and A skipped, B gets number 0 instead of
    // 3.
    int index = 0;
    for (const Layer3D *l = object.GetFirstLayer(); l;) {
        // The skip test comes before the match, so the skipped layer and everything below it give
        // -1, like a layer that is not in the tree.
        if (l == skip) {
            l = AfterSubtree(l);
            continue;
        }
        if (l == layer)
            return index;
        ++index;
        l = l->GetNextInTree();
    }
    return -1;
}

// The reverse of IndexWithout: both walks must skip and count alike, or a stored number would name
// another layer. A null `skip` leaves nothing out, and an index past the last layer gives null.
Layer3D *LayerWithout(const Object &object, int index, const Layer3D *skip)
{
    for (const Layer3D *l = object.GetFirstLayer(); l;) {
        if (l == skip) {
            l = AfterSubtree(l);
            continue;
        }
        // The index is compared before it is lowered: 2 passes two counted layers and stops at the
        // third.
        if (index-- == 0)
            return const_cast<Layer3D *>(l);
        l = l->GetNextInTree();
    }
    return nullptr;
}

// Links an unlinked layer into the sub-layers of `parent` (the top-level list when null) at
// list position `position` from the head (the bottom-most), clamped to the list.
void LinkLayer(Object &object, Layer3D *layer, Layer3D *parent, int position)
{
    // A reference to the list's own head pointer, so the assignment below changes the parent or
    // the object itself and not a local copy.
    Layer3D *&head = parent ? parent->m_pFirstChild : object.m_pLayers;
    Layer3D *prev = nullptr;
    Layer3D *next = head;
    // Position 1 in the list X, Y stops with X before and Y after. A position past the end stops
    // behind the last layer, and zero or a negative one stays at the head.
    for (int i = 0; i < position && next; ++i) {
        prev = next;
        next = next->m_pNext;
    }
    // The link to the layer's first child is left alone, so its sub-layers travel with it.
    layer->m_pParent = parent;
    layer->m_pPrev = prev;
    layer->m_pNext = next;
    if (prev)
        prev->m_pNext = layer;
    else
        head = layer;
    if (next)
        next->m_pPrev = layer;
}

// Counts the siblings before the layer, 0 at the head. This is the position LinkLayer needs to put
// the layer back once it has been unlinked.
int ListPosition(const Layer3D *layer)
{
    int position = 0;
    for (const Layer3D *l = layer->m_pPrev; l; l = l->m_pPrev)
        ++position;
    return position;
}

}  // namespace

namespace Operations {

// The pointers given here are used directly by the first run; index lookup is for operations read
// from a stream.
LayerOperation::LayerOperation(Object *object, Layer3D *layer, Layer3D *parent, int position)
    : m_pLayer(layer), m_pObject(object), m_iAction(kMoveLayer), m_pMoveParent(parent), m_iMovePosition(position)
{
}

// This constructor and the two after it differ in the value they fill; the other values keep the
// defaults of the class.
LayerOperation::LayerOperation(Object *object, int action, Layer3D *layer, float transparency)
    : m_pLayer(layer), m_pObject(object), m_fTransparency(transparency), m_iAction(action)
{
}

LayerOperation::LayerOperation(Object *object, int action, Layer3D *layer, bool visible)
    : m_pLayer(layer), m_pObject(object), m_bVisible(visible), m_iAction(action)
{
}

LayerOperation::LayerOperation(Object *object, int action, Layer3D *layer, const QString &name)
    : m_pLayer(layer), m_pObject(object), m_iAction(action), m_sName(name)
{
}

// These are the codes an operation has after a removal or a bake has run. In the opposite state
// the records need not be written, because the next run collects them afresh with StoreData.
bool LayerOperation::HasData() const
{
    return m_iAction == kInsert || m_iAction == kUnflatten || m_iAction == kUnmerge || m_iAction == kRestoreTransparency;
}

void LayerOperation::Serialize(Stream &stream)
{
    SerializeAction(stream);
    // What the last Execute found follows the action's own fields.
    if (stream.IsStoring())
        m_cFound.Write(stream);
    else if (!stream.HasError() && !m_cFound.Read(stream))
        stream.SetError();
}

void LayerOperation::SerializeAction(Stream &stream)
{
    const bool storing = stream.IsStoring();
    Scene *scene = Scene::GetCurrent();
    stream.Serialize(m_iAction).Serialize(m_fTransparency).Serialize(m_bVisible).Serialize(m_sName);
    int object = storing && scene && m_pObject ? scene->GetObjectIndex(m_pObject) : -1;
    // While a removed layer waits to come back, m_pLayer is the neighbour that stood before it, so
    // this index then tells where to re-create it.
    int layer = storing && m_pObject ? m_pObject->GetLayerIndex(m_pLayer) : 0;
    stream.Serialize(object).Serialize(layer);
    if (!storing) {
        // Layers are found when the record runs: the records of one action are read before
        // any of them runs, and the layers they name may come back only through the later ones.
        m_pObject = scene ? scene->GetObject(object) : nullptr;
        m_pLayer = nullptr;
        m_iLayerIndex = layer;
        m_bResolveLayers = true;
    }

    if (m_iAction == kMoveLayer) {
        // On reading, -1 keeps the parent null, which stands for the top-level list.
        int parent = storing && m_pObject && m_pMoveParent ? IndexWithout(*m_pObject, m_pMoveParent, m_pLayer) : -1;
        stream.Serialize(parent).Serialize(m_iMovePosition);
        if (!storing)
            m_iParentIndex = parent;
        return;
    }
    if (!HasData())
        return;
    // The level the layer was locked to: without it a re-created layer could not show its offsets.
    int bound = storing ? (m_pBoundLevel ? m_pBoundLevel->GetLevelIndex() : -1) : -1;
    stream.Serialize(bound);
    if (!storing)
        m_pBoundLevel = m_pObject && bound >= 0 ? m_pObject->GetLevel(bound) : nullptr;
    int levels = int(m_aData.size());
    stream.Serialize(levels);
    if (!storing) {
        m_aData.clear();
        // Every level takes at least its four-byte count, so 1000 claimed levels need 4000 bytes.
        // The test comes before the resize so that a damaged count cannot request a huge
        // allocation.
        if (stream.HasError() || levels < 0 || !stream.Expect(uint64_t(levels) * 4)) {
            stream.SetError();
            return;
        }
        m_aData.resize(size_t(levels));
    }
    for (Records &records : m_aData) {
        int count = int(records.size());
        stream.Serialize(count);
        if (!storing) {
            // The count is widened to 64 bits before the multiplication so the byte size cannot
            // wrap. On failure the levels already read are dropped too, so no partial set remains.
            if (stream.HasError() || count < 0 || !stream.Expect(uint64_t(count) * sizeof(LayerLevel::VertexData))) {
                stream.SetError();
                m_aData.clear();
                return;
            }
            records.resize(size_t(count));
        }
        if (count)
            stream.Transfer(records.data(), uint64_t(count) * sizeof(LayerLevel::VertexData));
    }
}

// Must run while the layer still exists. It overwrites the values given to the constructor with
// the layer's own, and Recreate later applies them.
void LayerOperation::KeepLayer()
{
    m_sName = m_pLayer->GetName();
    m_fTransparency = m_pLayer->GetStrength();
    m_bVisible = m_pLayer->IsVisible();
    m_pBoundLevel = m_pLayer->m_pLockedMesh;
}

bool LayerOperation::StoreData()
{
    // Gathered in a local list and moved over at the end, so a level without records leaves the
    // former m_aData whole. The entries follow the level chain from level 0, the order LoadData
    // relies on.
    std::vector<Records> data;
    for (SubdivLevel *level = m_pObject->GetLevel(0); level; level = level->m_pNext) {
        const LayerLevel *records = m_pLayer->GetLevel(level);
        if (!TV_CHECK(records))
            return false;
        const unsigned count = records->m_aData.GetItemCount();
        data.emplace_back(count ? records->m_aData.begin() : nullptr, count ? records->m_aData.begin() + count : nullptr);
    }
    m_aData = std::move(data);
    return true;
}

bool LayerOperation::LoadData(Layer3D *layer)
{
    // Levels and kept records are paired by position, and the loop ends with the shorter of the
    // two. Each level is sized to its stored count before the copy, so the bytes fit.
    size_t index = 0;
    for (SubdivLevel *level = m_pObject->GetLevel(0); level && index < m_aData.size(); level = level->m_pNext, ++index) {
        LayerLevel *records = layer->GetLevel(level);
        const Records &stored = m_aData[index];
        if (!TV_CHECK(records) || !records->SetVertexCount(unsigned(stored.size())))
            return false;
        if (!stored.empty())
            std::memcpy(records->m_aData.begin(), stored.data(), stored.size() * sizeof(LayerLevel::VertexData));
    }
    return true;
}

Layer3D *LayerOperation::Recreate(bool hidden)
{
    // The kept neighbour gives the place. No source layer is passed, unlike in a duplication,
    // because the contents come from the kept records.
    Layer3D *layer = m_pObject->CreateLayer(m_pLayer, nullptr);
    if (!layer)
        return nullptr;
    // Hiding precedes the loading of the records, so their offsets reach the mesh when the caller
    // shows the layer and not before.
    if (hidden)
        layer->SetVisible(false);
    if (m_pBoundLevel)
        layer->LockToLevel(m_pBoundLevel);
    // A half-filled layer is destroyed again. m_pLayer still names the neighbour and the action
    // code is unchanged.
    if (!LoadData(layer)) {
        m_pObject->DestroyLayer(layer);
        return nullptr;
    }
    // The strength alone: offsets reach the mesh only when the layer is shown.
    layer->SetTransparency(m_fTransparency, false, false);
    // With no kept name the layer keeps the one it was created with.
    if (!m_sName.isEmpty())
        layer->SetName(m_sName);
    return layer;
}

bool LayerOperation::Move()
{
    if (!m_pObject || !m_pLayer)
        return false;
    Layer3D *layer = m_pLayer;
    Layer3D *oldParent = layer->m_pParent;
    // Tested before anything changes: linking a layer below itself would make a cycle in the tree,
    // and a parent without an index does not belong to this object.
    if (m_pMoveParent && (Layer3D::IsInSubtree(m_pMoveParent, layer) || m_pObject->GetLayerIndex(m_pMoveParent) < 0)) {
        m_sFailure = Tr("a layer cannot become a sub-layer of itself");
        return false;
    }
    // Under another parent the layers of the subtree weigh their offsets by other strengths:
    // they leave the mesh before the move and come back at the new strengths.
    std::vector<Layer3D *> hidden;
    const bool reparent = m_pMoveParent != oldParent;
    if (reparent) {
        // A subtree is contiguous in depth-first order, so the walk can stop at the first layer
        // outside it. Layers that are already hidden are not listed and stay hidden after the
        // move.
        for (Layer3D *l = layer; l && Layer3D::IsInSubtree(l, layer); l = l->GetNextInTree()) {
            if (!l->IsVisible())
                continue;
            l->SetVisible(false);
            // SetVisible can refuse, which shows only by asking again. The layers hidden so far
            // are then shown and the tree has not been touched.
            if (l->IsVisible()) {
                for (Layer3D *back : hidden)
                    back->SetVisible(true);
                m_sFailure = Tr("layers locked to a level can be moved on the active level only");
                return false;
            }
            hidden.push_back(l);
        }
    }
    // Read before unlinking, while the sibling links still count. Moving A in the list A, B, C to
    // position 2 unlinks it and puts it behind C; the kept position 0 brings it back in front of
    // B.
    const int oldPosition = ListPosition(layer);
    m_pObject->UnlinkLayer(layer);
    LinkLayer(*m_pObject, layer, m_pMoveParent, m_iMovePosition);
    for (Layer3D *l : hidden)
        l->SetVisible(true);
    // The old place replaces the new one, so the same code run again moves the layer back.
    m_pMoveParent = oldParent;
    m_iMovePosition = oldPosition;
    return true;
}

// The layer is looked up first because the parent's number was counted without it. Clearing the
// flag makes later runs use the pointers, which follow the layer through undo and redo.
void LayerOperation::ResolveLayers()
{
    m_bResolveLayers = false;
    m_pLayer = m_pObject ? m_pObject->GetLayerByIndex(m_iLayerIndex) : nullptr;
    if (m_iAction == kMoveLayer)
        m_pMoveParent = m_pObject && m_iParentIndex >= 0 ? LayerWithout(*m_pObject, m_iParentIndex, m_pLayer) : nullptr;
}

bool LayerOperation::Execute()
{
    // Picking, naming and moving a layer in the tree move no vertex.
    const bool moves = m_iAction != kSelect && m_iAction != kRename && m_iAction != kMoveLayer;
    Object *object = m_pObject;
    CarriedLevels found;
    // Without a copy of the values found the action still runs, and its result is accepted as
    // computed.
    const bool copied = moves && object && found.Before(*object);
    // A failed action leaves the values kept by the previous run in place.
    if (!Perform())
        return false;
    if (!copied)
        return true;
    // The inverse of the last run ends where that run began, not where adding the offsets
    // back rounds to.
    if (!m_cFound.IsEmpty())
        m_cFound.Swap(*object);
    // If the capture cannot be completed it is dropped whole, and the next run depends on the
    // arithmetic alone.
    if (!found.After(*object))
        found = CarriedLevels();
    m_cFound = std::move(found);
    return true;
}

bool LayerOperation::Perform()
{
    bool result = true;
    m_sFailure.clear();
    MeshHost &host = MeshHost::Get();
    if (m_bResolveLayers) {
        ResolveLayers();
        // A parent index of 0 or more that finds no layer is an error; without this test the null
        // parent would pass for the top-level list.
        if (m_iAction == kMoveLayer && m_iParentIndex >= 0 && !m_pMoveParent) {
            m_sFailure = Tr("the new parent layer is missing");
            return false;
        }
    }
    switch (m_iAction) {
    case kDelete:
    case kFlatten:
    case kMerge:
        Log(m_iAction == kDelete ? "Delete layer\n" : m_iAction == kFlatten ? "Flatten layer\n" : "Merge layer\n");
        if (!m_pObject || !m_pLayer)
            break;
        if (m_iAction == kMerge) {
            Layer3D *target = m_pObject->GetActiveLayer();
            if (!target || target == m_pLayer || Layer3D::IsInSubtree(target, m_pLayer)) {
                m_sFailure = !target ? Tr("there is no active layer to merge into")
                                     : Tr("a layer cannot be merged into itself or its sub-layers");
                result = false;
                break;
            }
        }
        // Properties and records are copied before the removal, since the layer cannot be asked
        // afterwards.
        KeepLayer();
        if (!StoreData()) {
            m_sFailure = Tr("the layer has no records for every level");
            result = false;
            break;
        }
        {
            Layer3D *removed = m_pLayer;
            Layer3D *neighbour = removed->m_pPrev;
            // The result is judged by the layer count, taken before the removal: an unchanged
            // count means the layer is still there.
            const int layersBefore = m_pObject->LayerCount();
            if (m_iAction == kDelete)
                m_pObject->DeleteLayer(removed);
            else if (m_iAction == kFlatten)
                m_pObject->DestroyLayer(removed);
            else
                m_pObject->MergeLayer(removed, m_pObject->GetActiveLayer());
            // A layer that refused to go (locked elsewhere, no memory to merge) stays as it was.
            if (m_pObject->LayerCount() == layersBefore) {
                m_sFailure = m_iAction == kMerge ? Tr("not enough memory")
                                                 : Tr("layers locked to a level can be changed on that level only");
                result = false;
                break;
            }
            // The removed layer must not be referred to any longer. The neighbour, null when the
            // layer was first in its list, marks the place for Recreate.
            m_pLayer = neighbour;
        }
        // Changed after the removal has succeeded, so the failure exits above keep the original
        // code.
        m_iAction = m_iAction == kDelete ? kInsert : m_iAction == kFlatten ? kUnflatten : kUnmerge;
        host.Redraw();
        break;
    case kInsert:
    case kUnflatten: {
        Log(m_iAction == kInsert ? "Insert new layer\n" : "Unflatten layer\n");
        if (!m_pObject)
            break;
        // An unflattened layer's offsets are in the mesh already: it comes back visible without moving it.
        Layer3D *layer = Recreate(m_iAction == kInsert);
        if (!layer) {
            result = false;
            break;
        }
        // A layer that was hidden when it was deleted comes back hidden and adds nothing to the
        // mesh.
        if (m_iAction == kInsert && m_bVisible)
            layer->SetVisible(true);
        m_pLayer = layer;
        m_iAction = m_iAction == kInsert ? kDelete : kFlatten;
        host.Redraw();
        break;
    }
    case kUnmerge: {
        Log("Unmerge layer\n");
        if (!m_pObject)
            break;
        Layer3D *layer = Recreate(true);
        if (!layer) {
            result = false;
            break;
        }
        layer->SetVisible(true);
        if (Layer3D *active = m_pObject->GetActiveLayer()) {
            // The merged offsets leave the active layer again while it is hidden, so the mesh keeps its shape.
            active->SetVisible(false);
            // The negated strength takes out what the merge put in: a layer of strength 0.5 is
            // merged here with the factor -0.5.
            active->Merge(layer, -layer->GetStrength());
            active->SetVisible(true);
            // The next merge takes the active layer as its target, so the same layer has to be
            // active again.
            m_pObject->SetActiveLayer(active);
        }
        m_pLayer = layer;
        m_iAction = kMerge;
        host.Redraw();
        break;
    }
    case kDuplicate:
        Log("Duplicate layer\n");
        if (!m_pObject || !m_pLayer)
            break;
        // The layer is passed both as the place and as the source of the copy. From here on the
        // operation is about the copy: it alternates between deleting and inserting it and does
        // not return to duplicating.
        if (Layer3D *copy = m_pObject->CreateLayer(m_pLayer, m_pLayer)) {
            m_pLayer = copy;
            m_iAction = kDelete;
        } else {
            result = false;
        }
        host.Redraw();
        break;
    case kSelect: {
        Log("Select layer\n");
        if (!m_pObject)
            break;
        // Either side of this swap may be null, as an object can be without an active layer.
        Layer3D *previous = m_pObject->GetActiveLayer();
        m_pObject->SetActiveLayer(m_pLayer);
        m_pLayer = previous;
        host.Redraw();
        break;
    }
    case kTransparency: {
        Log("Set layer transparency\n");
        if (!m_pLayer)
            break;
        // With the layer at 1.0 and 0.4 requested, the layer gets 0.4 and the operation keeps 1.0
        // for the next run.
        const float previous = m_pLayer->GetStrength();
        m_pLayer->SetTransparency(m_fTransparency, true, false);
        m_fTransparency = previous;
        host.Redraw();
        break;
    }
    case kVisibility: {
        Log("Set layer visibility\n");
        if (!m_pLayer)
            break;
        const bool previous = m_pLayer->IsVisible();
        m_pLayer->SetVisible(m_bVisible);
        m_bVisible = previous;
        host.Redraw();
        break;
    }
    case kRename: {
        Log("Rename layer\n");
        if (!m_pLayer)
            break;
        const QString previous = m_pLayer->GetName();
        m_pLayer->SetName(m_sName);
        m_sName = previous;
        break;
    }
    case kMoveLayer:
        Log("Move layer\n");
        result = Move();
        // Move has already swapped the places, so the code stays the same.
        if (result)
            host.Redraw();
        break;
    case kBakeTransparency:
        Log("Reset layer transparency\n");
        if (!m_pObject || !m_pLayer)
            break;
        // The records here and the strength below are read before BakeStrength changes them;
        // together they are what the restore needs.
        if (!StoreData()) {
            result = false;
            break;
        }
        m_fTransparency = m_pLayer->GetStrength();
        m_pLayer->BakeStrength();
        m_iAction = kRestoreTransparency;
        host.Redraw();
        break;
    case kRestoreTransparency:
        Log("Restore layer transparency\n");
        if (!m_pObject || !m_pLayer)
            break;
        // The baked offsets and the kept records with the kept strength give the same shape.
        if (!LoadData(m_pLayer)) {
            result = false;
            break;
        }
        m_pLayer->SetTransparency(m_fTransparency, false, false);
        m_iAction = kBakeTransparency;
        host.Redraw();
        break;
    // Reached by a code outside the enumeration, such as the 0 of an operation that was never
    // given an action.
    default:
        TV_CHECK(false);
        result = false;
        break;
    }
    // The code may already be the inverse here. The test still works because a transparency change
    // keeps its code.
    if (m_bRefresh && m_iAction != kTransparency) {
        host.RefreshLayerList();
        host.RefreshObjectInfo();
    }
    return result;
}

}  // namespace Operations
