/*
 * Carries new face numbers of a full level over to the partial level above it, whose faces and
 * vertices are named by numbers derived from those faces. The object must be constructed while the
 * faces still stand in their old places, because it copies their count and neighbours. Follow runs
 * once they have moved and their neighbour words and count are up to date. It decodes each old
 * vertex number into a face centre or an edge side, encodes it again from the moved face, and
 * adjusts the neighbour words and totals to match.
 */
#include "mesh/subdivision/LevelRenumbering.h"

#include "mesh/core/MeshWatcher.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/subdivision/LevelTotals.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("LevelRenumbering", text);
}

unsigned Children(const SubdivLevel &level)
{
    return level.m_eType == Mesh::typeQuadric ? 4 : 3;
}

unsigned Faces(const SubdivLevel &level)
{
    return level.m_iTotalFaceCount ? level.m_iTotalFaceCount : level.m_iFaceCount;
}

// The number of the point on face 0's centre on the level above, as its subdivision gives it.
uint32_t FaceBase(const SubdivLevel &level)
{
    // A bound or total of zero counts as not set, and the next count stands in for it.
    if (level.m_iGlobalVertexBound)
        return level.m_iGlobalVertexBound;
    return level.m_iTotalVertexCount ? level.m_iTotalVertexCount : level.m_iVertexCount;
}

// The whole level's vertex count over `faces` faces, as LevelTotals counts it.
int64_t TotalVertices(const SubdivLevel &level, uint64_t faces)
{
    // Two open sides never share an edge, while an inner edge has two sides. Two quads sharing one
    // edge have 8 sides, 6 of them open: 1 + 6 edge points and 2 centres make 9. The vertices of
    // the level below are not in the sum, which serves only for differences.
    const uint64_t k = Children(level);
    const uint64_t open = std::min<uint64_t>(level.m_iOpenEdges, k * faces);
    return int64_t((k * faces - open) / 2 + open + faces);
}

SubdivLevel *FollowingLevel(const SubdivLevel &below)
{
    // Null here makes Follow return without touching anything.
    SubdivLevel *above = below.m_pNext;
    return above && !above->m_bFull && below.m_bFull ? above : nullptr;
}

}  // namespace

QString LevelRenumbering::Refusal(const SubdivLevel &below)
{
    const SubdivLevel *above = below.m_pNext;
    if (!above || above->m_bFull)
        return {};
    const int index = above->GetLevelIndex();
    // A polygon has one child per corner, so the rule g × k + c would not name its children.
    if (!below.m_bFull || below.m_aGenericFaces.HasItems())
        return Tr("the level below names its faces in another way.");
    if (above->m_pNext)
        return Tr("level %1 lies above it.").arg(index + 1);
    if (above->m_bFacesRemoved || !above->m_cParked.IsEmpty())
        return Tr("some of its faces are kept on the hard drive.");
    const unsigned k = Children(below), T = Faces(below);
    // Centres take T numbers and edge sides T × k. With base 100 and 10 quads, centres are 100 to
    // 109, sides 110 to 149, and the bound is 150.
    const uint64_t bound = uint64_t(FaceBase(below)) + uint64_t(T) * (k + 1);
    if (Faces(below) != below.m_iFaceCount || above->m_iTotalFaceCount != k * T ||
        above->m_iGlobalVertexBound != bound)
        return Tr("its numbers disagree with the faces of level %1.").arg(index - 1);
    if (const Object *object = below.m_pObject)
        for (const Layer3D *layer = object->GetFirstLayer(); layer; layer = layer->GetNextInTree())
            if (const LayerLevel *data = layer->GetLevel(above); data && data->m_aData.HasItems())
                return Tr("the layer %1 holds sculpting on it, named by those numbers.").arg(layer->GetName());
    return {};
}

LevelRenumbering::LevelRenumbering(SubdivLevel &below) : m_below(below)
{
    m_pAbove = FollowingLevel(below);
    if (!m_pAbove)
        return;
    m_k = Children(below);
    m_faceBase = FaceBase(below);
    m_before = below.m_iFaceCount;
    // EdgePointAfter needs these words for faces that a delete takes, whose old links decide which
    // held face still names the edge.
    below.WithFaces([&](const auto &faces) {
        m_neighbours.reserve(size_t(m_before) * m_k);
        for (unsigned f = 0; f < m_before && f < faces.GetItemCount(); ++f)
            for (unsigned s = 0; s < m_k; ++s)
                m_neighbours.push_back(faces[f].m_iAdjacent[s]);
    });
}

bool LevelRenumbering::NeighbourNow(Side side, Side &across) const
{
    return m_below.WithFaces([&](const auto &faces) {
        if (side.face >= m_after || side.face >= faces.GetItemCount())
            return false;
        const int32_t w = faces[side.face].m_iAdjacent[side.slot];
        // A negative word is an open edge or a neighbour the level does not hold; others unpack as
        // face × k + slot.
        if (w < 0 || unsigned(w) / m_k >= m_after)
            return false;
        across = {unsigned(w) / m_k, unsigned(w) % m_k};
        return true;
    });
}

uint32_t LevelRenumbering::EdgePointAfter(Side side, const std::vector<unsigned> &to) const
{
    // The side comes in with its old face number, which must be within the table; the slot does
    // not change in a move.
    const Side moved{to[side.face], side.slot};
    const uint32_t edgeBase = m_faceBase + m_after;
    // A side the level holds names the edge by the lower of its own number and its neighbour's.
    Side other{0, 0};
    // With quads, base 100 and 10 faces after the move, side 2 of face 3 has key 14. If side 3 of
    // face 1 lies across, its key 7 is lower and the point is 110 + 7 = 117.
    if (moved.face < m_after) {
        uint32_t key = moved.face * m_k + moved.slot;
        if (NeighbourNow(moved, other))
            key = std::min(key, other.face * m_k + other.slot);
        return edgeBase + key;
    }
    // A side the delete took: its neighbour before the delete, when the level still holds it.
    if (side.face < m_before && size_t(side.face + 1) * m_k <= m_neighbours.size()) {
        // This word still uses old numbers, so its face goes through the table before it is
        // compared with the new count.
        const int32_t w = m_neighbours[size_t(side.face) * m_k + side.slot];
        if (w >= 0 && unsigned(w) / m_k < m_before && unsigned(w) / m_k < to.size() && to[unsigned(w) / m_k] < m_after)
            return edgeBase + to[unsigned(w) / m_k] * m_k + unsigned(w) % m_k;
    }
    // Neither face is held: the point's number goes with its face past the bound.
    return edgeBase + m_after * m_k + (moved.face - m_after) * (m_k + 1) + 1 + moved.slot;
}

uint32_t LevelRenumbering::VertexAfter(uint32_t global, const std::vector<unsigned> &to) const
{
    const uint32_t edgeBase = m_faceBase + m_before;
    const uint32_t bound = edgeBase + m_before * m_k;
    // A centre whose face lands past the new count takes the first of that face's k + 1 numbers
    // beyond the new bound.
    const auto facePoint = [&](unsigned face) {
        const unsigned moved = to[face];
        return moved < m_after ? m_faceBase + moved
                               : m_faceBase + m_after * (m_k + 1) + (moved - m_after) * (m_k + 1);
    };
    if (global < m_faceBase)
        return global;  // a corner: the level below's vertices keep their numbers
    if (global < edgeBase)
        return facePoint(global - m_faceBase);
    // Every side has a number in this range, though an inner edge uses only the lower of its two.
    if (global < bound) {
        const uint32_t key = global - edgeBase;
        return EdgePointAfter({key / m_k, key % m_k}, to);
    }
    // Past the bound: the points of faces the level does not hold.
    const uint32_t r = global - bound;
    // With 10 quads before and a bound of 150, number 157 gives r = 7: face 11 and j = 2, which is
    // slot 1. A j of 0 is the face's centre.
    const unsigned face = m_before + r / (m_k + 1), j = r % (m_k + 1);
    if (face >= to.size())
        return global;
    return j ? EdgePointAfter({face, j - 1}, to) : facePoint(face);
}

void LevelRenumbering::Follow(const std::vector<unsigned> &to)
{
    if (!m_pAbove || to.size() < m_before)
        return;
    SubdivLevel &above = *m_pAbove;
    // Set before any vertex is renamed, as the helpers tell held faces from taken ones by it.
    m_after = m_below.m_iFaceCount;
    const unsigned k = m_k;
    // Face g × k + c of the level above is face to[g] × k + c now.
    std::vector<unsigned> faceTo(to.size() * k);
    // If quad 7 moves to 5, its child 30 becomes 22.
    for (size_t g = 0; g < to.size(); ++g)
        for (unsigned c = 0; c < k; ++c)
            faceTo[g * k + c] = to[g] * k + c;
    const auto renamed = [&faceTo](uint32_t global) { return global < faceTo.size() ? faceTo[global] : global; };

    for (General::IntPair &pair : above.m_aFaceMap)
        pair.second = int(renamed(uint32_t(pair.second)));
    // The new numbers need not rise in the order of the old ones.
    above.m_aFaceMap.MarkUnsorted();
    above.WithFaces([&](auto &records) {
        for (unsigned f = 0; f < records.GetItemCount(); ++f) {
            auto &face = records[f];
            for (int32_t &w : face.m_iAdjacent) {
                // Neighbours held by this level are local indices and stay. An open edge also lies
                // above the absent mark, so it is tested for separately.
                if (w == -1 || uint32_t(w) < LevelBits::kAbsentNeighbour)
                    continue;
                // The faces here are quads whatever the level below has, hence 4 and not k. Side 1
                // of face 30 is r = 121, and becomes 89 when the face is now 22.
                const uint32_t r = uint32_t(w) - LevelBits::kAbsentNeighbour;
                w = int32_t(LevelBits::kAbsentNeighbour + renamed(r / 4) * 4 + r % 4);
            }
            // A face a delete took waits past the faces with its number in its stamp word.
            if (f >= above.m_iFaceCount && face.m_iOctree <= f)
                face.m_iStamp = renamed(face.m_iStamp);
        }
    });
    for (General::IntPair &pair : above.m_aVertexMap)
        pair.second = int(VertexAfter(uint32_t(pair.second), to));
    above.m_aVertexMap.MarkUnsorted();
    above.m_aSymmetry.Clear();  // made from the numbers, again when next asked for

    // Negative after a delete and positive when an undo brings faces back, hence the signed 64-bit
    // sums. Going from 10 quads to 8 takes 8 off the face total and 10 off the bound.
    const int64_t moved = int64_t(m_after) - int64_t(m_before);
    above.m_iTotalFaceCount = uint32_t(int64_t(above.m_iTotalFaceCount) + moved * k);
    above.m_iGlobalVertexBound = uint32_t(int64_t(above.m_iGlobalVertexBound) + moved * (k + 1));
    above.m_iTotalVertexCount = uint32_t(int64_t(above.m_iTotalVertexCount) + TotalVertices(m_below, m_after) -
                                         TotalVertices(m_below, m_before));
    // Sent last, so that whoever is told finds the maps and totals already in the new numbers.
    MeshWatcher::NotifyFacesRenamed(above, faceTo);
}
