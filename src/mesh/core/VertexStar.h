#pragma once
// The walk around one vertex over the faces that hold it, on the face store of the mesh's
// type: inline, so that a caller that walks the stars of many vertices (a brush's guard
// gathering the faces of every vertex a dab moved) pays no call per face.

#include "foundation/Diagnostics.h"
#include "mesh/core/MeshRecords.h"

#include <cstdint>
#include <type_traits>

namespace VertexStar {

// Visits the faces around `vertex` from `face` (one of them) in order: forward across the
// edge each face leaves the vertex by, and, at an open edge, back from `face` the other way,
// so that `face` is visited a second time. visit(neighbour, face) gets the vertex across the
// edge walked and the face. Returns the visits; `open` tells whether an open edge was met.
// `faceCount` is at most the store's count.
template <class Faces, class Visit>
unsigned Walk(const Faces &faces, unsigned faceCount, unsigned vertex, unsigned face, bool &open, Visit &&visit)
{
    using Face = std::remove_cv_t<std::remove_reference_t<decltype(faces.GetBuffer()[0])>>;
    constexpr unsigned n = Face::kCorners;
    using MeshFlags::kIndexMask;
    open = false;
    if (!TV_CHECK(face < faceCount))
        return 0;
    const Face *records = faces.GetBuffer();
    auto cornerOf = [&](unsigned f) {
        unsigned i = 0;
        while (i < n && (records[f].m_iIndices[i] & kIndexMask) != vertex)
            ++i;
        return i;
    };
    const unsigned start = face, startCorner = cornerOf(face);
    if (startCorner == n) {
        AssertFailed(__FILE__, __LINE__, n == 3 ? "!(i == 3)" : "!(i == 4)", nullptr);
        return 0;
    }
    bool forward = true;
    unsigned f = start, i = startCorner, count = 0;
    // A consistent star visits each (face, corner) pair at most once per direction;
    // the bound only stops a walk around damaged adjacency.
    const uint64_t limit = uint64_t(faceCount) * n * 2 + 2;
    for (uint64_t step = 0; step < limit; ++step) {
        const Face &record = records[f];
        if (!TV_CHECK((record.m_iIndices[i] & kIndexMask) == vertex))
            return count;
        unsigned slot;
        if (forward) {
            visit(record.m_iIndices[(i + 1) % n] & kIndexMask, f);
            slot = Face::SlotFrom(i);
        } else {
            visit(record.m_iIndices[(i + n - 1) % n] & kIndexMask, f);
            slot = Face::SlotFrom((i + n - 1) % n);
        }
        ++count;
        const int32_t entry = record.m_iAdjacent[slot];
        if (entry < 0) {
            open = true;
            if (!forward)
                return count;
            forward = false;
            f = start;
            i = startCorner;
            continue;
        }
        const unsigned g = unsigned(entry) / n, s = unsigned(entry) % n;
        if (!TV_CHECK(g < faceCount))
            return count;
        if (forward && g == start)
            return count;
        // The neighbour runs the shared edge the other way round.
        const unsigned edgeStart = Face::SlotStart(s);
        i = forward ? (edgeStart + 1) % n : edgeStart;
        f = g;
    }
    return count;
}

}  // namespace VertexStar
