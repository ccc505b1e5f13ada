/*
 * Computes where the vertices of a subdivided level lie, from the level below it, and writes them
 * to the level's m_aCCPositions. Compute chooses the route: polygons are split linearly and then
 * smoothed if asked, while triangles and quads go through Faces, which adds up each face's share,
 * and then Vertices, which turns the corner sums into positions. Whole levels find children by
 * index arithmetic and may be spread over threads by FullFaces; partial ones look them up in
 * tables. The position store doubles as the accumulator, so it must start at zero and Vertices
 * must run last.
 */
#include "mesh/subdivision/CatmullClarkPositions.h"

#include "mesh/subdivision/ChildLayout.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/subdivision/PolygonNeighbours.h"
#include "mesh/levels/SubdivLevel.h"
#include "foundation/Threads.h"

#include <atomic>
#include <memory>
#include <new>

using namespace LevelBits;
using ChildLayout::kNone;
using General::Vector;

// The level below is bound by reference, so the level passed in must have one.
CatmullClarkPositions::CatmullClarkPositions(SubdivLevel &level, bool smooth)
    : L(level), P(*level.m_pPrev), m_bSmooth(smooth)
{
}

// Looks at the polygons and at the faces of the level below, since Compute may read corners from
// either. Compute runs it first, before any write.
bool CatmullClarkPositions::CornersHeld() const
{
    const unsigned vertexCount = std::min(P.m_iVertexCount, P.m_pVertices.GetItemCount());
    for (const GenericFace &polygon : P.m_aGenericFaces)
        for (const unsigned v : polygon.m_aVertices)
            if (v >= vertexCount)
                return false;
    return P.WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < std::min(P.m_iFaceCount, faces.GetItemCount()); ++f)
            for (unsigned c = 0; c < faces[f].kCorners; ++c)
                if (CornerVertex(faces[f], c) >= vertexCount)
                    return false;
        return true;
    });
}

bool CatmullClarkPositions::Compute()
{
    // Points left unplaced would pass for computed ones: the store is not touched.
    m_bCornersUnheld = !CornersHeld();
    if (m_bCornersUnheld)
        return false;
    m_iCC = L.m_aCCPositions.GetItemCount();
    m_pCC = L.m_aCCPositions.GetBuffer();
    // Smoothed edge points and corners are built up with +=, so leftovers of an earlier run would
    // end up in the result.
    L.m_aCCPositions.Fill(Vector(0, 0, 0));
    if (P.m_aGenericFaces.HasItems()) {
        Polygons();
        return !m_bSmooth || SmoothPolygonSplit();
    }
    const unsigned vertexCount = std::min(P.m_iVertexCount, P.m_pVertices.GetItemCount());
    General::FileArray<VertexSums> sums(vertexCount);
    // Faces, FullFaces and Vertices reach the table through this pointer to a local; it is cleared
    // again before the table is released.
    m_pSums = &sums;
    // Every entry is set below, with the vertex's target.
    const VertexSums none{Vector(0, 0, 0), 0, 0, kNone};
    bool tablesFailed = false;

    if (L.m_bFull && P.m_bFull) {
        // The vertices of the level below keep their local indices on a whole level.
        for (unsigned p = 0; p < vertexCount; ++p) {
            VertexSums s = none;
            s.target = p;
            sums.Set(p, s);
        }
        P.WithFaces([&](const auto &parents) { FullFaces(parents); });
    } else {
        const unsigned k = P.Corners();
        // One child entry for each corner of each face below, at f * k + c: 100 quads take 400
        // entries. The second table gives each vertex below its index on this level.
        General::FileArray<unsigned int> children(P.m_iFaceCount * k), vertices(vertexCount);
        L.BuildChildTables(k, children, vertices);
        for (unsigned p = 0; p < vertexCount; ++p) {
            VertexSums s = none;
            s.target = vertices.Get(p);
            sums.Set(p, s);
        }
        // Its contents now sit in the sums as targets, so it need not be held during the face
        // pass.
        vertices.Release();
        P.WithFaces([&](const auto &parents) {
            Faces(parents, &children, 0, parents.GetItemCount(), [](unsigned) { return true; }, nullptr, true);
        });
        children.Release();
        tablesFailed = vertices.HasFailed() || children.HasFailed();
    }
    // Needs the sums of all faces, and so comes after the last face pass.
    Vertices(P.Corners());
    m_pSums = nullptr;
    // Released first so that a failure of the last write counts too.
    sums.Release();
    // A work table whose file failed may have handed back wrong items: the store is not to be used.
    return !(tablesFailed || sums.HasFailed());
}

// One pass over the faces from `from` up to `to`, adding the shares of centres, edge points and
// corners. `mine` decides which items this pass may write; a face with an item it may not write
// goes into `others`, if given. Corners are asked about by their index below and the other points
// by their index on this level, so a `mine` that tells items apart needs a whole level, where
// corners have the same index on both.
template <class Face, class Mine>
void CatmullClarkPositions::Faces(const General::Store<Face> &parents, General::FileArray<unsigned int> *children,
                                  unsigned from, unsigned to, Mine mine, std::vector<unsigned> *others,
                                  bool report)
{
    const ChildLayout::Shape s{Face::kCorners};
    const unsigned k = s.k;
    const unsigned faceCount = std::min(P.m_iFaceCount, parents.GetItemCount());
    const unsigned vertexCount = m_pSums->GetSize();
    const unsigned childCount = std::min(L.m_iFaceCount, L.m_pQuads.GetItemCount());
    const Vertex *vertices = P.m_pVertices.GetBuffer();
    const Quad *quads = L.m_pQuads.GetBuffer();
    General::FileArray<VertexSums> &sums = *m_pSums;
    // When there is no single buffer, each entry is fetched with Get and stored back with Set.
    VertexSums *whole = sums.GetWholeBuffer();
    auto childOf = [&](unsigned f, unsigned c) {
        const unsigned child = children ? children->Get(f * k + c) : f * k + c;
        return child < childCount ? child : kNone;
    };
    auto corner = [&](unsigned child, unsigned at) {
        const unsigned v = CornerVertex(quads[child], at);
        return v < m_iCC ? v : kNone;
    };
    // The point on edge E_e of face f, from the children at either end of the edge.
    auto edgePoint = [&](unsigned f, unsigned e) {
        // The children at both ends of the edge hold its point, so either will do; on a partial
        // level one may be absent.
        const unsigned first = childOf(f, s.ChildAt(e));
        if (first != kNone)
            return corner(first, s.EdgeCorner(e));
        const unsigned second = childOf(f, s.ChildAt(s.Next(e)));
        return second != kNone ? corner(second, s.PrevEdgeCorner(s.Next(e))) : kNone;
    };

    // An item that this pass does not write makes the face one that another pass visits again.
    bool other = false;
    auto write = [&](unsigned item) {
        if (mine(item))
            return true;
        other = true;
        return false;
    };
    for (unsigned f = from; f < std::min(to, faceCount); ++f) {
        const Face &parent = parents[f];
        other = false;
        unsigned p[4];
        Vector V[4], centre(0, 0, 0);
        bool open[4] = {};
        bool usable = true;
        for (unsigned c = 0; c < k; ++c) {
            p[c] = CornerVertex(parent, c);
            usable = usable && p[c] < vertexCount;
            if (usable) {
                V[c] = vertices[p[c]].m_vPosition;
                centre += V[c];
            }
        }
        if (!usable) {
            // Reported by a pass on the calling thread.
            if (others)
                others->push_back(f);
            else if (report)
                TV_CHECK(usable);
            continue;
        }
        centre *= 1.0f / float(k);

        // The children of a face share its centre, so the first one present gives the index and
        // the loop ends.
        for (unsigned c = 0; c < k; ++c) {
            const unsigned child = childOf(f, s.ChildAt(c));
            if (child == kNone)
                continue;
            if (const unsigned fp = corner(child, s.CentreCorner(c)); fp != kNone && write(fp))
                m_pCC[fp] = centre;
            break;
        }

        for (unsigned e = 0; e < k; ++e) {
            const unsigned n = s.Next(e);
            // A neighbour is stored as face * k + slot: with k = 4, 27 is slot 3 of face 6. A
            // negative value, or a face beyond the count, makes the edge open.
            const int32_t a = parent.m_iAdjacent[s.SlotOfEdge(e)];
            const bool inner = a >= 0 && unsigned(a) / k < faceCount;
            unsigned point = edgePoint(f, e);
            // On a partial level this face may have no child at the edge while its neighbour has
            // one. The point still needs this face's share, or its weights would not add up to 1.
            if (point == kNone && inner && children) {
                const unsigned h = unsigned(a) / k, he = s.EdgeOfSlot(unsigned(a) % k);
                point = edgePoint(h, he);
            }
            if (point != kNone && write(point)) {
                // Both faces of an inner edge add their half: each end gets 2 * 0.125 and each
                // centre 0.25, together 1. Otherwise the midpoint is assigned, not added, so a
                // second face writing it does no harm.
                if (inner && m_bSmooth)
                    m_pCC[point] += (V[e] + V[n]) * 0.125f + centre * 0.25f;
                else
                    m_pCC[point] = (V[e] + V[n]) * 0.5f;
            }
            // Edge e runs from corner e to the next, so the two edges at corner c are c and prev;
            // the corner loop below needs all the flags set.
            open[e] = !inner;
        }

        for (unsigned c = 0; c < k; ++c) {
            if (!write(p[c]))
                continue;
            VertexSums sum = whole ? whole[p[c]] : sums.Get(p[c]);
            if (sum.target >= m_iCC)
                continue;
            const unsigned prev = s.Prev(c), next = s.Next(c);
            // The second face of a vertex adds no border edges when both of its edges there
            // are open: two faces that only touch at the vertex count as one border.
            if (m_bSmooth && !(sum.faces == 1 && open[c] && open[prev])) {
                if (open[c]) {
                    sum.border += V[next];
                    ++sum.borderEdges;
                }
                if (open[prev]) {
                    sum.border += V[prev];
                    ++sum.borderEdges;
                }
            }
            // Counted after the border test, where a count of 1 therefore means the second face to
            // arrive. This makes the sums depend on face order, which FullFaces has to keep.
            ++sum.faces;
            if (whole)
                whole[p[c]] = sum;
            else
                sums.Set(p[c], sum);
            if (!m_bSmooth)
                continue;
            // Around an inner vertex each neighbour is met by two faces. A quad level thus sums
            // the centres plus each neighbour once, a triangle level each neighbour twice;
            // Vertices weights them accordingly.
            if (k == 4)
                m_pCC[sum.target] += centre + (V[prev] + V[next]) * 0.5f;
            else
                m_pCC[sum.target] += V[prev] + V[next];
        }
        if (other && others)
            others->push_back(f);
    }
}

namespace {
// The faces of the level below that one thread visits at the least.
constexpr unsigned kFacesPerPart = 1u << 15;
}  // namespace

template <class Face>
void CatmullClarkPositions::FullFaces(const General::Store<Face> &parents)
{
    const unsigned faceCount = std::min(P.m_iFaceCount, parents.GetItemCount());
    const auto all = [](unsigned) { return true; };
    // Part numbers are kept in a byte whose value 0xFF means that no part has the item, so 255
    // parts, numbered 0 to 254, are the most that fit.
    const unsigned parts = std::min(General::ParallelParts(faceCount, kFacesPerPart), 255u);
    VertexSums *whole = m_pSums->GetWholeBuffer();
    // A single pass does the work when there is one part, when the sums have no buffer for threads
    // to write in place, or when memory for the owners is refused.
    std::unique_ptr<uint8_t[]> firstPart(parts > 1 && whole ? new (std::nothrow) uint8_t[m_iCC] : nullptr);
    if (!firstPart) {
        Faces(parents, nullptr, 0, faceCount, all, nullptr, true);
        return;
    }
    // Items are summed in face order. Faces are split into ranges of face order, and each
    // item is written in place by the first range that has a face writing it; the shares
    // of later ranges are added afterwards, range after range, in face order: the same sums.
    std::fill(firstPart.get(), firstPart.get() + m_iCC, uint8_t(0xFF));
    // This round writes no positions: its `mine` refuses every item and only notes the lowest part
    // that asked for it. The exchange loop keeps the minimum whichever thread comes first.
    General::ParallelRanges(faceCount, parts, [&](unsigned a, unsigned b, unsigned part) {
        Faces(parents, nullptr, a, b, [&](unsigned item) {
            if (item < m_iCC) {
                std::atomic_ref<uint8_t> first(firstPart[item]);
                uint8_t now = first.load(std::memory_order_relaxed);
                while (now > part && !first.compare_exchange_weak(now, uint8_t(part), std::memory_order_relaxed)) {
                }
            }
            return false;
        }, nullptr, false);
    });
    // An item outside the store has no owner. Each part may take it as its own, because Faces
    // skips it anyway, and its face is then not listed for a second visit.
    auto owner = [&](unsigned item) { return item < m_iCC ? unsigned(firstPart[item]) : kNone; };
    std::vector<std::vector<unsigned>> later(parts);
    std::atomic<bool> refused{false};
    General::ParallelRanges(faceCount, parts, [&](unsigned a, unsigned b, unsigned part) {
        try {
            // Part 0 needs no list: whatever its faces touch has 0 as the lowest part, so it
            // leaves nothing over.
            Faces(parents, nullptr, a, b, [&](unsigned item) { return owner(item) == part || owner(item) == kNone; },
                  part ? &later[part] : nullptr, part == 0);
        } catch (const std::bad_alloc &) {
            refused = true;
        }
    });
    // Some shares are already in, so the positions and the sums are both reset before the single
    // pass; otherwise those shares would count twice.
    if (refused) {
        // The faces left over could not be listed: all again, in one pass.
        L.m_aCCPositions.Fill(Vector(0, 0, 0));
        for (unsigned p = 0; p < m_pSums->GetSize(); ++p)
            whole[p] = VertexSums{Vector(0, 0, 0), 0, 0, p};
        Faces(parents, nullptr, 0, faceCount, all, nullptr, true);
        return;
    }
    // The test is the reverse of the one in the parallel round, so each share is added once. A
    // vertex between parts 0 and 1 belongs to 0: the faces of part 1 left it out there and add to
    // it here.
    for (unsigned part = 1; part < parts; ++part)
        for (const unsigned f : later[part])
            Faces(parents, nullptr, f, f + 1, [&](unsigned item) { return owner(item) != part; }, nullptr, true);
}

void CatmullClarkPositions::Polygons()
{
    const General::Store<GenericFace> &polygons = P.m_aGenericFaces;
    PolygonNeighbours neighbours(P);
    if (!neighbours.IsUsable())
        return;
    const unsigned vertexCount = std::min(P.m_iVertexCount, P.m_pVertices.GetItemCount());
    const unsigned childCount = std::min(L.m_iFaceCount, L.m_pQuads.GetItemCount());
    const Vertex *vertices = P.m_pVertices.GetBuffer();
    // The base's vertices keep their indices and their places.
    for (unsigned v = 0; v < std::min(vertexCount, m_iCC); ++v)
        m_pCC[v] = vertices[v].m_vPosition;
    for (unsigned i = 0; i < polygons.GetItemCount(); ++i) {
        const GenericFace &polygon = polygons[i];
        // A polygon has one child quad per corner, in a row from b: five corners with b = 10 use
        // quads 10 to 14.
        const unsigned n = polygon.m_aVertices.GetItemCount(), b = neighbours.FirstChild(i);
        if (!n || b + n > childCount)
            continue;
        Vector centre(0, 0, 0);
        bool usable = true;
        for (unsigned c = 0; c < n; ++c) {
            const unsigned v = polygon.m_aVertices[c];
            usable = usable && v < vertexCount;
            if (usable)
                centre += vertices[v].m_vPosition;
        }
        if (!TV_CHECK(usable))
            continue;
        centre *= 1.0f / float(n);
        // Corner 2 of a child is the polygon's centre, and corner 1 the midpoint of the edge to
        // the next corner. For the last child that edge leads back to corner 0.
        if (const unsigned fp = CornerVertex(L.m_pQuads[b], 2); fp < m_iCC)
            m_pCC[fp] = centre;
        for (unsigned c = 0; c < n; ++c) {
            const unsigned next = c + 1 == n ? 0 : c + 1;
            const unsigned point = CornerVertex(L.m_pQuads[b + c], 1);
            if (point < m_iCC)
                m_pCC[point] = (vertices[polygon.m_aVertices[c]].m_vPosition +
                                vertices[polygon.m_aVertices[next]].m_vPosition) *
                               0.5f;
        }
    }
}

bool CatmullClarkPositions::SmoothPolygonSplit()
{
    // The linear positions are copied out because the store is about to be zeroed and reused for
    // the sums.
    General::FileArray<Vector> linear(m_iCC);
    General::FileArray<unsigned int> faces(m_iCC);
    for (unsigned v = 0; v < m_iCC; ++v)
        linear.Set(v, m_pCC[v]);
    faces.Fill(0);
    L.m_aCCPositions.Fill(Vector(0, 0, 0));
    const unsigned childCount = std::min(L.m_iFaceCount, L.m_pQuads.GetItemCount());
    for (unsigned f = 0; f < childCount; ++f) {
        unsigned q[4];
        for (unsigned j = 0; j < 4; ++j)
            q[j] = CornerVertex(L.m_pQuads[f], j);
        // Each quad gives a corner the mean of its two neighbours there. A quad with an index
        // outside the store adds neither share nor count, so the later division still fits the
        // sum.
        for (unsigned j = 0; j < 4; ++j) {
            const unsigned v = q[j], before = q[(j + 3) & 3], after = q[(j + 1) & 3];
            if (v >= m_iCC || before >= m_iCC || after >= m_iCC)
                continue;
            m_pCC[v] += (linear.Get(before) + linear.Get(after)) * 0.5f;
            faces.Set(v, faces.Get(v) + 1);
        }
    }
    for (unsigned v = 0; v < m_iCC; ++v) {
        const unsigned n = faces.Get(v);
        // A vertex in one or two quads keeps its linear place, as does the midpoint of an open
        // edge, which touches two. The test also keeps a count of 0 from being divided by.
        m_pCC[v] = n > 2 ? m_pCC[v] * (1.0f / float(n)) : linear.Get(v);
    }
    linear.Release();
    faces.Release();
    return !(linear.HasFailed() || faces.HasFailed());
}

// Reads each target's entry as the sum left by Faces and overwrites it with the final position, so
// it can run only once per computation.
void CatmullClarkPositions::Vertices(unsigned sides)
{
    General::FileArray<VertexSums> &sums = *m_pSums;
    const Vertex *vertices = P.m_pVertices.GetBuffer();
    const float s = float(sides);
    // Weight of each border edge (vertex and far end) in the border sum.
    const float c = sides == 4 ? 0.5f : 0.25f;
    const VertexSums *whole = sums.GetWholeBuffer();
    for (unsigned p = 0; p < sums.GetSize(); ++p) {
        const VertexSums sum = whole ? whole[p] : sums.Get(p);
        if (sum.target >= m_iCC)
            continue;
        const Vector position = vertices[p].m_vPosition;
        Vector &cc = m_pCC[sum.target];
        // Without smoothing, or for a vertex in no face, the place below is kept; the second case
        // also avoids dividing by 0.
        if (!m_bSmooth || sum.faces == 0) {
            cc = position;
        } else if (sum.borderEdges) {
            // With two faces and two border edges the weights add up to 1: on quads 3/4 for the
            // vertex and 1/8 for each far end, on triangles 5/6 and 1/12. A border vertex with any
            // other number of faces stays put.
            cc = sum.faces == 2 ? position * ((2.0f + c * float(sum.borderEdges)) / s) + sum.border * (c / s) : position;
        } else if (sides == 4) {
            const float n = float(sum.faces);
            // The sum holds n centres and n neighbours, so dividing by n * n gives each group 1/n,
            // beside (n - 2)/n for the vertex. With n = 4 the vertex weighs 1/2 and each of the
            // eight points 1/16.
            cc = position * ((n - 2.0f) / n) + cc * (1.0f / (n * n));
        } else {
            const float n = float(sum.faces);
            // Each neighbour is in the sum twice, so the sum over n weighs 2 against 16 for the
            // vertex, hence the 18. With six faces the result is v itself; otherwise the vertex
            // goes 4/n of the way to v, half of it with n = 8.
            const Vector v = (cc * (1.0f / n) + position * 16.0f) * (1.0f / 18.0f);
            cc = sum.faces == 6 ? v : position + (v - position) * (4.0f / n);
        }
    }
}
