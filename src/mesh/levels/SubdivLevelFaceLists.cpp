// The faces a subdivision or level change works on, and texture coordinates rebuilt from
// the level below.
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/levels/SubdivLevel.h"

using namespace LevelBits;

namespace {

// Builds the list of faces that a subdivision or level change works on, and rebuilds a level's
// texture coordinates from the level below. Neighbour entries pack a face and an edge slot as face
// * 4 + slot; entries from kAbsentNeighbour upward name, by global index, a face that is not held.
// CreateFaceList uses them to bring back faces around the selection, appending these behind the
// faces already held. RecreateUVs works down through the levels until one has coordinates, then
// fills each level from its parent faces, with missing parents restored only for the rebuild.
bool IsAbsent(int32_t entry) { return entry != -1 && uint32_t(entry) >= kAbsentNeighbour; }
unsigned AbsentGlobal(int32_t entry) { return (uint32_t(entry) - kAbsentNeighbour) / 4; }

}  // namespace

// Appends local face indices to the list. With a selection these are the selected visible faces,
// without one all visible faces; a level of generic faces lists everything and looks at neither
// mark. Listed faces end up selected, which the ring search below relies on to tell the inside
// from the outside.
void SubdivLevel::CreateFaceList(General::Store<unsigned int> &faces, bool load)
{
    if (m_aGenericFaces.HasItems()) {
        for (unsigned f = 0; f < m_iFaceCount; ++f)
            faces.Add(f);
        return;
    }
    const bool selection = m_iSelectedFaces != 0;
    WithFaces([&](auto &store) {
        const unsigned count = std::min(m_iFaceCount, store.GetItemCount());
        for (unsigned f = 0; f < count; ++f) {
            if ((selection && !IsSelected(store[f])) || !IsVisible(store[f]))
                continue;
            SetSelected(store[f], true);
            faces.Add(f);
        }
    });
    if (!load || m_eType != typeQuadric)
        return;

    // The first ring around the selection: removed neighbours come back, held ones are
    // marked to be shown again.
    const unsigned count = std::min(m_iFaceCount, m_pQuads.GetItemCount());
    // Restored faces are appended, so local indices from here up are exactly the ones the ring
    // search brought in.
    const unsigned before = count;
    General::Store<unsigned int> toLoad("subdiv createfacelist toload");
    // Reads m_iFaceCount at each call, so faces restored by the first pass count as held in the
    // second. Entry 22 means face 5, slot 2.
    auto held = [&](int32_t entry) { return entry >= 0 && unsigned(entry) / 4 < m_iFaceCount; };
    for (unsigned f = 0; f < count; ++f) {
        if (!IsSelected(m_pQuads[f]))
            continue;
        for (unsigned e = 0; e < 4; ++e) {
            const int32_t entry = m_pQuads[f].m_iAdjacent[e];
            if (IsAbsent(entry)) {
                toLoad.Add(AbsentGlobal(entry));
                continue;
            }
            if (!held(entry))
                continue;
            Quad &neighbour = m_pQuads[unsigned(entry) / 4];
            if (!IsVisible(neighbour) || IsSelected(neighbour))
                continue;
            SetMapped(neighbour, false);
            // Every slot of the neighbour but the one that leads back.
            const unsigned back = unsigned(entry) % 4;
            for (unsigned k = 0; k < 4; ++k) {
                if (k == back)
                    continue;
                const int32_t next = neighbour.m_iAdjacent[k];
                if (IsAbsent(next)) {
                    toLoad.Add(AbsentGlobal(next));
                } else if (held(next)) {
                    Quad &other = m_pQuads[unsigned(next) / 4];
                    if (IsVisible(other) && !IsSelected(other))
                        SetMapped(other, false);
                }
            }
        }
    }
    if (toLoad.HasItems()) {
        // Several selected faces can reach the same absent neighbour, so the list must be made
        // unique before restoring.
        toLoad.RemoveDuplicates();
        RestoreFaces(toLoad, false, false, nullptr, true);
        // A second pass for the neighbours that the first one brought back.
        toLoad.Clear();
        // Only now can the far sides of the restored neighbours be read. Just the faces held at
        // the start are walked, since the selection lies among them.
        for (unsigned f = 0; f < before; ++f) {
            if (!IsSelected(m_pQuads[f]))
                continue;
            for (unsigned e = 0; e < 4; ++e) {
                const int32_t entry = m_pQuads[f].m_iAdjacent[e];
                if (!held(entry) || IsSelected(m_pQuads[unsigned(entry) / 4]))
                    continue;
                const Quad &neighbour = m_pQuads[unsigned(entry) / 4];
                for (unsigned k = 0; k < 4; ++k)
                    if (k != unsigned(entry) % 4 && IsAbsent(neighbour.m_iAdjacent[k]))
                        toLoad.Add(AbsentGlobal(neighbour.m_iAdjacent[k]));
            }
        }
        if (toLoad.HasItems()) {
            toLoad.RemoveDuplicates();
            RestoreFaces(toLoad, false, false, nullptr, true);
        }
    }
    // The appended faces join the caller's list but are also kept apart with their mapped mark
    // cleared; MapFaces on the finer level sets that mark again through m_aExtraFaces.
    m_aExtraFaces.Clear();
    for (unsigned f = before; f < m_iFaceCount; ++f) {
        m_aExtraFaces.Add(f);
        faces.Add(f);
        SetMapped(m_pQuads[f], false);
    }
}

// Returns whether this level or one below it changed, not whether coordinates now exist. A full
// level that already has coordinates is left alone, even when clearFirst is set.
bool SubdivLevel::RecreateUVs(bool clearFirst)
{
    if (m_eType != typeQuadric || !m_pPrev || (m_bFull && m_iTCCount))
        return false;
    SubdivLevel &prev = *m_pPrev;
    bool changed = false;
    if (clearFirst) {
        changed = m_iTCCount != 0;
        m_pTCs.Clear();
        m_iTCCount = 0;
    }
    if (MeshSwitches::s_bVerbose)
        Log("Recreating UVs\n");
    // The recursive call stands first in the condition so that it runs even if clearing has
    // already set changed.
    if (!m_iTCCount && !prev.m_iTCCount)
        changed = prev.RecreateUVs(false) || changed;
    if (!prev.m_iTCCount)
        return changed;
    m_iTCCount = 0;
    m_pTCs.Clear();
    General::Store<unsigned int> parents("subdiv recreateuv listp");
    General::Store<unsigned int> missing("subdiv recreateuv list");

    auto clearTCs = [&](Quad &q) {
        for (int32_t &tci : q.m_iTCI)
            tci = int32_t(MeshFlags::kNoTC);
    };
    // With both levels full, local and global face numbers agree, so no map is needed. A level
    // holding no faces is brought in for the rebuild and removed again afterwards.
    if (m_bFull && prev.m_bFull) {
        // Whole levels: every face of the level below is a parent, in order.
        const bool restorePrev = prev.m_iFaceCount == 0, restoreThis = m_iFaceCount == 0;
        if (restorePrev)
            prev.RestoreFaces(missing, false, true, nullptr, true);
        if (restoreThis)
            RestoreFaces(missing, false, true, nullptr, true);
        for (unsigned f = 0; f < prev.m_iFaceCount; ++f)
            parents.Add(f);
        // The coordinate store was emptied above, so old indices in the quads would point at
        // entries that are gone.
        for (unsigned f = 0; f < m_iFaceCount; ++f)
            clearTCs(m_pQuads[f]);
        UpdateTCs(parents, 0);
        General::Store<unsigned int> all("subdiv recreateuv all");
        if (restorePrev)
            prev.RemoveFaces(all, false);
        if (restoreThis)
            RemoveFaces(all, false);
        return true;
    }

    // A partial level: the parents that the level below lacks come back for the rebuild.
    const unsigned sides = prev.Corners();
    const bool polygons = prev.m_aGenericFaces.HasItems();
    // The two maps need different orders: this level's is indexed by local face, while the one
    // below is searched by global face.
    m_aFaceMap.Sort(General::Map::kByFirst);
    prev.m_aFaceMap.Sort(General::Map::kBySecond);
    auto global = [&](unsigned f) {
        return m_bFull || f >= m_aFaceMap.GetItemCount() ? f : unsigned(m_aFaceMap[f].second);
    };
    auto parentLocal = [&](unsigned parent) {
        if (prev.m_bFull)
            return parent < prev.m_iFaceCount ? parent : 0xFFFFFFFFu;
        const General::IntPair key{0, int(parent)};
        const General::IntPair *found = prev.m_aFaceMap.Find(&key);
        return found ? unsigned(found->first) : 0xFFFFFFFFu;
    };
    for (unsigned f = 0; f < m_iFaceCount; ++f) {
        // A parent's children are numbered in a block: with four sides, global face 22 belongs to
        // parent 5. Comparing with the last entry alone therefore skips siblings that follow each
        // other.
        const unsigned parent = global(f) / sides;
        if (parentLocal(parent) == 0xFFFFFFFFu && (!missing.HasItems() || missing.GetLast() != parent))
            missing.Add(parent);
        clearTCs(m_pQuads[f]);
    }
    const unsigned prevFaces = prev.m_iFaceCount;
    const bool restored = !polygons && missing.HasItems();
    // Even a failed restore reports a change, because this level's coordinates are already
    // cleared.
    if (restored && !prev.RestoreFaces(missing, false, false, nullptr, true))
        return true;
    // Restoring adds faces to the level below, so its map is sorted again before parents are
    // looked up a second time, now to get their local indices.
    prev.m_aFaceMap.Sort(General::Map::kBySecond);
    for (unsigned f = 0; f < m_iFaceCount; ++f) {
        const unsigned local = parentLocal(global(f) / sides);
        if (!parents.HasItems() || parents.GetLast() != local)
            parents.Add(local);
    }
    UpdateTCs(parents, 0);
    // The parents brought in sit behind the original count; removing that tail leaves the level
    // below with the faces it had.
    if (restored && prev.m_iFaceCount > prevFaces) {
        General::Store<unsigned int> again("subdiv recreateuv origp");
        for (unsigned f = prevFaces; f < prev.m_iFaceCount; ++f)
            again.Add(f);
        prev.RemoveFaces(again, false);
    }
    return true;
}
