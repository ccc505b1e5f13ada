// Polygons stored as triangle fans: a polygon P0 … Pk-1 is the k - 2 consecutive
// triangles (P0, Pi+1, Pi+2); all but the first carry the continuation bit.
#include "mesh/core/Mesh.h"

#include <QCoreApplication>

#include <algorithm>

using namespace MeshFlags;

namespace {

[[noreturn]] void InvalidCall()
{
    throw General::Error(0, QCoreApplication::translate("Mesh", "Invalid call to Polygon Fill"));
}

bool ContinuesPolygon(const Triangle &t) { return (t.m_iIndices[2] & kBit31) != 0; }

}  // namespace

// Reads the fan that starts at triangle first into the ring P0 … Pk-1. Adjacency entry i belongs
// to the edge from corner i to the next, the order FillPolygon expects. A lone triangle is a fan
// of one; a first inside a fan throws.
void Mesh::GetPolygon(Polygon &polygon, unsigned first)
{
    if (m_eType != typeTriangular || first >= m_iFaceCount || ContinuesPolygon(m_pTriangles[first]))
        InvalidCall();
    polygon.m_aCorners.SetItemCount(0, true);
    polygon.m_aAdjacent.SetItemCount(0, true);
    const Triangle &head = m_pTriangles[first];
    // The head gives P0, P1 and the edge between them (slot 2); each triangle then adds one corner
    // and its outer edge, slot 0.
    bool ok = polygon.m_aCorners.Add(head.m_iIndices[0] & kIndexMask) >= 0 &&
              polygon.m_aCorners.Add(head.m_iIndices[1] & kIndexMask) >= 0 &&
              polygon.m_aAdjacent.Add(uint32_t(head.m_iAdjacent[2])) >= 0;
    unsigned t = first;
    for (;;) {
        const Triangle &triangle = m_pTriangles[t];
        ok = ok && polygon.m_aCorners.Add(triangle.m_iIndices[2] & kIndexMask) >= 0 &&
             polygon.m_aAdjacent.Add(uint32_t(triangle.m_iAdjacent[0])) >= 0;
        if (t + 1 >= m_iFaceCount || !ContinuesPolygon(m_pTriangles[t + 1]))
            break;
        ++t;
    }
    // Slot 1 of the last triangle is the closing edge from Pk-1 to P0; in earlier triangles it is
    // a diagonal and is left out.
    ok = ok && polygon.m_aAdjacent.Add(uint32_t(m_pTriangles[t].m_iAdjacent[1])) >= 0;
    if (!ok)
        throw General::Error(0, QCoreApplication::translate("Mesh", "Not enough memory"));
    polygon.m_iCount = polygon.m_aCorners.GetItemCount();
}

void Mesh::FillPolygon(const Polygon &polygon, unsigned first)
{
    const unsigned k = polygon.m_iCount;
    if (k < 3)
        return;
    // The 64-bit sum keeps a large first from wrapping past the range test.
    if (m_eType != typeTriangular || polygon.m_aCorners.GetItemCount() < k ||
        polygon.m_aAdjacent.GetItemCount() < k || uint64_t(first) + k - 2 > m_iFaceCount)
        InvalidCall();
    const unsigned last = k - 3;
    TopologyChanged();
    for (unsigned i = 0; i <= last; ++i) {
        Triangle &t = m_pTriangles[first + i];
        const uint32_t corners[3] = {polygon.m_aCorners[0], polygon.m_aCorners[i + 1], polygon.m_aCorners[i + 2]};
        // Only the index bits are replaced, so the continuation bits are neither set nor cleared
        // here.
        for (unsigned c = 0; c < 3; ++c)
            t.m_iIndices[c] = (t.m_iIndices[c] & ~kIndexMask) | (corners[c] & kIndexMask);
        t.m_iAdjacent[0] = int32_t(polygon.m_aAdjacent[i + 1]);
        // Consecutive triangles share a diagonal, slot 1 of one against slot 2 of the next. For a
        // quad at first = 10, triangle 10 gets 11 * 3 + 2 = 35 and triangle 11 gets 10 * 3 + 1 =
        // 31.
        t.m_iAdjacent[1] = i < last ? int32_t((first + i + 1) * 3 + 2) : int32_t(polygon.m_aAdjacent[k - 1]);
        t.m_iAdjacent[2] = i > 0 ? int32_t((first + i - 1) * 3 + 1) : int32_t(polygon.m_aAdjacent[0]);
    }
    // Outer neighbours get the link back.
    auto linkBack = [&](uint32_t entry, unsigned triangle, unsigned slot) {
        // An open edge, -1, is above this limit as unsigned and has no neighbour to update.
        if (entry >= 0x80000000 || entry / 3 >= m_iFaceCount)
            return;
        m_pTriangles[entry / 3].m_iAdjacent[entry % 3] = int32_t(triangle * 3 + slot);
    };
    for (unsigned i = 0; i <= last; ++i)
        linkBack(polygon.m_aAdjacent[i + 1], first + i, 0);
    linkBack(polygon.m_aAdjacent[0], first, 2);
    linkBack(polygon.m_aAdjacent[k - 1], first + last, 1);
}

// Finds which polygon edge a triangle's slot is. A lone triangle yields -1 with the outputs
// untouched, but a diagonal yields -1 after polygon and first have been filled.
int Mesh::GetPolygonEdge(unsigned triangle, unsigned slot, Polygon &polygon, unsigned &first)
{
    if (m_eType != typeTriangular || triangle >= m_iFaceCount || slot > 2)
        return -1;
    const bool continues = ContinuesPolygon(m_pTriangles[triangle]);
    const bool continued = triangle + 1 < m_iFaceCount && ContinuesPolygon(m_pTriangles[triangle + 1]);
    if (!continues && !continued)
        return -1;
    unsigned start = triangle;
    while (start > 0 && ContinuesPolygon(m_pTriangles[start]))
        --start;
    if (ContinuesPolygon(m_pTriangles[start]))
        return -1;  // a fan with no first triangle
    GetPolygon(polygon, start);
    first = start;
    const unsigned position = triangle - start;
    switch (slot) {
    // Slot 0 is an outer edge in every triangle: at position 1 it runs from P2 to P3, edge 2.
    case 0:
        return int(position + 1);
    case 2:
        return position == 0 ? 0 : -1;
    default:
        return !continued ? int(polygon.m_iCount - 1) : -1;
    }
}

// Moves corner i and its adjacency entry to position i + shift, wrapping round: with k = 4 and
// shift 1, P3 becomes corner 0.
void Mesh::RotatePolygon(Polygon &polygon, unsigned shift)
{
    const unsigned k = polygon.m_iCount;
    if (k == 0 || polygon.m_aCorners.GetItemCount() < k || polygon.m_aAdjacent.GetItemCount() < k)
        return;
    static General::Store<unsigned int> corners("polygon rotate corners");
    static General::Store<unsigned int> adjacent("polygon rotate adjacency");
    if (!corners.SetItemCount(k, false) || !adjacent.SetItemCount(k, false))
        return;
    // Reduced first so that i + k - shift cannot drop below zero in unsigned arithmetic.
    shift %= k;
    for (unsigned i = 0; i < k; ++i) {
        corners[i] = polygon.m_aCorners[(i + k - shift) % k];
        adjacent[i] = polygon.m_aAdjacent[(i + k - shift) % k];
    }
    for (unsigned i = 0; i < k; ++i) {
        polygon.m_aCorners[i] = corners[i];
        polygon.m_aAdjacent[i] = adjacent[i];
    }
}

void Mesh::SplitLargePolygons()
{
    if (m_eType != typeTriangular)
        return;
    // A fan of k corners has k - 2 triangles; a fan that starts anew at the triangle
    // (P0, Pi+1, Pi+2) is the polygon P0, Pi+1, ..., so clearing the continuation bit
    // there cuts along the diagonal P0 Pi+1 and keeps every triangle and link.
    constexpr unsigned kPiece = kMaxGenericCorners - 2;
    const unsigned faceCount = std::min(m_iFaceCount, m_pTriangles.GetItemCount());
    unsigned t = 0;
    while (t < faceCount) {
        unsigned end = t + 1;
        while (end < faceCount && ContinuesPolygon(m_pTriangles[end]))
            ++end;
        const unsigned triangles = end - t;
        if (triangles > kPiece) {
            // Rounded up: if kPiece were 4, ten triangles would make 3 pieces, cut at t + 4 and t
            // + 8, adding 2 to the polygon count.
            const unsigned pieces = (triangles + kPiece - 1) / kPiece;
            for (unsigned cut = t + kPiece; cut < end; cut += kPiece)
                m_pTriangles[cut].m_iIndices[2] &= ~kBit31;
            m_iPolygonCount += pieces - 1;
            Log(" Polygon of %u corners split into %u polygons of at most %u corners\n", triangles + 2, pieces,
                kMaxGenericCorners);
        }
        t = end;
    }
}

// Numbers the polygons from 0 in storage order, one entry per face; outside triangular meshes each
// face is its own polygon.
bool Mesh::NumberPolygons(General::Store<unsigned int> &polygonOf, unsigned &polygons) const
{
    const unsigned faceCount = std::min(m_iFaceCount, WithFaces([](const auto &faces) { return faces.GetItemCount(); }));
    polygons = 0;
    if (!polygonOf.SetItemCount(faceCount, false))
        return false;
    for (unsigned f = 0; f < faceCount; ++f) {
        polygonOf[f] = polygons;
        // The number advances once the next triangle starts anew: continuation bits 0, 1, 0 give
        // 0, 0, 1 and a count of 2.
        if (m_eType != typeTriangular || f + 1 == faceCount || !ContinuesPolygon(m_pTriangles[f + 1]))
            ++polygons;
    }
    return true;
}
