// Partial subdivision: which faces of a level are shown, and which of its faces' children
// are shown on the next finer level instead.
//
// MapFaces (on the finer level) makes the children of listed coarse faces present and
// visible, Unmap takes listed faces of a level out, logically (hidden and parked) or,
// while levels live on disk, into the swap files, and RemapFaces (on the coarse level)
// brings back the parents of listed finer faces.
#include "foundation/Progress.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/Octree.h"
#include "mesh/levels/SubdivLevel.h"

#include <algorithm>

using namespace LevelBits;

namespace {

// Moves the shown surface between a coarse level and the next finer one, face by face. MapFaces
// finds, restores or creates the children of listed coarse faces and can then call Unmap on the
// coarse level; RemapFaces goes the other way and brings parents back. Lists mostly hold local
// indices, while parent and child arithmetic works on global ones, with m_aFaceMap translating
// between them. That map is kept in one order at a time: by first for indexing with a local face,
// by second for searching a global one, so it must be sorted before each kind of use.
constexpr unsigned kDropped = 0x7FFFFFFF;

// Lists are sorted ascending so that dropped entries gather at the end, then cut.
void DropMarked(General::Store<unsigned int> &list, unsigned marked)
{
    // The comparison is signed and kDropped is the largest int, so it sorts last. For example {7,
    // kDropped, 3} with one marked becomes {3, 7}.
    std::sort(list.begin(), list.end(), [](unsigned a, unsigned b) { return int(a) < int(b); });
    list.SetItemCount(list.GetItemCount() - std::min(marked, list.GetItemCount()), true);
}

// The first child of each generic face: the sum of the corner counts before it.
bool FirstChildren(const General::Store<GenericFace> &faces, General::Store<unsigned int> &first)
{
    if (!first.SetItemCount(faces.GetItemCount(), false))
        return false;
    unsigned sum = 0;
    for (unsigned i = 0; i < faces.GetItemCount(); ++i) {
        // Faces with 4, 3 and 5 corners get first children 0, 4 and 7, since a generic face has
        // one child per corner.
        first[i] = sum;
        sum += faces[i].m_aVertices.GetItemCount();
    }
    return true;
}

}  // namespace

// Takes listed local faces out of this level. The list is sorted and, unless all is set, stripped
// of faces that are out of range, inactive or not mapped, so the caller's list changes. Having
// nothing to take out counts as success.
bool SubdivLevel::Unmap(General::Store<unsigned int> &list, bool all)
{
    if (!list.HasItems() || !m_iFaceCount)
        return true;
    m_bModified = true;
    if (!all) {
        unsigned dropped = 0;
        WithFaces([&](auto &faces) {
            // The mapped test matters to MapFaces: it clears that mark on a coarse face whose
            // children cannot take its place, and the face then drops out here and stays shown.
            for (unsigned &f : list)
                if (f >= std::min(m_iFaceCount, faces.GetItemCount()) || !IsActive(faces[f]) || !IsMapped(faces[f])) {
                    f = kDropped;
                    ++dropped;
                }
        });
        if (dropped == list.GetItemCount())
            return true;
        DropMarked(list, dropped);
    } else {
        list.Sort();
    }

    // Generic faces on this level or the one below rule out the disk path; such levels are only
    // hidden in memory.
    const bool generic = m_aGenericFaces.HasItems() || (m_pPrev && m_pPrev->m_aGenericFaces.HasItems());
    if (MeshSwitches::s_bLevelsOnDisk && !generic) {
        WithFaces([&](auto &faces) {
            for (unsigned f : list)
                if (f < faces.GetItemCount())
                    SetMapped(faces[f], false);
        });
        return RemoveFaces(list, true);
    }

    if (!ReloadVertices())
        return false;
    General::ProgressMeter &progress = General::Progress();
    if (MeshSwitches::s_bVerbose) {
        progress.Start(QStringLiteral("unmapping..."), 4, 4);
        Log("Unmapping %u faces from level %d\n", list.GetItemCount(), GetLevelIndex());
    }
    HideFaces(list);
    progress.Advance();
    // Once some but not all faces are hidden the level can no longer count as full, so it gets a
    // face map before the visible faces are rebuilt.
    if (m_bFull && list.GetItemCount() < m_iTotalFaceCount && !MakePartial()) {
        progress.End();
        return false;
    }
    progress.Advance();
    if (!RebuildVisibleFaces()) {
        progress.End();
        return false;
    }
    progress.Advance();
    WithFaces([&](auto &faces) {
        for (unsigned f : list)
            if (f < faces.GetItemCount())
                SetMapped(faces[f], false);
    });
    // Hiding left no shown face selected (the hidden ones carry the octree mark only): a
    // stale count would make the next Select All take the whole level, hidden faces too.
    m_iSelectedFaces = 0;
    progress.Advance();
    progress.End();
    return true;
}

// Called on the coarse level with local faces of the finer one; parents is overwritten with global
// faces of this level. With missingOnly it is cut down to the parents that were not held. A full
// level that holds its faces returns early in that mode and leaves parents untouched.
bool SubdivLevel::RemapFaces(General::Store<unsigned int> &list, General::Store<unsigned int> &parents, bool missingOnly,
                             bool updatePositions)
{
    if (!list.HasItems())
        return true;
    if (missingOnly && m_bFull && m_iFaceCount)
        return true;
    if (!TV_CHECK(m_pNext))
        return false;
    m_bModified = true;
    SubdivLevel &next = *m_pNext;
    const unsigned sides = Corners();
    const bool generic = m_aGenericFaces.HasItems();
    // The level may stay full only if the finer level is full and the list covers all of it, or if
    // its faces are generic.
    if (m_bFull && !(next.m_bFull && list.GetItemCount() >= next.m_iFaceCount) && !generic && !MakePartial())
        return false;

    // The parents, as global faces of this level.
    parents.SetItemCount(0, false);
    next.m_aFaceMap.Sort(General::Map::kByFirst);
    // Generic faces have no fixed number of children to divide by, so every face of the level is
    // taken as a parent, whatever the list holds.
    if (generic) {
        for (unsigned i = 0; i < m_aGenericFaces.GetItemCount(); ++i)
            if (parents.Add(i) < 0)
                return false;
    } else if (!next.m_bFull) {
        for (unsigned f : list)
            if (f < next.m_aFaceMap.GetItemCount() && parents.Add(unsigned(next.m_aFaceMap[f].second) / sides) < 0)
                return false;
        // Local order need not follow global order on a partial level, so siblings can lie apart
        // and a comparison with the last entry would not be enough.
        parents.RemoveDuplicates();
    } else {
        // On a full level local and global numbers agree. With four sides, faces 20 to 23 all give
        // parent 5, which is added once when they follow each other.
        for (unsigned f : list)
            if ((!parents.HasItems() || parents.GetLast() != f / sides) && parents.Add(f / sides) < 0)
                return false;
    }

    // Parents still held are shown again; missing ones are brought back from the swap files.
    General::Store<unsigned int> toLoad("subdiv remapfaces toload");
    // A full level shows all its held faces again, not only the parents found above.
    if (m_bFull) {
        if (m_iFaceCount && !missingOnly)
            WithFaces([&](auto &faces) {
                for (unsigned f = 0; f < std::min(m_iFaceCount, faces.GetItemCount()); ++f) {
                    SetVisible(faces[f], true);
                    SetSelected(faces[f], false);
                }
            });
    } else {
        m_aFaceMap.Sort(General::Map::kBySecond);
        unsigned dropped = 0;
        bool ok = WithFaces([&](auto &faces) {
            for (unsigned &p : parents) {
                const General::IntPair key{0, int(p)};
                const General::IntPair *found = m_aFaceMap.Find(&key);
                if (!found) {
                    if (toLoad.Add(p) < 0)
                        return false;
                    continue;
                }
                // A parent already held needs no work in this mode, so it is marked for removal
                // and the output keeps only the missing ones.
                if (missingOnly) {
                    p = kDropped;
                    ++dropped;
                } else if (unsigned(found->first) < faces.GetItemCount() && !IsVisible(faces[unsigned(found->first)])) {
                    SetSelected(faces[unsigned(found->first)], false);
                    SetVisible(faces[unsigned(found->first)], true);
                }
            }
            return true;
        });
        if (!ok)
            return false;
        if (dropped)
            DropMarked(parents, dropped);
    }
    if (MeshSwitches::s_bVerbose && parents.HasItems())
        Log("Remapping %u faces to level %d\n", parents.GetItemCount(), GetLevelIndex());

    // A full level with no faces held is restored too, although toLoad is empty in that case.
    if ((toLoad.HasItems() || (m_bFull && !m_iFaceCount)) && !RestoreFaces(toLoad, true, false, nullptr, true))
        return false;
    if (m_pPrev && missingOnly && parents.HasItems() && updatePositions) {
        MakeRelative();
        // The result is kept until MakeAbsolute has run, so a failed update does not leave the
        // vertices in relative form.
        const bool updated = UpdateCC(false);
        MakeAbsolute();
        if (!updated)
            return false;
    }
    return true;
}

// Takes a parent by global index and tells whether this level holds at least one of its children;
// with worked set, only active children count. On a partial level it leaves the face map sorted by
// second, so a caller that indexes the map by local face must sort it again.
bool SubdivLevel::HoldsChildOf(unsigned parent, unsigned sides, bool worked)
{
    const unsigned held = std::min(m_iFaceCount, m_pQuads.GetItemCount());
    if (!m_bFull)
        m_aFaceMap.Sort(General::Map::kBySecond);
    for (unsigned k = 0; k < sides; ++k) {
        // Parent 5 with four sides has the children 20 to 23. One not found in the map becomes
        // 0xFFFFFFFF, which fails the range test below.
        const unsigned child = parent * sides + k;
        unsigned local = child;
        if (!m_bFull) {
            const General::IntPair key{0, int(child)};
            const General::IntPair *found = m_aFaceMap.Find(&key);
            local = found ? unsigned(found->first) : 0xFFFFFFFFu;
        }
        if (local < held && (!worked || IsActive(m_pQuads[local])))
            return true;
    }
    return false;
}

// Called on the finer level with local faces of the coarse one. Children already held are shown,
// swapped ones restored, and with activate set the rest are made by Subdivide. With unmapLower the
// coarse faces are then taken out. The caller's list is emptied once that step has passed.
bool SubdivLevel::MapFaces(General::Store<unsigned int> &list, bool activate, bool unmapLower, bool recalculate)
{
    if (!list.HasItems())
        return true;
    m_bModified = true;
    if (!TV_CHECK(m_pPrev && m_eType == typeQuadric))
        return false;
    SubdivLevel &prev = *m_pPrev;
    const bool generic = prev.m_aGenericFaces.HasItems();
    const unsigned sides = prev.Corners();

    // How many faces the mapping will show.
    uint64_t estimate = generic ? prev.m_aGenericFaces.GetItemCount() : 0;
    if (!generic)
        prev.WithFaces([&](auto &faces) {
            // Only mapped parents count, so 100 of them among quads give an estimate of 400. A
            // full level whose total is higher must become partial first.
            for (unsigned q : list)
                if (q < faces.GetItemCount() && IsMapped(faces[q]))
                    estimate += sides;
        });

    General::ProgressMeter &progress = General::Progress();
    progress.Start(QStringLiteral("mapping..."), 6, 6);
    if (MeshSwitches::s_bVerbose)
        Log("Mapping %llu faces upto level %d\n", (unsigned long long)estimate, GetLevelIndex());
    auto fail = [&](const char *message) {
        if (message)
            Log("%s", message);
        progress.End();
        return false;
    };
    if (m_bFull && estimate < m_iTotalFaceCount && !MakePartial())
        return fail(nullptr);

    General::Store<unsigned int> toLoad("subdiv toload");
    General::Store<unsigned int> missing("subdiv prevlevel");
    General::Store<bool> toActivate("subdiv toactivate");
    General::Store<unsigned int> firstChild("subdiv mapfaces first children");
    if (generic && !FirstChildren(prev.m_aGenericFaces, firstChild))
        return fail(nullptr);

    // Where each listed parent's children are: present, swapped out, or not made yet.
    prev.m_aFaceMap.Sort(General::Map::kByFirst);
    m_aFaceMap.Sort(General::Map::kBySecond);
    const unsigned prevFaces = prev.m_iFaceCount;
    bool ok = prev.WithFaces([&](auto &parentsStore) {
        for (unsigned q : list) {
            if (q >= prevFaces || q >= parentsStore.GetItemCount())
                continue;
            auto &parent = parentsStore[q];
            const unsigned p = prev.m_bFull || q >= prev.m_aFaceMap.GetItemCount() ? q : unsigned(prev.m_aFaceMap[q].second);
            const unsigned children = generic ? (q < prev.m_aGenericFaces.GetItemCount() ? prev.m_aGenericFaces[q].m_aVertices.GetItemCount() : 0) : sides;
            for (unsigned k = 0; k < children; ++k) {
                // Generic parents start at their running corner sum: first child 7 and corner 1
                // give child 8. Otherwise it is plain arithmetic: parent 5 and corner 2 give child
                // 22 with four sides.
                const unsigned child = generic ? firstChild[q] + k : p * sides + k;
                int local = -1;
                if (m_bFull) {
                    local = child < m_iFaceCount ? int(child) : -1;
                } else {
                    const General::IntPair key{0, int(child)};
                    if (const General::IntPair *found = m_aFaceMap.Find(&key))
                        local = found->first;
                }
                const bool parentMapped = generic || IsMapped(parent);
                if (local < 0 || unsigned(local) >= std::min(m_iFaceCount, m_pQuads.GetItemCount())) {
                    // If no faces were ever removed, a child that is not held has no record, so
                    // its parent goes to Subdivide by local index. Otherwise the child goes to
                    // RestoreFaces by global index, and toActivate grows in step with missing so
                    // that entry i of both describes the same face.
                    if (!m_bFacesRemoved) {
                        if ((!toLoad.HasItems() || toLoad.GetLast() != q) && toLoad.Add(q) < 0)
                            return false;
                    } else if (missing.Add(child) < 0 || toActivate.Add(parentMapped) < 0) {
                        return false;
                    }
                    continue;
                }
                Quad &face = m_pQuads[unsigned(local)];
                if (IsActive(face) || (activate && parentMapped)) {
                    SetActive(face, true);
                    if (parentMapped) {
                        if (face.m_iOctree >= OctreeLink::kUnlinked && m_pOctree) {
                            // The old link is saved as a hint and then cleared before the insert,
                            // so the face goes in as unlinked; -1 means there is no hint.
                            const int hint = face.m_iOctree == OctreeLink::kNone ? -1 : int(face.m_iOctree + 0x40000000u);
                            face.m_iOctree = OctreeLink::kNone;
                            if (!m_pOctree->InsertFace(unsigned(local), hint))
                                return false;
                        }
                        SetVisible(face, true);
                    }
                    SetSelected(face, false);
                } else if (!generic) {
                    // The child is held but inactive and may not be activated. Clearing the
                    // parent's mark makes the later Unmap skip it, so the coarse face stays shown.
                    // The mark is read anew for each child, so the remaining siblings see an
                    // unmapped parent.
                    SetMapped(parent, false);
                }
            }
        }
        return true;
    });
    if (!ok)
        return fail(nullptr);
    firstChild.Clear();
    progress.Advance();

    // Children with records in the swap files come back; those without any are made anew.
    bool loaded = false;
    if (m_bFacesRemoved && missing.HasItems()) {
        const unsigned before = m_iFaceCount;
        if (!RestoreFaces(missing, true, false, &toActivate, true))
            return fail(nullptr);
        loaded = m_iFaceCount > before;
        // Some missing children may have had no record, so their parents are offered to Subdivide
        // as well. The list is converted to local indices, and parents this map does not know come
        // back as 0xFFFFFFFF and are skipped.
        General::Store<unsigned int> parentsLeft("subdiv mapfaces parents");
        for (unsigned child : missing) {
            const unsigned p = child / sides;
            if ((!parentsLeft.HasItems() || parentsLeft.GetLast() != p) && parentsLeft.Add(p) < 0)
                return fail(nullptr);
        }
        if (!prev.m_bFull)
            prev.MapFaceListToLocal(parentsLeft);
        for (unsigned q : parentsLeft)
            if (q != 0xFFFFFFFFu && toLoad.Add(q) < 0)
                return fail(nullptr);
    }
    missing.Clear();
    toActivate.Clear();
    toLoad.RemoveDuplicates();
    // Without making faces, a parent none of whose children came back keeps being shown:
    // unmapping it would leave a hole.
    if (!activate && !generic && toLoad.HasItems()) {
        prev.m_aFaceMap.Sort(General::Map::kByFirst);
        prev.WithFaces([&](auto &parents) {
            for (unsigned q : toLoad) {
                if (q >= std::min(prev.m_iFaceCount, parents.GetItemCount()))
                    continue;
                // The child search wants a global parent while the mark is set through the local
                // index, so both are needed here.
                const unsigned p = prev.m_bFull || q >= prev.m_aFaceMap.GetItemCount() ? q : unsigned(prev.m_aFaceMap[q].second);
                if (!HoldsWorkedChildOf(p, sides))
                    SetMapped(parents[q], false);
            }
        });
    }
    progress.Advance();

    m_iNewVertexCount = m_iVertexCount;
    const unsigned facesBefore = m_iFaceCount;
    // Without activate nothing new is made; only faces held or restored are used.
    if (toLoad.HasItems() && activate && !Subdivide(toLoad))
        return fail(nullptr);
    // The work lists go before the positions and the new vertices are made, which is when
    // the level's memory peaks.
    toLoad.Clear();
    progress.Advance();

    // From here until MakeAbsolute below, every early exit has to call MakeAbsolute itself, or the
    // level would keep relative positions.
    MakeRelative();
    prev.m_bMappingMark = true;
    // CreateFaceList cleared the mapped mark on these extra faces. It is set again before Unmap,
    // which would otherwise drop them from its list.
    prev.WithFaces([&](auto &faces) {
        for (unsigned f : prev.m_aExtraFaces)
            if (f < faces.GetItemCount())
                SetMapped(faces[f], true);
    });
    bool sculpted = prev.m_bSculptedBelow;
    // One vertex with a stroke stamp is enough, so the scan stops at the first. The finding is
    // stored on this level, where the next finer level reads it in turn.
    for (unsigned v = 0; v < std::min(prev.m_iVertexCount, prev.m_pVertices.GetItemCount()) && !sculpted; ++v)
        sculpted = prev.m_pVertices[v].m_iStrokeID > 0;
    if (sculpted)
        m_bSculptedBelow = true;
    // The update is skipped when no faces arrived and nothing below was sculpted, as the computed
    // positions then have no new input.
    if ((loaded || m_iFaceCount > facesBefore || sculpted) && !UpdateCC(false)) {
        MakeAbsolute();
        return fail(" UpdateCC failed in MapFaces\n");
    }
    progress.Advance();

    if (unmapLower && !prev.Unmap(list, false)) {
        if (prev.m_pOctree)
            prev.m_pOctree->Reset();
        MakeAbsolute();
        return fail(" Unmap failed in MapFaces\n");
    }
    // The list may be emptied only after Unmap, its last reader.
    list.Clear();
    if (!AddNewVertices()) {
        MakeAbsolute();
        return fail(" Cannot allocate vertex array.\n");
    }
    MakeAbsolute();
    progress.Advance();

    // Without recalculate, the normals, octree and visible faces are left for the caller to bring
    // up to date.
    if (recalculate) {
        CalculateNormals(false);
        if (m_pOctree && !m_pOctree->GetRoot())
            m_pOctree->CreateRoot();
        // If nothing below was sculpted the existing tree is kept and only unlinked faces are
        // inserted. Otherwise the update may have moved faces that are already in it, so the whole
        // tree is built again.
        if (!m_bSculptedBelow && m_pOctree) {
            for (unsigned f = 0; f < std::min(m_iFaceCount, m_pQuads.GetItemCount()); ++f)
                if (m_pQuads[f].m_iOctree == OctreeLink::kNone && !m_pOctree->InsertFace(f, -1))
                    return fail(nullptr);
        } else {
            BuildOctree();
        }
        if (!RebuildVisibleFaces())
            return fail(nullptr);
        FreezeLocalBorder();
    }
    // The new faces, and those brought back from the swap files, count as they are marked.
    RecountMarks();
    progress.Advance();
    progress.End();
    return true;
}
