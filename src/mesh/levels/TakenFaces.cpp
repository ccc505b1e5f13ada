#include "mesh/levels/TakenFaces.h"

#include "mesh/levels/LevelParents.h"
#include "mesh/levels/ParkedFaces.h"
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The numbers of the base that a delete took: those neither held nor waiting in its files.
unsigned TakenOnBase(const SubdivLevel &base)
{
    if (base.m_bFull || base.m_iTotalFaceCount <= base.m_iFaceCount)
        return 0;
    // A base in its own order with faces held follows them with its total.
    if (!base.m_aFaceMap.HasItems() && base.m_iFaceCount)
        return 0;
    // Parked over files that held no removed face, the files hold the parked faces alone: no
    // need to read them at each count. Files that cannot be read may hold any face.
    const bool parkedAlone = !base.m_cParked.IsEmpty() && !base.m_cParked.RemovedBefore();
    const std::optional<unsigned> waiting = parkedAlone ? base.m_cParked.Count() : FacesInFiles(base);
    if (!waiting)
        return 0;
    const unsigned kept = unsigned(std::min<uint64_t>(uint64_t(base.m_iFaceCount) + *waiting, base.m_iTotalFaceCount));
    return base.m_iTotalFaceCount - kept;
}

}  // namespace

unsigned TakenFaces(const SubdivLevel &level)
{
    const SubdivLevel *below = level.m_pPrev;
    if (!below)
        return TakenOnBase(level);
    // A finer level gives up faces to its files and to the drive without losing them: only
    // a delete takes numbers, and it takes whole families from the base up. A level kept in
    // base order (whole, or holding its first faces) follows its faces with its total, and
    // the children of polygons keep no numbers.
    if (level.m_bFull || (!level.m_aFaceMap.HasItems() && level.m_iFaceCount) ||
        level.m_iTotalFaceCount <= level.m_iFaceCount || below->m_aGenericFaces.HasItems())
        return 0;
    const uint64_t children = uint64_t(TakenFaces(*below)) * below->Corners();
    return unsigned(std::min<uint64_t>(children, level.m_iTotalFaceCount - level.m_iFaceCount));
}

unsigned FacesLeft(const SubdivLevel &level)
{
    const unsigned total = level.m_iTotalFaceCount ? level.m_iTotalFaceCount : level.m_iFaceCount;
    return total - std::min(TakenFaces(level), total);
}
