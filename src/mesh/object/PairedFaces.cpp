#include "mesh/object/PairedFaces.h"
#include "mesh/core/Mesh.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

using Corners = std::array<unsigned, 4>;  // a triangle's fourth is UINT_MAX

// The corners turned to start at the smallest: a face read from any corner on gives one key.
Corners Turned(Corners corners, unsigned count)
{
    const auto first = std::min_element(corners.begin(), corners.begin() + count);
    std::rotate(corners.begin(), first, corners.begin() + count);
    return corners;
}

}  // namespace

FaceDifference CompareFaces(const Mesh &level, const Mesh &file, const std::vector<int> &levelVertexOf)
{
    FaceDifference result;
    std::vector<Corners> faces;
    level.WithFaces([&](const auto &records) {
        const unsigned count = std::min(level.m_iFaceCount, records.GetItemCount());
        // A mesh none of whose faces is marked worked (one read and not yet prepared) works them all.
        bool marked = false;
        for (unsigned f = 0; f < count && !marked; ++f)
            marked = LevelBits::IsActive(records[f]);
        for (unsigned f = 0; f < count; ++f) {
            if (marked && !LevelBits::IsActive(records[f]))
                continue;
            Corners corners{UINT_MAX, UINT_MAX, UINT_MAX, UINT_MAX};
            for (unsigned c = 0; c < records[f].kCorners; ++c)
                corners[c] = LevelBits::CornerVertex(records[f], c);
            faces.push_back(Turned(corners, records[f].kCorners));
        }
    });
    std::sort(faces.begin(), faces.end());
    result.levelFaces = unsigned(faces.size());
    std::vector<bool> met(faces.size(), false);
    file.WithFaces([&](const auto &records) {
        const unsigned count = std::min(file.m_iFaceCount, records.GetItemCount());
        result.fileFaces = count;
        for (unsigned f = 0; f < count && !result.differs; ++f) {
            Corners corners{UINT_MAX, UINT_MAX, UINT_MAX, UINT_MAX};
            bool paired = true;
            for (unsigned c = 0; c < records[f].kCorners; ++c) {
                const unsigned vertex = LevelBits::CornerVertex(records[f], c);
                paired = paired && vertex < levelVertexOf.size() && levelVertexOf[vertex] >= 0;
                corners[c] = paired ? unsigned(levelVertexOf[vertex]) : UINT_MAX;
            }
            const Corners key = Turned(corners, records[f].kCorners);
            const auto found = std::lower_bound(faces.begin(), faces.end(), key);
            const size_t at = size_t(found - faces.begin());
            if (!paired || found == faces.end() || *found != key || met[at]) {
                result.differs = true;
                result.fileFace = int(f);
            } else {
                met[at] = true;
            }
        }
    });
    result.differs = result.differs || result.fileFaces != result.levelFaces;
    return result;
}
