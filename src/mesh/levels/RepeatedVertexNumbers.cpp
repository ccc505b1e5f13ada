#include "mesh/levels/RepeatedVertexNumbers.h"

#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Where a local vertex of the level lies: its Catmull-Clark position where the level keeps
// one (the point the level below makes of it, sculpt aside), else its own position.
General::Vector Where(const SubdivLevel &level, unsigned local)
{
    if (level.m_pPrev && local < level.m_aCCPositions.GetItemCount())
        return level.m_aCCPositions[local];
    return local < level.m_pVertices.GetItemCount() ? level.m_pVertices[local].m_vPosition
                                                     : General::Vector(0, 0, 0);
}

// The position of the level's vertex numbered `global`; false when the level does not hold it.
bool PositionOf(const SubdivLevel &level, unsigned global, General::Vector &position)
{
    unsigned local = global;
    if (level.m_aVertexMap.HasItems()) {
        const auto found = std::find_if(level.m_aVertexMap.begin(), level.m_aVertexMap.end(),
                                        [&](const General::IntPair &pair) { return unsigned(pair.second) == global; });
        if (found == level.m_aVertexMap.end())
            return false;
        local = unsigned(found->first);
    }
    if (local >= std::min(level.m_iVertexCount, level.m_pVertices.GetItemCount()))
        return false;
    position = level.m_pVertices[local].m_vPosition;
    return true;
}

}  // namespace

unsigned MendRepeatedVertexNumbers(SubdivLevel &level)
{
    General::Map &map = level.m_aVertexMap;
    std::vector<General::IntPair> pairs(map.begin(), map.end());
    std::sort(pairs.begin(), pairs.end(), [](const General::IntPair &a, const General::IntPair &b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    const auto sameNumber = [](const General::IntPair &a, const General::IntPair &b) { return a.second == b.second; };
    if (std::adjacent_find(pairs.begin(), pairs.end(), sameNumber) == pairs.end())
        return 0;

    // Numbers in use: the level's own and those its swap files keep records under.
    std::vector<int> used;
    used.reserve(pairs.size());
    for (const General::IntPair &pair : pairs)
        used.push_back(pair.second);
    if (!level.m_sSwapBase.isEmpty()) {
        General::Map index(0, "repeated vertex numbers index");
        if (LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(level.m_sSwapBase, LevelSwapFiles::kVertexIndex),
                                      std::numeric_limits<unsigned>::max(), index))
            for (const General::IntPair &pair : index)
                used.push_back(pair.first);
    }
    std::sort(used.begin(), used.end());

    const SubdivLevel *below = level.m_pPrev;
    const unsigned belowCount =
        below ? std::max(below->m_iTotalVertexCount, below->m_iVertexCount) : 0;
    std::vector<int> renumbered(pairs.size(), -1);  // by local vertex
    int next = int(belowCount);
    unsigned moved = 0;
    for (size_t run = 0; run < pairs.size();) {
        size_t end = run + 1;
        while (end < pairs.size() && pairs[end].second == pairs[run].second)
            ++end;
        if (end - run > 1) {
            size_t keeper = run;
            General::Vector there;
            if (below && PositionOf(*below, unsigned(pairs[run].second), there)) {
                float nearest = std::numeric_limits<float>::max();
                for (size_t i = run; i < end; ++i)
                    if (const float d = (Where(level, unsigned(pairs[i].first)) - there).Length(); d < nearest)
                        nearest = d, keeper = i;
            }
            for (size_t i = run; i < end; ++i) {
                if (i == keeper)
                    continue;
                while (std::binary_search(used.begin(), used.end(), next))
                    ++next;
                if (unsigned(pairs[i].first) < renumbered.size())
                    renumbered[unsigned(pairs[i].first)] = next++;
                ++moved;
            }
        }
        run = end;
    }
    for (General::IntPair &pair : map)
        if (unsigned(pair.first) < renumbered.size() && renumbered[unsigned(pair.first)] >= 0)
            pair.second = renumbered[unsigned(pair.first)];
    map.MarkUnsorted();
    // Faces read back from the swap files are checked against the bound: it takes in the new numbers.
    const unsigned bound = level.m_iGlobalVertexBound ? level.m_iGlobalVertexBound : level.m_iTotalVertexCount;
    if (unsigned(next) > bound)
        level.m_iGlobalVertexBound = unsigned(next);
    return moved;
}
