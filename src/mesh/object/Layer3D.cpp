/*
 * Keeps the mesh in step with a tree of weighted offset layers: a change of visibility or strength
 * becomes a factor, and ApplyData adds the layer's records times that factor to the locked level.
 * This works only while that level is the object's active one, so callers store their new state
 * after ApplyData has agreed. Level data hangs in a list, newest level first, and duplicating and
 * merging walk two such lists side by side. During a strength change the previous strength tells
 * sub-layers what the mesh still contains.
 */
#include "mesh/object/Layer3D.h"

#include "foundation/OutlineStream.h"
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/Object.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Layer3D is no QObject and has no tr() of its own, so the translation context is named here.
QString Tr(const char *text) { return QCoreApplication::translate("Layer3D", text); }

// Deletes a chain of siblings one after the other (not through each other's destructors,
// which would recurse once per sibling).
void DeleteChain(Layer3D *layer)
{
    // The destructor deletes whatever still hangs on m_pNext, so the link is read and cleared
    // first; left in place, it would free the rest of the chain twice.
    while (layer) {
        Layer3D *next = layer->m_pNext;
        layer->m_pNext = nullptr;
        if (next)
            next->m_pPrev = nullptr;
        delete layer;
        layer = next;
    }
}

bool CopyRecords(const General::Store<LayerLevel::VertexData> &from, General::Store<LayerLevel::VertexData> &to)
{
    if (!to.SetItemCount(from.GetItemCount(), false))
        return false;
    std::copy(from.begin(), from.end(), to.begin());
    return true;
}

// The smallest stored layer: strength, empty name, visible flag.
constexpr uint64_t kMinimumRecord = 9;

}  // namespace

Layer3D::Layer3D(Object *object, Layer3D *source) : m_pObject(object)
{
    // A duplicate starts hidden so that showing it below adds its offsets exactly once.
    m_bVisible = source == nullptr;
    // Each entry is pushed on the front, so levels 0, 1, 2 give the list 2, 1, 0.
    for (SubdivLevel *level = object->GetLevel(0); level; level = level->m_pNext) {
        if (!CreateLevelData(level)) {
            General::Shell().CriticalMessage(Tr("Cannot create level data for the new layer!"));
            FreeLevelData();
            break;
        }
    }
    if (!source) {
        // The level data keeps the layer's strength, which edits weigh their offsets by.
        m_fStrength = m_fPrevStrength = 1.0f;
        for (LayerLevel *data = m_pLevelData; data; data = data->m_pNext)
            data->m_fStrength = m_fStrength;
        return;
    }
    m_pLockedMesh = source->m_pLockedMesh;
    m_fStrength = m_fPrevStrength = source->m_fStrength;
    // Entries pair up by position, which holds while both lists cover the same levels.
    for (LayerLevel *to = m_pLevelData, *from = source->m_pLevelData; to && from;
         to = to->m_pNext, from = from->m_pNext) {
        to->m_fStrength = m_fStrength;
        if (!CopyRecords(from->m_aData, to->m_aData) || !CopyRecords(from->m_aNewData, to->m_aNewData)) {
            General::Shell().CriticalMessage(Tr("Cannot create level data for the new layer!"));
            // The loop must stop after this, because `to` has been deleted with the rest of the
            // list.
            FreeLevelData();
            break;
        }
        to->m_iVertexCount = from->m_iVertexCount;
    }
    // No parent is set yet, so the factor is the layer's own strength. When the locked level is
    // not the active one, ApplyData refuses and the duplicate stays hidden.
    SetVisible(true);
}

Layer3D::~Layer3D()
{
    FreeLevelData();
    DeleteChain(m_pFirstChild);
    m_pFirstChild = nullptr;
    // A layer to be deleted alone must be taken out of its chain first, or its following siblings
    // go with it. The links of its parent and previous sibling are not adjusted here.
    DeleteChain(m_pNext);
    m_pNext = nullptr;
}

void Layer3D::FreeLevelData()
{
    while (LayerLevel *data = m_pLevelData) {
        m_pLevelData = data->m_pNext;
        delete data;
    }
}

bool Layer3D::CreateLevelData(SubdivLevel *level)
{
    if (!level)
        return false;
    level->GetSwapFileName();
    auto *data = new (std::nothrow) LayerLevel(level, this, m_fStrength);
    if (!data)
        return false;
    data->m_pNext = m_pLevelData;
    m_pLevelData = data;
    return true;
}

void Layer3D::RemoveLevelData(SubdivLevel *level)
{
    if (m_pLockedMesh == level)
        m_pLockedMesh = nullptr;
    // Only the front entry is looked at, so levels must be removed newest first; data further down
    // the list stays, though the lock is cleared either way.
    if (m_pLevelData && m_pLevelData->m_pLevel == level) {
        LayerLevel *data = m_pLevelData;
        m_pLevelData = data->m_pNext;
        delete data;
    }
}

LayerLevel *Layer3D::GetLevel(const SubdivLevel *level) const
{
    for (LayerLevel *data = m_pLevelData; data; data = data->m_pNext)
        if (data->m_pLevel == level)
            return data;
    return nullptr;
}

bool Layer3D::HoldsOffsets() const
{
    const LayerLevel *data = m_pLockedMesh ? GetLevel(m_pLockedMesh) : nullptr;
    return data && data->HoldsOffsets();
}

bool Layer3D::LockToLevel(SubdivLevel *level)
{
    if (m_pLockedMesh == level)
        return true;
    if (m_pLockedMesh) {
        General::Shell().SetStatusMessage(Tr("This layer is currently locked to level %1").arg(GetLevelIndex()), 2);
        return false;
    }
    m_pLockedMesh = level;
    MeshHost::Get().RefreshLayerList();
    return true;
}

int Layer3D::GetLevelIndex() const { return m_pLockedMesh ? m_pLockedMesh->GetLevelIndex() : -1; }

float Layer3D::GetEffectiveStrength() const
{
    // A strength of 0.5 under a parent of 0.4 gives 0.2; whether the ancestors are visible plays
    // no part.
    float strength = m_fStrength;
    for (const Layer3D *parent = m_pParent; parent; parent = parent->m_pParent)
        strength *= parent->m_fStrength;
    return strength;
}

Layer3D *Layer3D::GetNextInTree() const
{
    if (m_pFirstChild)
        return m_pFirstChild;
    // A layer without sub-layers passes to its next sibling, or else to that of the nearest
    // ancestor that has one.
    for (const Layer3D *layer = this; layer; layer = layer->m_pParent)
        if (layer->m_pNext)
            return layer->m_pNext;
    return nullptr;
}

bool Layer3D::IsInSubtree(const Layer3D *layer, const Layer3D *root)
{
    for (; layer; layer = layer->m_pParent)
        if (layer == root)
            return true;
    return false;
}

bool Layer3D::ApplyData(float factor)
{
    // A layer not locked to a level has no data that matches a level of the mesh.
    if (!m_pLockedMesh)
        return true;
    if (m_pObject->m_pActiveLevel != m_pLockedMesh) {
        General::Shell().SetStatusMessage(Tr("Locked layers can be adjusted on the active level only!"), 2);
        return false;
    }
    if (LayerLevel *data = GetLevel(m_pLockedMesh)) {
        m_pLockedMesh->ApplyLayer(data, factor);
        m_pLockedMesh->BuildOctree();
    }
    return true;
}

void Layer3D::SetTransparency(float value, bool apply, bool force)
{
    if (m_fStrength == value && !force)
        return;
    // The mesh holds the offsets at the old effective strength, so only the difference is added.
    // When a parent goes from 1.0 to 0.5 over a child of 0.8, the child finds 0.4 new and 0.8 old,
    // and applies -0.4.
    float newEffective = value;
    float oldEffective = m_fStrength;
    for (const Layer3D *parent = m_pParent; parent; parent = parent->m_pParent) {
        newEffective *= parent->m_fStrength;
        oldEffective *= parent->m_fPrevStrength;
    }
    if (m_bVisible && apply && !ApplyData(newEffective - oldEffective))
        return;
    // The old value is kept before the sub-layers run, since they read it as their parent's
    // previous strength.
    m_fPrevStrength = m_fStrength;
    m_fStrength = value;
    for (LayerLevel *data = m_pLevelData; data; data = data->m_pNext)
        data->m_fStrength = value;
    // Force is needed because the child's own strength is unchanged and the early return would
    // skip it.
    for (Layer3D *child = m_pFirstChild; child; child = child->m_pNext)
        child->SetTransparency(child->m_fStrength, apply, true);
    // With the sub-layers done the two strengths agree again, so a later SetVisible below this
    // layer multiplies by the strength now in the mesh.
    m_fPrevStrength = m_fStrength;
}

void Layer3D::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    // Showing adds and hiding subtracts the same amount: 0.5 under a parent of 0.8 gives +0.4 or
    // -0.4. The flag changes only once the mesh has followed.
    float factor = m_fStrength;
    for (const Layer3D *parent = m_pParent; parent; parent = parent->m_pParent)
        factor *= parent->m_fPrevStrength;
    if (!ApplyData(visible ? factor : -factor))
        return;
    m_bVisible = visible;
    MeshHost::Get().Redraw();
}

void Layer3D::BakeStrength()
{
    for (LayerLevel *data = m_pLevelData; data; data = data->m_pNext) {
        for (LayerLevel::VertexData &record : data->m_aData) {
            // An offset of 2 at weight 0.5 and strength 0.5 becomes 0.5 at weight 1. Ancestors'
            // strengths are not folded in and go on multiplying.
            record.m_vOffset *= record.m_fWeight * data->m_fStrength;
            record.m_fWeight = 1.0f;
        }
        data->m_fStrength = 1.0f;
    }
    m_fStrength = 1.0f;
}

bool Layer3D::Merge(Layer3D *other, float factor)
{
    // Every level's merged records are made aside first and put in place only when all of
    // them could be: a refused allocation leaves this layer as it was.
    std::vector<General::Store<LayerLevel::VertexData>> merged;
    for (LayerLevel *to = m_pLevelData, *from = other->m_pLevelData; to && from;
         to = to->m_pNext, from = from->m_pNext) {
        if (!to->Extend())
            return false;
        const unsigned mine = std::min(to->m_iVertexCount, to->m_aData.GetItemCount());
        const unsigned theirs = std::min(from->m_iVertexCount, from->m_aData.GetItemCount());
        General::Store<LayerLevel::VertexData> records("layer data");
        // The sum is checked in 64 bits because two 32-bit counts could wrap. It is the upper
        // bound, reached when no vertex is in both layers.
        if (uint64_t(mine) + theirs > 0xFFFFFFFFu || !records.SetItemCount(mine + theirs, false))
            return false;
        unsigned i = 0, out = 0;
        // This merge relies on both record lists being sorted by ascending vertex index: own 2, 5
        // and other 5, 9 give 2, 5, 9.
        for (unsigned j = 0; j < theirs; ++j) {
            const LayerLevel::VertexData &record = from->m_aData[j];
            if (record.m_iGlobalVertexIndex < 0)
                continue;
            while (i < mine && to->m_aData[i].m_iGlobalVertexIndex < record.m_iGlobalVertexIndex)
                records[out++] = to->m_aData[i++];
            // The other record's weight is multiplied in here, so a vertex new to this layer
            // enters with weight 1.
            const General::Vector offset = record.m_vOffset * (record.m_fWeight * factor);
            if (i < mine && to->m_aData[i].m_iGlobalVertexIndex == record.m_iGlobalVertexIndex) {
                records[out] = to->m_aData[i++];
                records[out++].m_vOffset += offset;
            } else {
                records[out++] = LayerLevel::VertexData{offset, 1.0f, record.m_iGlobalVertexIndex};
            }
        }
        while (i < mine)
            records[out++] = to->m_aData[i++];
        // Shared vertices and skipped records leave spare room at the end; the example above uses
        // 3 of 4 slots.
        records.SetItemCount(out, true);
        merged.push_back(std::move(records));
    }
    size_t index = 0;
    // The second pass repeats the pairing of the first, so merged[index] belongs to `to`.
    for (LayerLevel *to = m_pLevelData, *from = other->m_pLevelData; to && from && index < merged.size();
         to = to->m_pNext, from = from->m_pNext, ++index) {
        to->m_iVertexCount = merged[index].GetItemCount();
        to->m_aData.Take(merged[index]);
    }
    MeshHost::Get().RefreshObjectInfo();
    return true;
}

bool Layer3D::Serialize(Stream &stream) { return SerializeTree(stream, 0); }

bool Layer3D::SerializeTree(Stream &stream, int depth)
{
    const int v = stream.GetVersion();
    const bool storing = stream.IsStoring();
    stream.Serialize(m_fStrength);
    stream.Serialize(m_sName);
    stream.Serialize(m_bVisible);
    if (stream.HasError())
        return false;
    // The outline leaves the layer's offsets to the undo history, as it leaves the levels.
    const bool offsets = !OutlineStream::Leaves(stream, OutlineStream::LeftOut::kLayerOffsets);
    for (LayerLevel *data = m_pLevelData; data && offsets; data = data->m_pNext)
        if (!data->Serialize(stream))
            return false;

    if (v >= 90) {
        int id = -1;
        // A lock whose records do nothing (its strokes undone) is stored as none: the layer
        // is as it was before its first stroke.
        if (storing && m_pLockedMesh && HoldsOffsets()) {
            id = MeshHost::Get().GetMeshId(m_pLockedMesh);
            // Without a scene that knows the level, its index names it within the object.
            if (id < 0)
                id = m_pLockedMesh->GetLevelIndex();
        }
        stream.Serialize(id);
        if (!storing) {
            m_pLockedMesh = nullptr;
            if (id != -1) {
                SubdivLevel *level = MeshHost::Get().GetMeshById(id);
                // An id that finds no level of this object is read as a level index from its low
                // 16 bits.
                if (!level || level->GetBaseLevel() != m_pObject)
                    level = m_pObject->GetLevel(id & 0xFFFF);
                m_pLockedMesh = level;
            }
        }
    } else if (!storing) {
        m_pLockedMesh = nullptr;
        // Older streams carry no lock, so it is derived from the records. The loop runs on past
        // the first match, so the oldest level with records wins.
        for (LayerLevel *data = m_pLevelData; data; data = data->m_pNext)
            if (data->m_iVertexCount != 0)
                m_pLockedMesh = data->m_pLevel;
    }
    if (v >= 110)
        stream.Serialize(m_bLocked);
    if (v >= 113)
        stream.Serialize(m_fPrevStrength);
    if (v < 114)
        return !stream.HasError();

    int count = 0;
    int active = -1;
    int index = 0;
    // The position counts direct sub-layers only, and -1 means none of them is active; an active
    // layer further down is noted in its own parent's record.
    for (Layer3D *child = m_pFirstChild; child; child = child->m_pNext, ++index) {
        if (child == m_pObject->m_pActiveLayer)
            active = index;
        ++count;
    }
    stream.Serialize(count);
    stream.Serialize(active);
    if (stream.HasError())
        return false;
    if (!storing) {
        // Checked before anything is allocated, so a damaged count creates no layers: 1000
        // sub-layers need at least 9000 bytes.
        if (count < 0 || (count > 0 && depth + 1 >= kMaxDepth) || !stream.Expect(uint64_t(count) * kMinimumRecord)) {
            Log("Layer %s holds %d sub-layers that the file cannot hold or nest\n", m_sName.toLocal8Bit().constData(),
                count);
            stream.SetError();
            return false;
        }
        // The new sub-layers are still blank and alike, so pushing them on the front does not
        // disturb the stored order; they are filled in list order below.
        for (int i = 0; i < count; ++i) {
            auto *child = new Layer3D(m_pObject, nullptr);
            child->m_pParent = this;
            child->m_pNext = m_pFirstChild;
            if (m_pFirstChild)
                m_pFirstChild->m_pPrev = child;
            m_pFirstChild = child;
        }
        if (active >= 0) {
            Layer3D *child = m_pFirstChild;
            for (int i = 0; child && i < active; ++i)
                child = child->m_pNext;
            if (child)
                m_pObject->SetActiveLayer(child);
        }
    }
    // If a read fails here, the partly filled sub-layers stay linked and are freed with this
    // layer.
    for (Layer3D *child = m_pFirstChild; child; child = child->m_pNext)
        if (!child->SerializeTree(stream, depth + 1))
            return false;
    return !stream.HasError();
}
