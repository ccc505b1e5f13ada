// The Catmull-Clark store of a level: the positions its vertices take from the level
// below, to which a relative level adds its own detail.
#include "mesh/subdivision/CatmullClarkPositions.h"
#include "foundation/ShellServices.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/levels/SubdivLevel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// A level with no level below holds its positions as they are, whatever its flag says.
bool IsAbsolute(const SubdivLevel &level) { return level.m_bAbsolute || !level.m_pPrev; }

// Makes the parents of the level's faces present on the level below, carries the level's
// own changes down when asked, computes the store, and takes out again the parents that
// had to be brought back.
bool ComputePositions(SubdivLevel &level, bool adjust, bool smooth)
{
    if (!level.m_pPrev || !level.m_iFaceCount)
        return true;
    SubdivLevel &prev = *level.m_pPrev;
    if (!IsAbsolute(prev))
        AssertFailed(__FILE__, __LINE__, "m_pPrev->m_bAbsolute", nullptr);
    General::Store<unsigned int> restored("subdiv updateccpositions nf2");
    if (!(level.m_bFull && prev.m_bFull) && prev.m_iFaceCount && !prev.m_aGenericFaces.HasItems()) {
        General::Store<unsigned int> all("subdiv updateccpositions nf");
        bool ok = all.SetItemCount(level.m_iFaceCount, false);
        for (unsigned f = 0; ok && f < level.m_iFaceCount; ++f)
            all[f] = f;
        if (!ok || !prev.RemapFaces(all, restored, true, !adjust)) {
            Log("Cannot calculate CC data!\n");
            return false;
        }
    }
    if (MeshSwitches::s_bVerbose)
        Log(" Calculating CC positions on level %d\n", level.GetLevelIndex());
    if (adjust) {
        level.PropagateToLowerLevel();
        if (prev.m_iPropagatedCount && prev.m_pPrev && !prev.UpdateCC(true))
            return false;
    }
    CatmullClarkPositions positions(level, smooth);
    const bool computed = positions.Compute();
    if (!computed && positions.CornersUnheld()) {
        const QString text = QCoreApplication::translate("SubdivLevel",
                                                         "Nothing changed on %1: faces of its level %2 name vertices "
                                                         "the level does not hold, so level %3 cannot take its "
                                                         "positions from it.")
                                 .arg(level.GetObjectName())
                                 .arg(prev.GetLevelIndex())
                                 .arg(level.GetLevelIndex());
        Log("%s\n", text.toUtf8().constData());
        General::Shell().SetStatusMessage(text, 2);
        level.m_bCornersUnheld = true;
    } else if (!computed) {
        Log(" Cannot calculate CC positions on level %d: a work table failed\n", level.GetLevelIndex());
        return false;
    }

    if (restored.HasItems()) {
        prev.MapFaceListToLocal(restored);
        restored.Remove(0xFFFFFFFFu);
        // The positions are right, but the level below would keep faces shown that belong
        // hidden: the caller must know.
        if (restored.HasItems() && !prev.Unmap(restored, true)) {
            Log(" Cannot take the faces used for the positions out of level %d again\n", prev.GetLevelIndex());
            return false;
        }
    }
    return computed;
}

// Moves an absolute level with the change of the level below since its store was computed:
// each vertex by how far its Catmull-Clark position moved. A vertex whose position did not
// move keeps its bits (taking the store off and adding it back rounds), so that following
// a level below that an undo gave back changes nothing. False when the store could not be
// computed or copied.
bool FollowLevelBelow(SubdivLevel &level)
{
    const unsigned before = std::min({level.m_iVertexCount, level.m_pVertices.GetItemCount(),
                                      level.m_aCCPositions.GetItemCount()});
    General::Store<General::Vector> store("subdiv follow ccpositions"), positions("subdiv follow positions");
    if (!store.SetItemCount(before, false) || !positions.SetItemCount(before, false))
        return false;
    for (unsigned v = 0; v < before; ++v) {
        store[v] = level.m_aCCPositions[v];
        positions[v] = level.m_pVertices[v].m_vPosition;
    }
    level.MakeRelative();
    const bool ok = level.UpdateCC(false);
    level.MakeAbsolute();
    const unsigned after = std::min({before, level.m_iVertexCount, level.m_pVertices.GetItemCount(),
                                     level.m_aCCPositions.GetItemCount()});
    for (unsigned v = 0; v < after; ++v)
        if (std::memcmp(&store[v], &level.m_aCCPositions[v], sizeof store[v]) == 0)
            level.m_pVertices[v].m_vPosition = positions[v];
    return ok;
}

}  // namespace

bool SubdivLevel::UpdateCC(bool adjust)
{
    if (!m_pPrev)
        return true;
    if (!IsAbsolute(*m_pPrev))
        AssertFailed(__FILE__, __LINE__, "m_pPrev->m_bAbsolute", nullptr);
    // The level below changed in more than one stroke since it was last in step: bring this
    // level's own positions up to date before its changes are carried down.
    if (!m_bFull && adjust && m_pPrev->m_iPropagationStamp + 1 < m_pPrev->m_iStamp && !FollowLevelBelow(*this))
        return false;
    if (MeshSwitches::s_bSmoothPositions)
        return UpdateCCPositions(adjust);
    if (m_bAbsolute != adjust)
        AssertFailed(__FILE__, __LINE__, "m_bAbsolute == bAdjust", nullptr);
    return ComputePositions(*this, adjust, false);
}

bool SubdivLevel::UpdateCCPositions(bool adjust)
{
    TV_ASSERT(m_eType == typeQuadric);
    return ComputePositions(*this, adjust, true);
}
