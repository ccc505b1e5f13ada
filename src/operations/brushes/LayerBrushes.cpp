// The brushes that change the active layer's weights: erase and paint layer mask.
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/PickInfo.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/Object.h"
#include "operations/brushes/BrushServices.h"
#include "operations/brushes/StrokeSegment.h"
#include "operations/brushes/VertexBrushes.h"
#include "scene/Brush.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace Operations {

namespace {

// The clamp comes first because converting a float outside the byte's range is undefined. The
// result is cut, not rounded: 0.5 gives 127.5 and so 127. The byte is the coarser copy; the layer
// record keeps the float.
uint8_t WeightByte(float weight) { return uint8_t(255.0f * std::clamp(weight, 0.0f, 1.0f)); }

// The sorted record of a global vertex; -1 when the layer has none.
int FindByGlobal(LayerLevel &layer, int global)
{
    // The smaller of the two counts bounds the search, so it stays inside both the layer's vertex
    // count and the array's items. The binary search relies on those records being in rising order
    // of global index.
    const unsigned count = std::min(layer.m_iVertexCount, layer.m_aData.GetItemCount());
    const LayerLevel::VertexData *first = layer.m_aData.GetBuffer();
    const LayerLevel::VertexData *found =
        std::lower_bound(first, first + count, global, [](const LayerLevel::VertexData &d, int g) {
            return d.m_iGlobalVertexIndex < g;
        });
    // The search yields the first record not below the wanted index, which may be the end or a
    // higher vertex, so both are ruled out before the position is returned.
    return found != first + count && found->m_iGlobalVertexIndex == global ? int(found - first) : -1;
}

}  // namespace

void SwapLayerWeights(Mesh &mesh, LayerLevel &layer, General::Store<MaskRestoreInfo> &weights, bool move)
{
    auto *level = dynamic_cast<SubdivLevel *>(&mesh);
    // The list itself is reordered, so the map lookups below, which start from a reset cursor, ask
    // for global indices in rising order. Entries are matched by global index, so their place in
    // the list carries no meaning here.
    std::sort(weights.begin(), weights.end(), [](const MaskRestoreInfo &a, const MaskRestoreInfo &b) {
        return a.m_iGlobalVertexIndex < b.m_iGlobalVertexIndex;
    });
    const bool mapped = level && level->m_aVertexMap.HasItems();
    if (mapped)
        level->ResetVertexMapCursor();
    for (MaskRestoreInfo &stored : weights) {
        const int record = FindByGlobal(layer, stored.m_iGlobalVertexIndex);
        const int local = mapped ? level->FindInVertexMap(unsigned(stored.m_iGlobalVertexIndex))
                                 : stored.m_iGlobalVertexIndex;
        // A skipped entry keeps its stored weight, as nothing was exchanged for it. Without a
        // vertex map the global index serves directly as the local one, hence the check against
        // the mesh's count.
        if (record < 0 || local < 0 || unsigned(local) >= mesh.m_iVertexCount)
            continue;
        LayerLevel::VertexData &data = layer.m_aData[unsigned(record)];
        const float old = data.m_fWeight;
        data.m_fWeight = stored.m_fWeight;
        stored.m_fWeight = old;
        Vertex &vertex = mesh.m_pVertices[unsigned(local)];
        if (move)
            mesh.SetVertexPosition(unsigned(local),
                                   vertex.m_vPosition + data.m_vOffset * ((data.m_fWeight - old) * layer.m_fStrength));
        vertex.m_cMask = WeightByte(data.m_fWeight);
    }
}

namespace {
// Whether the picked object has an active layer for a layer brush; without one the status
// line says so in red.
bool LayerPicked(Object *object, const char *refusal)
{
    // Only an object without an active layer is refused. A null object, from a pick without a
    // mesh, passes, and the base AddPoint gets to deal with it.
    if (object && !object->GetActiveLayer()) {
        General::Shell().SetStatusMessage(QString::fromLatin1(refusal), 2);
        return false;
    }
    return true;
}
}  // namespace

// --- erase ---------------------------------------------------------------------------

bool EraseBrushOperation::AddPoint(PickInfo *pick, float size, float strength, const General::Vector &offset)
{
    return LayerPicked(pick && pick->m_pMesh ? OwnerOf(pick->m_pMesh) : nullptr,
                       "Erase needs a layer: make one in the Layers tab.") &&
           VertexOperation::AddPoint(pick, size, strength, offset);
}

// Fades the vertex's layer offset by the share `a` and at the same time raises its weight towards
// 1 by the same share of what is left: weight 0.5 with a = 0.5 becomes 0.75.
void EraseBrushOperation::ProcessVertex(Mesh &mesh, unsigned face, unsigned vertex, float weight)
{
    VertexOperation::ProcessVertex(mesh, face, vertex, weight);
    if (!m_pLayerLevel)
        return;
    const int record = m_pLayerLevel->FindVertex(vertex, false);
    LayerLevel::VertexData *data = record < 0 ? nullptr : m_pLayerLevel->GetVertexData(record);
    if (!data)
        return;
    bool created = false;
    m_pSVI = mesh.AddToRestoreBuffer(vertex, created);
    if (!m_pSVI)
        return;
    // Only the vertex's first touch stores its weight, so later dabs don't overwrite the value
    // from before the stroke. One weight is added per restore entry, which keeps the two lists in
    // step.
    if (created) {
        m_pSVI->m_aLayerData[0] = record;
        TV_ASSERT(m_aData.GetItemCount() + 1 == mesh.m_iRestoreCount);
        m_aData.Add(MaskRestoreInfo{data->m_iGlobalVertexIndex, data->m_fWeight});
        if (mesh.m_aRestoreLayerBuffer.EnsureIndex(mesh.m_iRestoreLayerCount)) {
            mesh.m_aRestoreLayerBuffer[mesh.m_iRestoreLayerCount] = data->m_vOffset;
            ++mesh.m_iRestoreLayerCount;
        }
    }
    const float a =
        FalloffSample(weight) * StrokeStrength() * FreezeAndMask(mesh, face, vertex) * ImageFactor(mesh, vertex, true);
    const float w = data->m_fWeight;
    // `w` is read before this call, and a refused move leaves the weight as it was.
    if (!MoveVertex(mesh, vertex, face, data->m_vOffset * -a))
        return;
    const General::Vector &position = mesh.m_pVertices[vertex].m_vPosition;
    // Makes up for the weight's rise: the offset now counts for (1 - w) * a more, so the position
    // takes that much of it, scaled by the layer's strength. The offset is read afresh after
    // MoveVertex.
    mesh.SetVertexPosition(vertex, position + data->m_vOffset * ((1.0f - w) * a * m_pLayerLevel->m_fStrength));
    data->m_fWeight = w + (1.0f - w) * a;
    mesh.m_pVertices[vertex].m_cMask = WeightByte(data->m_fWeight);
}

void EraseBrushOperation::Serialize(Stream &stream)
{
    VertexOperation::Serialize(stream);
    if (!stream.HasError())
        stream.SerializeArray(m_aData);
}

bool EraseBrushOperation::Execute()
{
    if (!IsChanged() && !GetTargets().empty() && GetTargets().front()->m_pLayerLevel) {
        // A record with the positions gives them back exactly after the weights: moving the
        // vertices here too would move them twice.
        const TargetInfo &target = *GetTargets().front();
        // Positions for only some of the changes don't count as exact; the swap then moves the
        // vertices itself.
        const bool exact =
            target.m_aPositions.HasItems() && target.m_aPositions.GetItemCount() == target.m_aChanges.GetItemCount();
        SwapLayerWeights(*target.m_pMesh, *target.m_pLayerLevel, m_aData, !exact);
    }
    return VertexOperation::Execute();
}

// --- paint layer mask ------------------------------------------------------------------

PaintLayerMaskOperation::PaintLayerMaskOperation(Brush *tool, StrokeSegment *segment, int mode)
    : VertexOperation(tool, segment, mode)
{
    m_bLayerLockCheck = false;
}

bool PaintLayerMaskOperation::AddPoint(PickInfo *pick, float size, float strength, const General::Vector &offset)
{
    return LayerPicked(pick && pick->m_pMesh ? OwnerOf(pick->m_pMesh) : nullptr,
                       "A mask needs a layer: make one in the Layers tab.") &&
           VertexOperation::AddPoint(pick, size, strength, offset);
}

// Called back during EnumerateAdjacentVertices; the sum must be zeroed before each walk. It reads
// the mask bytes on the mesh, not the layer's float weights.
void PaintLayerMaskOperation::OnAdjacentVertex(Mesh &mesh, unsigned vertex, unsigned)
{
    m_fNeighbourSum += float(mesh.m_pVertices[vertex].m_cMask) / 255.0f;
}

void PaintLayerMaskOperation::ProcessVertex(Mesh &mesh, unsigned face, unsigned vertex, float weight)
{
    VertexOperation::ProcessVertex(mesh, face, vertex, weight);
    if (!m_pLayerLevel || !m_pTool)
        return;
    // The first vertex fixes the mesh for the whole operation, since Execute swaps all the stored
    // weights against this one mesh.
    if (!m_pMesh)
        m_pMesh = &mesh;
    if (m_pMesh != &mesh) {
        AssertFailed(__FILE__, __LINE__, "m_pMesh == pMesh", nullptr);
        return;
    }
    // Taken before BeginVertexEdit, so that a grown count shows the vertex's first touch, when its
    // old weight must be stored.
    const unsigned before = mesh.m_iRestoreCount;
    StoredVertexInfo *restore = BeginVertexEdit(mesh, vertex);
    m_pSVI = nullptr;  // the weight is written here, not through a vertex move
    if (!restore)
        return;
    LayerLevel::VertexData *data = m_pLayerLevel->GetVertexData(restore->m_aLayerData[0]);
    if (!data)
        return;
    if (mesh.m_iRestoreCount != before) {
        TV_ASSERT(m_aData.GetItemCount() + 1 == mesh.m_iRestoreCount);
        m_aData.Add(MaskRestoreInfo{data->m_iGlobalVertexIndex, data->m_fWeight});
    }
    const bool smooth = m_pTool->m_bSmoothValues1, smoothAndPaint = m_pTool->m_bSmoothValues2;
    float mean = 0.0f;
    if (smooth || smoothAndPaint) {
        m_fNeighbourSum = 0.0f;
        const unsigned n = mesh.EnumerateAdjacentVertices(*this, vertex, face);
        // The vertex counts in its own mean: at 1 with three neighbours at 0 it gives 0.25.
        mean = (float(mesh.m_pVertices[vertex].m_cMask) / 255.0f + m_fNeighbourSum) / float(n + 1);
    }
    float a = FalloffSample(weight) * m_pTool->GetStrength() / m_pTool->m_fStrengthMaximum * StrokeStrength() *
              ImageFactor(mesh, vertex, true);
    float w = data->m_fWeight;
    // The sign follows the mode so that plain smoothing heads for the mean either way. With w =
    // 0.8, mean 0.4 and a = 0.5, mode 0 subtracts 0.2 and other modes add -0.2; both give 0.6.
    // With smoothAndPaint, which wins if both are set, the difference only strengthens or weakens
    // the painting.
    float d = w - mean;
    if (m_iMode != 0)
        d = -d;
    if (smoothAndPaint)
        a *= d + 1.0f;
    else if (smooth)
        a *= d;
    const float strength = m_pLayerLevel->m_fStrength;
    const General::Vector &position = mesh.m_pVertices[vertex].m_vPosition;
    if (m_iMode != 0) {
        // Capped before the move, so position and weight change by the same share: at w = 0.9 an
        // `a` of 0.3 becomes 0.1.
        a = std::min(a, 1.0f - w);
        mesh.SetVertexPosition(vertex, position + data->m_vOffset * (strength * a));
        w += a;
    } else {
        a = std::min(a, w);
        mesh.SetVertexPosition(vertex, position - data->m_vOffset * (strength * a));
        w -= a;
    }
    data->m_fWeight = w;
    mesh.m_pVertices[vertex].m_cMask = WeightByte(w);
}

bool PaintLayerMaskOperation::NamedObjects(std::vector<Object *> &objects) const
{
    if (Object *object = OwnerOf(m_pMesh))
        objects.push_back(object);
    return VertexOperation::NamedObjects(objects);
}

// Pointers are stored as a mesh id and a layer index, -1 for none, and looked up again on reading.
// Both branches must keep the same order of fields. A failed lookup marks the stream as bad and
// leaves m_pMesh unset.
void PaintLayerMaskOperation::Serialize(Stream &stream)
{
    Scene *scene = Scene::GetCurrent();
    if (stream.IsStoring()) {
        int id = scene ? scene->GetMeshId(m_pMesh) : -1;
        Object *object = OwnerOf(m_pMesh);
        m_iLayerIndex = m_pLayerLevel && object ? object->GetLayerIndex(m_pLayerLevel->m_pLayer) : -1;
        stream.Serialize(id);
        stream.SerializeArray(m_aData);
        stream.Serialize(m_iLayerIndex);
        return;
    }
    int id = -1;
    stream.Serialize(id);
    stream.SerializeArray(m_aData);
    stream.Serialize(m_iLayerIndex);
    SubdivLevel *mesh = scene && !stream.HasError() ? scene->GetMeshById(id) : nullptr;
    Layer3D *layer = mesh && mesh->m_pObject ? mesh->m_pObject->GetLayerByIndex(m_iLayerIndex) : nullptr;
    m_pLayerLevel = layer ? layer->GetLevel(mesh) : nullptr;
    if (!m_pLayerLevel) {
        Log("Undo record names a mesh or layer the scene does not have (%d, %d).\n", id, m_iLayerIndex);
        stream.SetError();
        return;
    }
    m_pMesh = mesh;
}

// Runs Operation's Execute directly, bypassing VertexOperation's. When that returns false the
// stored weights are swapped in, so repeated runs alternate between the two states.
bool PaintLayerMaskOperation::Execute()
{
    if (Operation::Execute()) {
        if (m_pLayerLevel)
            m_pLayerLevel->Extend();
        // The walk stamped the vertices it weighed; a mask moves none, so none of them is
        // sculpt for a carry-down to take to the levels below.
        for (const auto &target : m_aTargets)
            for (const StampRecord &record : target->m_cStamps.m_aRecords)
                target->m_pMesh->VertexStrokeID(unsigned(record.m_iVertex)) = record.m_iStamp;
        return true;
    }
    if (!m_pMesh || !m_pLayerLevel)
        return false;
    SwapLayerWeights(*m_pMesh, *m_pLayerLevel, m_aData);
    BrushServices::Get().Redraw();
    return true;
}

}  // namespace Operations
