#include "mesh/levels/TakenFaces.h"

#include "mesh/levels/ParkedFaces.h"
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>
#include <cstdint>

unsigned TakenFaces(const SubdivLevel &level)
{
    // While the levels are on the drive, a level's covered faces wait in its files (a level
    // whose faces all went keeps no face map): what is neither held nor parked was taken,
    // unless the person had removed faces to the files too.
    if (!level.m_cParked.IsEmpty()) {
        if (level.m_cParked.RemovedBefore())
            return 0;
        return level.m_iTotalFaceCount -
               std::min(level.m_iFaceCount + level.m_cParked.Count(), level.m_iTotalFaceCount);
    }
    if (level.m_bFull || !level.m_aFaceMap.HasItems() || level.m_iTotalFaceCount <= level.m_iFaceCount)
        return 0;
    // Faces parked on the drive are the level's still.
    const unsigned kept = std::min(level.m_iFaceCount + level.m_cParked.Count(), level.m_iTotalFaceCount);
    const unsigned unheld = level.m_iTotalFaceCount - kept;
    const SubdivLevel *below = level.m_pPrev;
    if (!below)  // a base holds every face it has, unless the person removed some to its files
        return level.m_bFacesRemoved ? 0 : unheld;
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
