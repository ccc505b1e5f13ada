#include "operations/objects/DeleteFaceOperation.h"
#include "operations/objects/OrderedFaceDeletion.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/core/MeshWatcher.h"
#include "mesh/core/Octree.h"
#include "mesh/levels/CompletedLevel.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/MeshHost.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/subdivision/LevelRenumbering.h"
#include "scene/Scene.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace Operations {

namespace {

// A deleted face remembers a neighbour the way a partial level names a neighbour it does
// not hold: this value + neighbour × sides + the neighbour's edge.
constexpr uint32_t kKept = LevelBits::kAbsentNeighbour;

// A partial level's face map as the records use it: sorted by level index with exactly one
// pair per face held, so pair i belongs to face i. An empty map stands for the identity and
// is filled with it; false when that is refused.
bool FillFaceMap(SubdivLevel &level)
{
    return level.m_aFaceMap.HasItems() || !level.m_iFaceCount || level.SetIdentityFaceMap();
}

bool FaceMapMatches(SubdivLevel &level)
{
    General::Map &map = level.m_aFaceMap;
    map.Sort(General::Map::kByFirst);
    if (map.GetItemCount() != level.m_iFaceCount)
        return false;
    for (unsigned i = 0; i < map.GetItemCount(); ++i)
        if (map[i].first != int(i))
            return false;
    return true;
}

// Points every neighbour of the face at `to` back at it (a face that is its own
// neighbour names itself).
template <class Records>
void RelinkNeighbours(Records &records, unsigned from, unsigned to)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr int K = int(Face::kCorners);
    auto &face = records[to];
    for (int s = 0; s < K; ++s) {
        const int32_t w = face.m_iAdjacent[s];
        if (w < 0)
            continue;
        const unsigned n = unsigned(w / K);
        const int t = w % K;
        if (n == from)
            face.m_iAdjacent[s] = int32_t(to) * K + t;
        else
            records[n].m_iAdjacent[t] = int32_t(to) * K + s;
    }
}

// With a face map (`map` not null) a deleted face names its neighbours and itself by global
// index: the map loses the face's pair, and its level index changes as later deletions and
// restores move faces, while the global index stays. The global index waits in the face's
// stamp word, which no walk reads past the end of the faces.
template <class Records>
void Delete(SubdivLevel &level, Records &records, General::Map *map, FaceChangeOperation::FaceChange &change,
            std::vector<unsigned> &at)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr int K = int(Face::kCorners);
    const unsigned count = level.m_iFaceCount;
    unsigned f = change.face;
    // A face moved by an earlier deletion is found through the words of the faces deleted
    // from the slots it left; each step goes to a lower index.
    while (f >= count && f < records.GetItemCount() && records[f].m_iOctree < f)
        f = records[f].m_iOctree;
    if (f >= count)
        return;  // not a face of the level: the record stays as it is
    const unsigned last = count - 1;
    auto global = [&](unsigned n) { return map ? uint32_t((*map)[n].second) : uint32_t(n); };
    auto &face = records[f];
    for (int s = 0; s < K; ++s) {
        const int32_t w = face.m_iAdjacent[s];
        if (w < 0 || unsigned(w / K) >= count)
            continue;  // open edges and neighbours the level does not hold stay as they are
        const unsigned n = unsigned(w / K);
        if (n != f)
            records[n].m_iAdjacent[w % K] = -1;  // the neighbour's edge is open now
        face.m_iAdjacent[s] = int32_t(kKept + global(n) * K + uint32_t(w % K));
    }
    if (!(face.m_iIndices[0] & MeshFlags::kBit31) && level.m_iHiddenFaces)
        --level.m_iHiddenFaces;
    const uint32_t deleted = global(f);
    change.word = face.m_iOctree;
    if (f != last) {
        std::swap(records[f], records[last]);
        std::swap(at[f], at[last]);
        RelinkNeighbours(records, last, f);
        if (map)
            std::swap((*map)[f].second, (*map)[last].second);
    }
    if (map) {
        map->SetItemCount(last, true);
        records[last].m_iStamp = deleted;
    }
    // The parked face keeps its selection mark, so that a restore gives it back as it was.
    records[last].m_iOctree = f;
    level.m_iFaceCount = last;
    change.face = last;
    change.wanted = 1;
}

// Brings back the face just past the end. Without a face map its neighbours are joined at
// once: restores undo the deletions last first, so every face is where it was when this
// one was deleted. With a face map the face's global index goes to `restored`, and
// RelinkRestored joins its neighbours once every record is back.
// False when the face is not there to come back (its record was written over meanwhile).
template <class Records>
bool Restore(SubdivLevel &level, Records &records, General::Map *map, FaceChangeOperation::FaceChange &change,
             std::vector<uint32_t> &restored, std::vector<unsigned> &at)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr int K = int(Face::kCorners);
    const unsigned last = level.m_iFaceCount;
    // Only the face just past the end can come back: restores undo deletions last first.
    if (change.face != last || last >= records.GetItemCount() || records[last].m_iOctree > last)
        return false;
    const uint32_t global = records[last].m_iStamp;
    if (map && (map->GetItemCount() != last || (level.m_iTotalFaceCount && global >= level.m_iTotalFaceCount) ||
                map->Add({int(last), int(global)}) < 0))
        return false;
    const unsigned f = records[last].m_iOctree;
    level.m_iFaceCount = last + 1;
    if (f != last) {
        std::swap(records[f], records[last]);
        std::swap(at[f], at[last]);
        RelinkNeighbours(records, f, last);
        if (map)
            std::swap((*map)[f].second, (*map)[last].second);
    }
    auto &face = records[f];
    // The cube the face left, which the record moves on with under later restores.
    face.m_iOctree = change.word;
    if (map) {
        face.m_iStamp = 0;
        restored.push_back(global);
    } else {
        for (int s = 0; s < K; ++s) {
            const int32_t w = face.m_iAdjacent[s];
            if (w >= 0 || w == -1)
                continue;
            const int32_t kept = int32_t(uint32_t(w) - kKept);
            face.m_iAdjacent[s] = kept;
            const unsigned n = unsigned(kept / K);
            if (n != f && n < level.m_iFaceCount)
                records[n].m_iAdjacent[kept % K] = int32_t(f) * K + s;
        }
    }
    if (!(face.m_iIndices[0] & MeshFlags::kBit31))
        ++level.m_iHiddenFaces;
    change.face = f;
    change.wanted = 0;
    return true;
}

// Joins the restored faces of a level with a face map to their neighbours, found by global
// index. Every face is back where it was before the deletions, so a neighbour the map does
// not name was not held then either and keeps its word.
template <class Records>
void RelinkRestored(SubdivLevel &level, Records &records, General::Map &map, const std::vector<uint32_t> &restored)
{
    using Face = std::remove_reference_t<decltype(records[0])>;
    constexpr uint32_t K = Face::kCorners;
    map.Sort(General::Map::kBySecond);
    auto levelIndex = [&](uint32_t global) -> unsigned {
        const General::IntPair key{0, int(global)};
        const General::IntPair *found = map.Find(&key);
        return found && unsigned(found->first) < level.m_iFaceCount ? unsigned(found->first) : 0xFFFFFFFFu;
    };
    for (uint32_t global : restored) {
        const unsigned f = levelIndex(global);
        if (f == 0xFFFFFFFFu)
            continue;
        for (uint32_t s = 0; s < K; ++s) {
            const int32_t w = records[f].m_iAdjacent[s];
            if (w >= 0 || w == -1)
                continue;
            const uint32_t kept = uint32_t(w) - kKept;
            const unsigned n = levelIndex(kept / K);
            if (n == 0xFFFFFFFFu)
                continue;
            records[f].m_iAdjacent[s] = int32_t(n * K + kept % K);
            records[n].m_iAdjacent[kept % K] = int32_t(f * K + s);
        }
    }
}

// The level's polygon list made anew from its fans; empty when it holds none.
void RemakePolygons(SubdivLevel &level)
{
    level.m_aGenericFaces.Clear();
    try {
        level.ConvertToGenericMesh();
    } catch (const General::Error &) {
        level.m_aGenericFaces.Clear();
        Log(" The polygons of level %d could not be listed again: not enough memory\n", level.GetLevelIndex());
    }
}

// Tells every holder of face numbers where the faces went, when any moved; the moves.
std::vector<unsigned> TellFacesMoved(SubdivLevel &level, const std::vector<unsigned> &at)
{
    std::vector<unsigned> to(at.size());
    bool moved = false;
    for (unsigned n = 0; n < at.size(); ++n) {
        to[at[n]] = n;
        moved = moved || at[n] != n;
    }
    if (moved)
        MeshWatcher::NotifyFacesMoved(level, to);
    return to;
}

}  // namespace

bool DeleteFaceOperation::Execute()
{
    Scene *scene = Scene::GetCurrent();
    QString failure;
    for (MeshChanges &mesh : m_aMeshes) {
        SubdivLevel *level = scene ? scene->GetMeshById(mesh.mesh) : nullptr;
        if (!level || mesh.faces.empty())
            continue;
        // The faces must be in memory; a level that cannot take them back ends the operation.
        if (!level->ReloadFaces() || !level->ReloadVertices())
            return false;
        General::Map *map = level->m_bFull ? nullptr : &level->m_aFaceMap;
        const bool restoring = mesh.faces.front().wanted != 0;
        const bool ordered = mesh.faces.front().ordered != 0;
        if (ordered && map) {
            Log(" Level %d holds part of its faces: its faces cannot keep their order\n", level->GetLevelIndex());
            continue;
        }
        if (map) {
            if (!FillFaceMap(*level))
                return false;
            if (!FaceMapMatches(*level)) {
                Log(" The face map of level %d does not match its faces\n", level->GetLevelIndex());
                continue;
            }
            // Room for every pair a restore adds, so that no restore can fail half way.
            const unsigned count = map->GetItemCount();
            if (restoring && (!map->EnsureIndex(count + unsigned(mesh.faces.size()) - 1) ||
                              !map->SetItemCount(count, true)))
                return false;
        }
        Log(restoring ? " bringing back %d faces to level %d\n" : " deleting %d faces from level %d\n",
            int(mesh.faces.size()), level->GetLevelIndex());
        // An undo gives back the axis the faces had, a redo the one set after the delete.
        if (const bool had = m_cAxisTables.Exchange(*level, mesh.mesh); level->m_aObjectSymmetry.HasItems())
            Log(" The topological axis of level %d for these faces is given back\n", level->GetLevelIndex());
        else if (had)
            Log(" The topological axis of level %d named faces by their places: it is taken, to be set again\n",
                level->GetLevelIndex());
        level->m_bRecreateBuffers = true;
        level->TopologyChanged();
        const unsigned before = level->m_iFaceCount;
        // The tree keeps its cubes: each face leaves its cube and comes back to it, so an undo
        // gives back the tree the level had (a tree built again would differ in the cubes that
        // moves made and emptied). Faces that lost their cube word are placed by a new tree.
        std::vector<bool> away(mesh.faces.size());
        bool words = true;
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            away[i] = mesh.faces[i].wanted != 0;
            words = words && (!away[i] || mesh.faces[i].word != OctreeLink::kNone);
        }
        const bool pinned = words && level->m_pOctree && level->m_pOctree->PinFaces();
        // Faces kept in order are named by their own indices; the others are followed by Delete.
        for (FaceChange &change : mesh.faces)
            if (ordered && !change.wanted && change.face < before)
                change.word = level->NextInCube(change.face, 0);
        const bool polygons = level->m_aGenericFaces.HasItems();
        LevelRenumbering above(*level);
        // at[n]: the number the face now at n had, over every place the records may use.
        std::vector<unsigned> at;
        if (ordered) {
            at = restoring ? RestoreKeepingOrder(*level, mesh.faces) : DeleteKeepingOrder(*level, mesh.faces);
        }
        unsigned lost = 0;
        level->WithFaces([&](auto &records) {
            if (ordered || level->m_iFaceCount > records.GetItemCount())
                return;
            at.resize(records.GetItemCount());
            std::iota(at.begin(), at.end(), 0u);
            if (restoring) {
                std::vector<uint32_t> restored;
                for (auto it = mesh.faces.rbegin(); it != mesh.faces.rend(); ++it)
                    if (it->wanted && !Restore(*level, records, map, *it, restored, at))
                        ++lost;
                if (map)
                    RelinkRestored(*level, records, *map, restored);
            } else {
                for (FaceChange &change : mesh.faces)
                    if (!change.wanted)
                        Delete(*level, records, map, change, at);
            }
        });
        const std::vector<unsigned> to = TellFacesMoved(*level, at);
        // A level that holds all of its faces is the whole of itself: its total follows its
        // faces, to 0 when they all go and back when they come back (totals never set, 0 for
        // its vertices too, stay unset). A finer whole level loses and regains whole families
        // with the base, so it stays whole: with the old total it would count as holding part
        // of its faces, and no step down or whole subdivision would take it again. A base's
        // polygon count follows too, which the next subdivision checks against the polygons
        // its faces make.
        const bool totalsSet = level->m_iTotalFaceCount != 0 || level->m_iTotalVertexCount != 0;
        if (!map && totalsSet && level->m_iTotalFaceCount == before)
            level->m_iTotalFaceCount = level->m_iFaceCount;
        // A level above that names faces of this one by their numbers follows them; the level's
        // count sets where the numbers of the points on its edges start, so a delete that moved
        // no face renumbers too.
        if (level->m_iFaceCount != before || !std::is_sorted(to.begin(), to.end()))
            above.Follow(to);
        if (!level->m_pPrev && level->m_iFaceCount != before) {
            General::Store<unsigned int> polygonOf("deletefaces polygons");
            unsigned count = 0;
            if (level->NumberPolygons(polygonOf, count))
                level->m_iPolygonCount = count;
            // Whole polygons went or came back, each fan in its place: the polygon list
            // made from the fans is the list the level had with these faces.
            if (ordered && polygons)
                RemakePolygons(*level);
        }
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            FaceChange &change = mesh.faces[i];
            if (!pinned && change.wanted)
                change.word = OctreeLink::kNone;  // a word of a tree in chains names no cube
            else if (pinned && ordered && away[i] && !change.wanted && change.face < level->m_iFaceCount)
                level->NextInCube(change.face, 0) = change.word;
        }
        if (pinned) {
            level->m_pOctree->RelinkPinned();
        } else if (level->m_iFaceCount != before) {
            level->BuildOctree();
            UnlinkHiddenFaces(*level);
        }
        level->RebuildVisibleFaces();
        if (!level->m_iHiddenFaces)
            level->m_aFaceIndexTable.Clear();
        // The faces that went took their selection and freeze with them.
        level->RecountMarks();
        if (lost && failure.isEmpty())
            failure = QStringLiteral("ERROR: %1 of the faces deleted from level %2 of %3 could not be brought back: "
                                     "what was kept of them for the undo is gone.")
                          .arg(lost)
                          .arg(level->GetLevelIndex())
                          .arg(level->GetObjectName());
    }
    // The faces that came back are shown; the undo fails, saying which are missing.
    if (!failure.isEmpty()) {
        Log("%s\n", qPrintable(failure));
        General::Shell().SetStatusMessage(failure, 2);
    }
    // The face counts the panels show follow the delete, its undo and its redo alike.
    MeshHost &host = MeshHost::Get();
    host.RefreshLayerList();
    host.RefreshObjectInfo();
    host.Redraw();
    return failure.isEmpty();
}

}  // namespace Operations

namespace Operations {

void DeleteFaceOperation::Serialize(Stream &stream)
{
    FaceChangeOperation::Serialize(stream);
    m_cAxisTables.Serialize(stream);
}

}  // namespace Operations
