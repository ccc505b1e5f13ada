#include "mesh/levels/CompletedLevel.h"

#include "mesh/core/MeshRecords.h"
#include "mesh/core/Octree.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>
#include <vector>

using namespace LevelBits;

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;

// The place of each held face in the whole level: its global index; false unless the level
// holds each global face once.
bool FacePlaces(SubdivLevel &L, General::Store<unsigned int> &to)
{
    const unsigned faces = L.m_iFaceCount;
    if (L.m_aFaceMap.GetItemCount() != faces || !to.SetItemCount(faces, false))
        return false;
    General::Store<unsigned char> taken("complete level taken");
    if (!taken.SetItemCount(faces, false))
        return false;
    to.Fill(kNone);
    taken.Fill(0);
    for (const General::IntPair &pair : L.m_aFaceMap) {
        const unsigned local = unsigned(pair.first), global = unsigned(pair.second);
        if (local >= faces || global >= faces || to[local] != kNone || taken[global])
            return false;
        to[local] = global;
        taken[global] = 1;
    }
    return true;
}

// The place of each vertex: the vertices of the level below at their own local indices (as a
// whole subdivision numbers them), the others after them in their present order. False when
// a vertex of the level below is missing.
bool VertexPlaces(SubdivLevel &L, SubdivLevel &P, General::Store<unsigned int> &to)
{
    const unsigned vertices = L.m_iVertexCount, below = P.m_iVertexCount;
    if (L.m_aVertexMap.GetItemCount() != vertices || below > vertices || !to.SetItemCount(vertices, false))
        return false;
    // The vertices below by global id.
    std::vector<General::IntPair> parents;
    parents.reserve(below);
    P.m_aVertexMap.Sort(General::Map::kByFirst);
    const bool mapped = P.m_aVertexMap.HasItems();
    if (mapped && P.m_aVertexMap.GetItemCount() < below)
        return false;
    for (unsigned p = 0; p < below; ++p)
        parents.push_back({mapped ? P.m_aVertexMap[p].second : int(p), int(p)});
    std::sort(parents.begin(), parents.end(), [](auto a, auto b) { return a.first < b.first; });

    to.Fill(kNone);
    L.m_aVertexMap.Sort(General::Map::kByFirst);
    unsigned found = 0, next = below;
    for (unsigned v = 0; v < vertices; ++v) {
        const General::IntPair &pair = L.m_aVertexMap[v];
        if (unsigned(pair.first) != v)
            return false;
        const auto at = std::lower_bound(parents.begin(), parents.end(), pair.second,
                                         [](const General::IntPair &a, int g) { return a.first < g; });
        if (at != parents.end() && at->first == pair.second) {
            to[v] = unsigned(at->second);
            ++found;
        } else {
            to[v] = next++;
        }
    }
    return found == below && next == vertices;
}

template <class Item>
bool Permute(General::Store<Item> &store, unsigned count, const General::Store<unsigned int> &to)
{
    if (store.GetItemCount() < count)
        return true;
    General::Store<Item> moved("complete level order");
    if (!moved.SetItemCount(store.GetItemCount(), false))
        return false;
    std::copy(store.begin(), store.end(), moved.begin());
    for (unsigned i = 0; i < count; ++i)
        moved[to[i]] = store[i];
    store.Take(moved);
    return true;
}

// The level made whole when it holds every face over a whole level; false when it stays as it is.
bool MakeWholeWhenComplete(SubdivLevel &L)
{
    if (L.m_bFull || !L.m_pPrev || !L.m_pPrev->m_bFull || L.m_eType != Mesh::typeQuadric || !L.m_iFaceCount ||
        L.m_iFaceCount != L.m_iTotalFaceCount || L.m_pQuads.GetItemCount() < L.m_iFaceCount ||
        L.m_pVertices.GetItemCount() < L.m_iVertexCount || L.m_iNewVertexCount > L.m_iVertexCount ||
        !L.m_cParked.IsEmpty() || L.m_iRestoreCount)
        return false;
    SubdivLevel &P = *L.m_pPrev;
    General::Store<unsigned int> faceTo("complete level faces"), vertexTo("complete level vertices");
    if (!FacePlaces(L, faceTo) || !VertexPlaces(L, P, vertexTo))
        return false;
    const unsigned faces = L.m_iFaceCount, vertices = L.m_iVertexCount;

    // The records in their new places, each naming its corners and neighbours anew.
    General::Store<Quad> quads("complete level quads");
    General::Store<Vertex> points("complete level vertices");
    if (!quads.SetItemCount(L.m_pQuads.GetItemCount(), false) ||
        !points.SetItemCount(L.m_pVertices.GetItemCount(), false))
        return false;
    std::copy(L.m_pQuads.begin(), L.m_pQuads.end(), quads.begin());
    std::copy(L.m_pVertices.begin(), L.m_pVertices.end(), points.begin());
    for (unsigned f = 0; f < faces; ++f) {
        Quad face = L.m_pQuads[f];
        for (unsigned c = 0; c < 4; ++c) {
            SetCornerVertex(face, c, vertexTo[std::min(CornerVertex(face, c), vertices - 1)]);
            int32_t &entry = face.m_iAdjacent[c];
            if (entry == -1)
                continue;
            // Every neighbour is held now: one named by its global index is one here too.
            entry = uint32_t(entry) >= kAbsentNeighbour ? int32_t(uint32_t(entry) - kAbsentNeighbour)
                                                        : int32_t(faceTo[unsigned(entry) / 4] * 4 + unsigned(entry) % 4);
        }
        quads[faceTo[f]] = face;
    }
    for (unsigned v = 0; v < vertices; ++v)
        points[vertexTo[v]] = L.m_pVertices[v];

    // A level's symmetry table names faces by their places in the whole level already: the
    // places the faces take now.
    General::Map vertexMap(0, "unknown map");
    if (!vertexMap.SetItemCount(vertices, false))
        return false;
    if (!Permute(L.m_aCCPositions, vertices, vertexTo))
        return false;
    // Nothing can fail from here on.
    for (unsigned v = 0; v < vertices; ++v)
        vertexMap[vertexTo[v]] = {int(vertexTo[v]), L.m_aVertexMap[v].second};
    L.m_pQuads.Take(quads);
    L.m_pVertices.Take(points);
    vertexMap.MarkUnsorted();
    L.m_aVertexMap = std::move(vertexMap);
    L.m_aFaceMap.Clear();
    L.m_bFull = true;

    // What named faces or vertices by their old places is made again.
    L.m_aSymmetry.Clear();
    L.m_aFacePartition.Clear();
    L.m_bPartitionsBuilt = false;
    L.m_aVertexBuffers.Clear();
    L.m_bRecreateBuffers = true;
    L.TopologyChanged();
    L.m_aExtraFaces.Clear();
    if (L.m_pOctree) {
        L.BuildOctree();
        UnlinkHiddenFaces(L);
    }
    L.RebuildVisibleFaces();
    return true;
}

}  // namespace

void MakeLevelsWholeWhereComplete(SubdivLevel &base)
{
    // A level is whole only over a whole level: from the bottom up.
    for (SubdivLevel *level = base.m_pNext; level; level = level->m_pNext)
        MakeWholeWhenComplete(*level);
}

void UnlinkHiddenFaces(SubdivLevel &level)
{
    if (!level.m_iHiddenFaces || !level.m_pOctree)
        return;
    level.WithFaces([&](auto &records) {
        const unsigned count = std::min(level.m_iFaceCount, records.GetItemCount());
        std::vector<bool> selected(count);
        for (unsigned f = 0; f < count; ++f) {
            selected[f] = records[f].m_iIndices[1] & MeshFlags::kBit31;
            const bool hidden = !(records[f].m_iIndices[0] & MeshFlags::kBit31);
            records[f].m_iIndices[1] = hidden ? records[f].m_iIndices[1] | MeshFlags::kBit31
                                              : records[f].m_iIndices[1] & ~MeshFlags::kBit31;
        }
        for (unsigned f = 0; f < count; ++f) {
            if (!(records[f].m_iIndices[1] & MeshFlags::kBit31) || records[f].m_iOctree >= OctreeLink::kUnlinked)
                continue;
            if (Octree::OctreeCube *cube = level.m_pOctree->GetCube(level.FaceCube(f)))
                cube->UnlinkMarkedFaces(0);
        }
        for (unsigned f = 0; f < count; ++f)
            records[f].m_iIndices[1] = selected[f] ? records[f].m_iIndices[1] | MeshFlags::kBit31
                                                   : records[f].m_iIndices[1] & ~MeshFlags::kBit31;
    });
}
