/*
 * Measures a layer's stored offsets against the diagonal of its level's bounding box, giving Far()
 * its numbers. The lengths are raw: neither record weight nor layer strength scales them.
 */
#include "mesh/object/LayerMoves.h"
#include "foundation/math/AABB.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/LayerLevel.h"

#include <algorithm>
#include <vector>

LayerMoves MeasureMoves(const LayerLevel &layer, const SubdivLevel &level)
{
    LayerMoves moves;
    const unsigned count = std::min(layer.m_iVertexCount, layer.m_aData.GetItemCount());
    // Without records or vertices all three stay 0, and Far() is false because 0 > 0 fails.
    if (!count || !level.m_iVertexCount)
        return moves;
    std::vector<float> lengths(count);
    for (unsigned i = 0; i < count; ++i)
        lengths[i] = layer.m_aData[i].m_vOffset.Length();
    // Of 4 lengths this is index 2, the third smallest, so half are that long or longer.
    const auto middle = lengths.begin() + count / 2;
    std::nth_element(lengths.begin(), middle, lengths.end());
    moves.median = *middle;
    moves.farthest = *std::max_element(lengths.begin(), lengths.end());
    AABB box;
    for (unsigned v = 0; v < level.m_iVertexCount; ++v)
        box.Extend(level.m_pVertices[v].m_vPosition);
    moves.across = (box.m_vMax - box.m_vMin).Length();
    return moves;
}
