#include "mesh/levels/LevelParents.h"

#include "mesh/levels/SubdivLevel.h"
#include "mesh/subdivision/ChildLayout.h"
#include "mesh/subdivision/LevelFaceBits.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;

// Per local vertex of the level its global number; the identity without a vertex map.
std::vector<unsigned> VertexGlobals(const SubdivLevel &level)
{
    std::vector<unsigned> globals(level.m_iVertexCount);
    for (unsigned v = 0; v < globals.size(); ++v)
        globals[v] = level.m_aVertexMap.HasItems() ? kNone : v;
    for (const General::IntPair &pair : level.m_aVertexMap)
        if (pair.first >= 0 && unsigned(pair.first) < globals.size())
            globals[unsigned(pair.first)] = unsigned(pair.second);
    return globals;
}

}  // namespace

uint32_t FacesWithoutTheirParent(const SubdivLevel &level)
{
    const SubdivLevel *below = level.m_pPrev;
    if (level.m_bFull || !below || below->m_aGenericFaces.HasItems() || level.m_eType != Mesh::typeQuadric ||
        level.m_pQuads.GetItemCount() < level.m_iFaceCount ||
        below->WithFaces([](const auto &faces) { return faces.GetItemCount(); }) < below->m_iFaceCount)
        return 0;
    const ChildLayout::Shape shape{below->m_eType == Mesh::typeQuadric ? 4u : 3u};
    const unsigned k = shape.k;
    // Local parent of a global one on the level below; kNone when it does not hold it.
    std::vector<std::pair<unsigned, unsigned>> byGlobal;  // (global, local)
    if (!below->m_bFull)
        for (const General::IntPair &pair : below->m_aFaceMap)
            byGlobal.emplace_back(unsigned(pair.second), unsigned(pair.first));
    std::sort(byGlobal.begin(), byGlobal.end());
    const auto parentOf = [&](unsigned global) {
        if (below->m_bFull)
            return global < below->m_iFaceCount ? global : kNone;
        const auto found = std::lower_bound(byGlobal.begin(), byGlobal.end(), std::make_pair(global, 0u));
        return found != byGlobal.end() && found->first == global && found->second < below->m_iFaceCount ? found->second
                                                                                                        : kNone;
    };
    const std::vector<unsigned> ours = VertexGlobals(level), theirs = VertexGlobals(*below);
    uint32_t wrong = 0;
    for (const General::IntPair &pair : level.m_aFaceMap) {
        const unsigned f = unsigned(pair.first), global = unsigned(pair.second);
        if (f >= level.m_iFaceCount)
            continue;
        const unsigned parent = parentOf(global / k), child = global % k;
        if (parent == kNone) {
            wrong += below->m_bFull ? 1 : 0;  // a partial level below may keep it in its swap files
            continue;
        }
        unsigned corner = 0;
        while (shape.ChildAt(corner) != child)
            ++corner;
        const unsigned mine = LevelBits::CornerVertex(level.m_pQuads[f], shape.Pos(corner));
        const unsigned its = below->WithFaces([&](const auto &faces) {
            return parent < faces.GetItemCount() ? LevelBits::CornerVertex(faces[parent], corner) : kNone;
        });
        const unsigned a = mine < ours.size() ? ours[mine] : kNone, b = its < theirs.size() ? theirs[its] : kNone;
        if (a == kNone || a != b)
            ++wrong;
    }
    return wrong;
}
