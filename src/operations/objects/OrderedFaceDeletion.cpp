/*
 * Removes faces from a level and brings them back by permuting its face records. Delete and
 * Restore each build a table of new places, rewrite the links of the faces that stay, let Move
 * carry out the permutation and then set the face count. Deleted faces stay in the record store
 * past that count, so nothing may overwrite or reorder them before the restore.
 */
#include "operations/objects/OrderedFaceDeletion.h"

#include "mesh/core/MeshRecords.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>
#include <type_traits>

namespace Operations {

namespace {

using FaceChange = FaceChangeOperation::FaceChange;

constexpr uint32_t kKept = LevelBits::kAbsentNeighbour;

// Sorted and without duplicates: the callers take the number of faces moved from this list, so a
// face recorded twice must count once.
std::vector<unsigned> Faces(const std::vector<FaceChange> &changes, bool wanted)
{
    std::vector<unsigned> faces;
    for (const FaceChange &change : changes)
        if ((change.wanted != 0) == wanted)
            faces.push_back(change.face);
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

// Puts face i at `to[i]` for the first to.size() faces; gives the number each place had.
template <class Records>
std::vector<unsigned> Move(Records &records, const std::vector<unsigned> &to)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    // The copy is needed because a place written to may hold a face not yet moved.
    std::vector<Face> copy(to.size());
    for (unsigned i = 0; i < to.size(); ++i)
        copy[to[i]] = records[i];
    std::vector<unsigned> at(to.size());
    for (unsigned i = 0; i < to.size(); ++i) {
        records[i] = copy[i];
        at[to[i]] = i;
    }
    return at;
}

template <class Records>
std::vector<unsigned> Delete(SubdivLevel &level, Records &records, std::vector<FaceChange> &changes)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr unsigned K = Face::kCorners;
    const unsigned count = level.m_iFaceCount;
    std::vector<unsigned> gone = Faces(changes, false);
    // Indices the level does not hold are cut off the sorted end; their records keep byte 0.
    gone.erase(std::lower_bound(gone.begin(), gone.end(), count), gone.end());
    if (gone.empty())
        return {};
    std::vector<bool> deleted(count);
    for (unsigned f : gone)
        deleted[f] = true;
    std::vector<unsigned> to(count);
    unsigned left = 0, parked = count - unsigned(gone.size());
    // With 5 faces and 1 and 3 deleted, left runs from 0 and parked from 3, so the new places are
    // 0, 3, 1, 4, 2 and the returned table is 0, 2, 4, 1, 3.
    for (unsigned f = 0; f < count; ++f)
        to[f] = deleted[f] ? parked++ : left++;
    for (unsigned f = 0; f < count; ++f) {
        for (unsigned s = 0; s < K; ++s) {
            const int32_t w = records[f].m_iAdjacent[s];
            if (w < 0 || unsigned(w) / K >= count)
                continue;
            // With 3 sides, a link to edge 1 of face 4 is 4 × 3 + 1 = 13; in the example above
            // face 4 moves to 2, so the link becomes 7.
            const unsigned n = unsigned(w) / K, edge = unsigned(w) % K;
            if (deleted[f])
                records[f].m_iAdjacent[s] = int32_t(kKept + n * K + edge);
            else
                records[f].m_iAdjacent[s] = deleted[n] ? -1 : int32_t(to[n] * K + edge);
        }
        if (deleted[f] && !LevelBits::IsVisible(records[f]) && level.m_iHiddenFaces)
            --level.m_iHiddenFaces;
    }
    std::vector<unsigned> at = Move(records, to);
    level.m_iFaceCount = left;
    for (FaceChange &change : changes)
        if (!change.wanted && change.face < count)
            change.wanted = 1;
    return at;
}

template <class Records>
std::vector<unsigned> Restore(SubdivLevel &level, Records &records, std::vector<FaceChange> &changes)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr unsigned K = Face::kCorners;
    const unsigned count = level.m_iFaceCount;
    const std::vector<unsigned> back = Faces(changes, true);
    const unsigned whole = count + unsigned(back.size());
    // The parked faces must still be in the store, and the highest index must lie below the joined
    // count, or marking it as returning would write past the end.
    if (back.empty() || whole > records.GetItemCount() || back.back() >= whole)
        return {};
    std::vector<bool> returning(whole);
    for (unsigned f : back)
        returning[f] = true;
    // The faces left fill the places the parked ones do not take back, in their order.
    std::vector<unsigned> to(whole);
    unsigned place = 0;
    // The reverse of the delete: with 3 faces left and 1 and 3 returning, the three go to 0, 2 and
    // 4.
    for (unsigned f = 0; f < count; ++f) {
        while (returning[place])
            ++place;
        to[f] = place++;
    }
    for (unsigned r = 0; r < back.size(); ++r)
        to[count + r] = back[r];
    for (unsigned f = 0; f < count; ++f)
        for (unsigned s = 0; s < K; ++s)
            if (const int32_t w = records[f].m_iAdjacent[s]; w >= 0 && unsigned(w) / K < count)
                records[f].m_iAdjacent[s] = int32_t(to[unsigned(w) / K] * K + unsigned(w) % K);
    std::vector<unsigned> at = Move(records, to);
    level.m_iFaceCount = whole;
    // Parked faces are joined only after Move, when the indices they kept are true again. Where
    // two neighbours both come back, the first joins both edges and the second finds its edge
    // already joined.
    for (unsigned f : back) {
        Face &face = records[f];
        face.m_iOctree = OctreeLink::kUnlinked;
        for (unsigned s = 0; s < K; ++s) {
            const int32_t w = face.m_iAdjacent[s];
            if (w >= 0 || w == -1)
                continue;
            const uint32_t kept = uint32_t(w) - kKept;
            const unsigned n = kept / K, edge = kept % K;
            if (n >= whole)
                continue;
            face.m_iAdjacent[s] = int32_t(kept);
            records[n].m_iAdjacent[edge] = int32_t(f * K + s);
        }
        if (!LevelBits::IsVisible(face))
            ++level.m_iHiddenFaces;
    }
    for (FaceChange &change : changes)
        change.wanted = 0;
    return at;
}

}  // namespace

std::vector<unsigned> DeleteKeepingOrder(SubdivLevel &level, std::vector<FaceChange> &changes)
{
    std::vector<unsigned> at;
    level.WithFaces([&](auto &records) {
        // Delete walks the records up to the face count, so a level with fewer records than that
        // is left unchanged.
        if (level.m_iFaceCount <= records.GetItemCount())
            at = Delete(level, records, changes);
    });
    return at;
}

std::vector<unsigned> RestoreKeepingOrder(SubdivLevel &level, std::vector<FaceChange> &changes)
{
    std::vector<unsigned> at;
    level.WithFaces([&](auto &records) { at = Restore(level, records, changes); });
    return at;
}

}  // namespace Operations
