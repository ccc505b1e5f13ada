#include "mesh/levels/TakenFaces.h"

#include "mesh/levels/ParkedFaces.h"
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>
#include <cstdint>

unsigned TakenFaces(const SubdivLevel &level)
{
    if (level.m_bFull || !level.m_aFaceMap.HasItems() || level.m_iTotalFaceCount <= level.m_iFaceCount)
        return 0;
    // Faces parked on the drive are the level's still.
    const unsigned kept = std::min(level.m_iFaceCount + level.m_cParked.Count(), level.m_iTotalFaceCount);
    const unsigned unheld = level.m_iTotalFaceCount - kept;
    const SubdivLevel *below = level.m_pPrev;
    // A base holds every face it has, unless the person removed some to its files; parking the
    // covered faces marks them removed too, and keeps the person's mark apart.
    const bool removed = level.m_cParked.IsEmpty() ? level.m_bFacesRemoved : level.m_cParked.RemovedBefore();
    if (!below)
        return removed ? 0 : unheld;
    if (below->m_aGenericFaces.HasItems())
        return 0;
    // Every face below gives the same number of children, and a delete takes whole families.
    const uint64_t children = uint64_t(TakenFaces(*below)) * below->Corners();
    return unsigned(std::min<uint64_t>(children, unheld));
}

unsigned FacesLeft(const SubdivLevel &level)
{
    const unsigned total = level.m_iTotalFaceCount ? level.m_iTotalFaceCount : level.m_iFaceCount;
    return total - std::min(TakenFaces(level), total);
}
