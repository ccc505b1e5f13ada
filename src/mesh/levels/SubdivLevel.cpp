/*
 * Links the subdivision levels of an object into a chain and carries positions, indices and face
 * states along it. A level above the base stores its vertices either as offsets from its
 * Catmull-Clark positions or as sums with them, and m_bAbsolute says which form they are in. The
 * index maps are sorted in place by whichever side a lookup needs, so each method sorts them again
 * before relying on their order. Sculpted moves go down one level at a time, picked out by stroke
 * stamps. The face state methods change bits first; the visible list, hidden count and tile
 * partitions must then be brought back in step.
 */
#include "mesh/levels/SubdivLevel.h"

#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/Octree.h"

#include <QFile>

#include <algorithm>
#include <new>

using namespace LevelBits;


namespace {
General::Node *CreateLevels(int count) { return SubdivLevel::Create(count); }
}  // namespace

// Constant initialised, and it only takes the address of the parent record, so it does not depend
// on the order in which static objects are set up.
constinit General::TypeInfo SubdivLevel::s_typeInfo{&Mesh::s_typeInfo, "SubdivLevel", &CreateLevels};


SubdivLevel::SubdivLevel() = default;

// Mesh takes the unused count before the texture coordinate count, so the two change places in the
// call to the base.
SubdivLevel::SubdivLevel(unsigned faceCount, unsigned vertexCount, unsigned tcCount, unsigned unused, bool quads)
    : Mesh(faceCount, vertexCount, unused, tcCount, quads)
{
    m_iCreatedFaces = faceCount;
    m_iTotalFaceCount = faceCount;
    m_iTotalVertexCount = vertexCount;
}

SubdivLevel::~SubdivLevel()
{
    // Finer levels go first: each layer keeps its level data newest level first, and a
    // layer must not keep data that points at a level that is gone.
    delete m_pNext;
    // Cleared at once, so that nothing called from the rest of the destructor can follow the link
    // to a deleted level.
    m_pNext = nullptr;
    if (m_pObject && m_pPrev)  // level 0 is the object itself; its layers free their own data
        DropLayerData();
    if (!m_sSwapBase.isEmpty()) {
        for (int kind = 0; kind < LevelSwapFiles::kKindCount; ++kind)
            QFile::remove(LevelSwapFiles::Path(m_sSwapBase, LevelSwapFiles::Kind(kind)));
        LevelSwapFiles::ReleaseBase(m_sSwapBase);
    }
    // Whole-level swaps that were never reloaded are of no use once the level is gone.
    if (!m_sFaceSwapFile.isEmpty())
        QFile::remove(m_sFaceSwapFile);
    if (!m_sVertexSwapFile.isEmpty())
        QFile::remove(m_sVertexSwapFile);
}

SubdivLevel *SubdivLevel::Create(int count)
{
    return static_cast<SubdivLevel *>(General::CreateNodes<SubdivLevel>(count));
}

QString SubdivLevel::GetName() const
{
    return QStringLiteral("%1 (level: %2, faces: %3)").arg(GetObjectName()).arg(GetLevelIndex()).arg(m_iFaceCount);
}

QString SubdivLevel::GetObjectName() const { return GetBaseLevel()->m_sName; }

uint64_t SubdivLevel::GetMemorySize() const
{
    // The counts are widened before they are multiplied, so a large level cannot wrap at 32 bits.
    // A position takes 12 bytes and an index pair 8: 1000 positions add 12000 bytes.
    return Mesh::GetMemorySize() + uint64_t(m_aCCPositions.GetItemCount()) * 12 +
           uint64_t(m_aFaceMap.GetItemCount()) * 8 + uint64_t(m_aVertexMap.GetItemCount()) * 8;
}

Object *SubdivLevel::GetObject()
{
    TV_ASSERT(m_pObject);
    return m_pObject;
}

Placement *SubdivLevel::GetPlacement()
{
    SubdivLevel *base = GetBaseLevel();
    // The base level names Mesh's version outright: a virtual call on itself would come straight
    // back here without end.
    return base == this ? Mesh::GetPlacement() : base->GetPlacement();
}

// --- the chain -----------------------------------------------------------------------

SubdivLevel *SubdivLevel::GetBaseLevel()
{
    // Casting const away is sound here because this overload is only reached through a level that
    // is not const.
    return const_cast<SubdivLevel *>(static_cast<const SubdivLevel *>(this)->GetBaseLevel());
}

const SubdivLevel *SubdivLevel::GetBaseLevel() const
{
    const SubdivLevel *level = this;
    while (level->m_pPrev)
        level = level->m_pPrev;
    return level;
}

int SubdivLevel::GetLevelIndex(const SubdivLevel *level)
{
    if (!level)
        return -1;
    int index = 0;
    for (const SubdivLevel *l = level->m_pPrev; l; l = l->m_pPrev)
        ++index;
    return index;
}

void SubdivLevel::SetNextLevel(SubdivLevel *next)
{
    // Setting the same level again must stop here, or the delete below would destroy the level
    // that is about to be linked.
    if (next == m_pNext)
        return;
    // The destructor takes the whole chain above with it, so a null argument drops every finer
    // level.
    delete m_pNext;
    m_pNext = next;
    if (next) {
        next->m_pPrev = this;
        // Only the level being linked gets the object; levels already above it keep the pointer
        // they had.
        next->m_pObject = m_pObject;
    }
}

// --- absolute and relative positions --------------------------------------------------

void SubdivLevel::MakeAbsolute()
{
    if (m_bAbsolute)
        return;
    TV_ASSERT(m_pPrev);
    // The smallest of the three sizes bounds the loop, so neither store is read past its end. An
    // offset of 0.5 on a Catmull-Clark coordinate of 2 becomes 2.5.
    const unsigned n = std::min({m_iVertexCount, m_pVertices.GetItemCount(), m_aCCPositions.GetItemCount()});
    TV_ASSERT(n == m_iVertexCount || !m_pPrev);
    Vertex *vertices = m_pVertices.GetBuffer();
    const General::Vector *cc = m_aCCPositions.GetBuffer();
    for (unsigned i = 0; i < n; ++i)
        vertices[i].m_vPosition += cc[i];
    m_bAbsolute = true;
    // Moving vertices makes the face copies held by the octree out of date.
    if (m_pOctree)
        m_pOctree->InvalidateFaceCopies();
}

void SubdivLevel::MakeRelative()
{
    // The base level has no level below to measure offsets from, so it stays as it is. Elsewhere,
    // going to absolute and back can change the last bits of an offset through float rounding.
    if (!m_bAbsolute || !m_pPrev)
        return;
    const unsigned n = std::min({m_iVertexCount, m_pVertices.GetItemCount(), m_aCCPositions.GetItemCount()});
    TV_ASSERT(n == m_iVertexCount);
    Vertex *vertices = m_pVertices.GetBuffer();
    const General::Vector *cc = m_aCCPositions.GetBuffer();
    for (unsigned i = 0; i < n; ++i)
        vertices[i].m_vPosition -= cc[i];
    m_bAbsolute = false;
    if (m_pOctree)
        m_pOctree->InvalidateFaceCopies();
}

bool SubdivLevel::AddNewVertices()
{
    if (m_iNewVertexCount <= m_iVertexCount)
        return true;
    // Taken before the store grows: it separates the vertices that carry data from the ones to be
    // filled in.
    const unsigned held = std::min(m_iVertexCount, m_pVertices.GetItemCount());
    if (!m_pVertices.SetItemCount(m_iNewVertexCount, true))
        return false;
    // The count moves only after the store has grown, so a refusal leaves the level unchanged.
    m_iVertexCount = m_iNewVertexCount;
    Vertex *vertices = m_pVertices.GetBuffer();
    // With positions already absolute, no level below or too few Catmull-Clark positions, the sums
    // cannot be made here, so the new vertices are only blanked.
    if (m_bAbsolute || !m_pPrev || m_aCCPositions.GetItemCount() < m_iVertexCount) {
        std::fill(vertices + held, vertices + m_iVertexCount, Vertex{});
        return true;
    }
    // What MakeAbsolute makes of a blank vertex, without writing it blank first: the sum
    // with zero is kept, so that a negative zero comes out as MakeAbsolute gives it.
    const General::Vector *cc = m_aCCPositions.GetBuffer();
    // The older vertices still hold offsets and must be summed in the same pass, since m_bAbsolute
    // speaks for the whole level.
    for (unsigned i = 0; i < held; ++i)
        vertices[i].m_vPosition += cc[i];
    Vertex blank{};
    for (unsigned i = held; i < m_iVertexCount; ++i) {
        blank.m_vPosition = General::Vector(0, 0, 0) + cc[i];
        vertices[i] = blank;
    }
    m_bAbsolute = true;
    if (m_pOctree)
        m_pOctree->InvalidateFaceCopies();
    return true;
}

// --- index maps ---------------------------------------------------------------------

int SubdivLevel::FindInVertexMap(unsigned global)
{
    // The cursor only moves forward over a map sorted by global index. With globals 2, 5 and 9,
    // asking for 5 stops at the second pair, asking for 7 moves to the third and gives -1, and
    // asking for 5 again would then miss it. Repeating the same query is fine, as a hit does not
    // advance the cursor.
    const unsigned count = m_aVertexMap.GetItemCount();
    while (m_iVertexMapCursor < count && unsigned(m_aVertexMap[m_iVertexMapCursor].second) < global)
        ++m_iVertexMapCursor;
    if (m_iVertexMapCursor < count && unsigned(m_aVertexMap[m_iVertexMapCursor].second) == global)
        return m_aVertexMap[m_iVertexMapCursor].first;
    return -1;
}

void SubdivLevel::ResetVertexMapCursor()
{
    // Sorting the map by its local side afterwards breaks the walk, so this must be called again
    // before further lookups.
    m_aVertexMap.Sort(General::Map::kBySecond);
    m_iVertexMapCursor = 0;
}

void SubdivLevel::MapFaceListToGlobal(General::Store<unsigned int> &list)
{
    // Without a face map the local and global numbers are the same, and the list is left alone.
    if (!m_aFaceMap.HasItems())
        return;
    // Once sorted by local face, pair i belongs to local face i, which lets the loop index the map
    // directly. This needs one pair for each local face from 0 up.
    m_aFaceMap.Sort(General::Map::kByFirst);
    const unsigned held = std::min(m_iFaceCount, m_aFaceMap.GetItemCount());
    for (unsigned &entry : list)
        entry = entry < held ? unsigned(m_aFaceMap[entry].second) : 0xFFFFFFFFu;
}

void SubdivLevel::MapFaceListToLocal(General::Store<unsigned int> &list)
{
    if (!list.HasItems() || !m_aFaceMap.HasItems())
        return;
    m_aFaceMap.Sort(General::Map::kBySecond);
    for (unsigned &entry : list) {
        const General::IntPair key{0, int(entry)};
        // An entry already marked as absent is not looked up and stays absent, so the list keeps
        // its length and order.
        const General::IntPair *found = entry == 0xFFFFFFFFu ? nullptr : m_aFaceMap.Find(&key);
        entry = found ? unsigned(found->first) : 0xFFFFFFFFu;
    }
}

bool SubdivLevel::MakePartial()
{
    if (!m_bFull)
        return true;
    if (!SetIdentityFaceMap())
        return false;
    // Cleared only once the map exists: a partial level without its map could not name its faces
    // globally.
    m_bFull = false;
    return true;
}

bool SubdivLevel::SetIdentityFaceMap()
{
    // Filled aside and moved in at the end, so a refused allocation leaves the old map in place.
    General::Map map(0, "unknown map");
    if (!map.SetItemCount(m_iFaceCount, false))
        return false;
    for (unsigned i = 0; i < m_iFaceCount; ++i)
        map[i] = {int(i), int(i)};
    map.MarkUnsorted();
    m_aFaceMap = std::move(map);
    return true;
}

void SubdivLevel::BuildChildTables(unsigned sides, General::FileArray<unsigned int> &faces,
                                   General::FileArray<unsigned int> &vertices)
{
    if (!TV_CHECK(m_pPrev))
        return;
    SubdivLevel &prev = *m_pPrev;
    // Between two whole levels the child of face f is simply f × sides + c, so no table is kept.
    // The vertex table is not filled in this case; callers must check for the released face table.
    if (m_bFull && prev.m_bFull) {
        faces.Release();
        return;
    }
    const unsigned prevFaces = prev.m_iFaceCount;
    // The product is taken in 64 bits, as the face count times the sides may not fit in 32.
    if (!TV_CHECK(faces.GetSize() >= uint64_t(prevFaces) * sides && vertices.GetSize() >= prev.m_iVertexCount))
        return;
    // The two maps are read in opposite directions: the level below by local face as an index,
    // this level by global face through Find.
    prev.m_aFaceMap.Sort(General::Map::kByFirst);
    m_aFaceMap.Sort(General::Map::kBySecond);
    for (unsigned f = 0; f < prevFaces; ++f) {
        const unsigned g = prev.m_bFull ? f : unsigned(prev.m_aFaceMap[f].second);
        for (unsigned c = 0; c < sides; ++c) {
            // With 4 sides, child 2 of global face 7 is global face 30, which is then turned into
            // this level's local index.
            const unsigned child = g * sides + c;
            unsigned local = 0xFFFFFFFFu;
            if (m_bFull) {
                local = child < m_iFaceCount ? child : 0xFFFFFFFFu;
            } else {
                const General::IntPair key{0, int(child)};
                if (const General::IntPair *found = m_aFaceMap.Find(&key))
                    local = unsigned(found->first);
            }
            faces.Set(f * sides + c, local);
        }
    }

    // A parent corner sits in one child, at one of the child's corners: quad corner c in
    // child {0, 1, 3, 2}[c] at its corner c, triangle corner c in child c at its corner {0, 1, 3}[c].
    static constexpr unsigned kQuadChild[4] = {0, 1, 3, 2};
    static constexpr unsigned kTriangleCorner[3] = {0, 1, 3};
    // Vertices whose children are all absent keep this mark, as the loop below writes only where a
    // child is held.
    vertices.Fill(0xFFFFFFFFu);
    vertices.SetSingleItemAccess();
    const unsigned corners = prev.Corners();
    for (unsigned f = 0; f < prevFaces; ++f) {
        for (unsigned c = 0; c < corners && c < sides; ++c) {
            const unsigned childNumber = corners == 4 ? kQuadChild[c] : c;
            const unsigned childCorner = corners == 4 ? c : kTriangleCorner[c];
            // Reads back the table filled above, so the child is already a local index. Several
            // faces may share a parent vertex; the last one with a held child sets it.
            const unsigned child = faces.Get(f * sides + childNumber);
            if (child == 0xFFFFFFFFu || child >= m_iFaceCount)
                continue;
            vertices.Set(prev.FaceVertexIndex(f, c), FaceVertexIndex(child, childCorner));
        }
    }
    faces.SetSingleItemAccess();
}

// --- carrying sculpted changes down ------------------------------------------------------

void SubdivLevel::PropagateToLowerLevel()
{
    if (!m_pPrev)
        return;
    SubdivLevel &prev = *m_pPrev;
    m_aVertexMap.Sort(General::Map::kByFirst);
    prev.m_aVertexMap.Sort(General::Map::kBySecond);
    prev.m_iPropagatedCount = 0;
    // A move below a millionth of the level's largest side is the rounding of its positions,
    // not work: a share, so the level of a mesh of 0.002 units keeps what one of 20 keeps.
    const float least = 1e-6f * GetAABB().GetMaxSize();
    for (const General::IntPair &pair : m_aVertexMap) {
        const unsigned v = unsigned(pair.first), g = unsigned(pair.second);
        // Vertices numbered from the bound up were made by subdivision and have no counterpart
        // below.
        if (g >= prev.m_iGlobalVertexBound || v >= m_iVertexCount || v >= m_aCCPositions.GetItemCount())
            continue;
        const Vertex &vertex = m_pVertices[v];
        const General::Vector &cc = m_aCCPositions[v];
        // The comparison needs this level in absolute form, since in relative form the position
        // would be an offset.
        if (vertex.m_vPosition == cc)
            continue;
        // Only strokes from the last propagation up to, but not including, the current stamp are
        // carried. With stamps 3 and 5, strokes 3 and 4 pass and 2 does not. A negative stroke
        // number becomes huge as unsigned and is left out.
        if (uint32_t(vertex.m_iStrokeID) < m_iPropagationStamp || uint32_t(vertex.m_iStrokeID) >= m_iStamp)
            continue;
        if ((vertex.m_vPosition - cc).Length() < least)
            continue;
        const General::IntPair key{0, int(g)};
        const General::IntPair *found = prev.m_aVertexMap.Find(&key);
        // A level below whose faces Remove Hidden or Remove Selected took out does not hold
        // their vertices until they are brought back.
        TV_ASSERT(found || prev.m_bFacesRemoved);
        if (!found || unsigned(found->first) >= prev.m_iVertexCount)
            continue;
        Vertex &below = prev.m_pVertices[unsigned(found->first)];
        below.m_vPosition = vertex.m_vPosition;
        // Stamped inside the window of the level below, so that its own propagation carries the
        // move further down.
        below.m_iStrokeID = int32_t(prev.m_iPropagationStamp);
        ++prev.m_iPropagatedCount;
    }
    if (prev.m_pOctree)
        prev.m_pOctree->InvalidateFaceCopies();
    m_iPropagationStamp = m_iStamp;
    // With both stamps equal that window would be empty and the moves just stored would go no
    // further. Raising 4 to 5 makes it hold stroke 4.
    if (prev.m_iStamp == prev.m_iPropagationStamp)
        ++prev.m_iStamp;
}

// --- face states -------------------------------------------------------------------

void SubdivLevel::FreezeLocalBorder()
{
    if (MeshSwitches::s_bVerbose)
        Log(" Freezing local border on level %d\n", GetLevelIndex());
    // Every earlier freeze value is wiped, also on levels that then return without freezing
    // anything.
    for (Vertex &vertex : m_pVertices)
        vertex.m_cFreeze = 0;
    m_iFrozenVertices = 0;
    if (m_eType != typeQuadric || !MeshSwitches::s_bFreezeBorder)
        return;
    const unsigned faceCount = std::min(m_iFaceCount, m_pQuads.GetItemCount());
    for (unsigned f = 0; f < faceCount; ++f) {
        const Quad &quad = m_pQuads[f];
        for (unsigned e = 0; e < 4; ++e) {
            const uint32_t entry = uint32_t(quad.m_iAdjacent[e]);
            // An open edge is a real edge of the mesh, not a cut between held and missing faces,
            // so it freezes nothing.
            if (entry == kOpenEdge)
                continue;
            // A neighbour the level holds, shown and in the worked region, is no border.
            if (entry < kAbsentNeighbour && entry / 4 < faceCount) {
                // The link packs the neighbour's face number above its two lowest bits: an entry
                // of 29 names face 7.
                const Quad &neighbour = m_pQuads[entry / 4];
                if (IsVisible(neighbour) && IsActive(neighbour))
                    continue;
            }
            const unsigned vertex = CornerVertex(quad, e);
            // Vertices are shared between faces, so the test for 255 keeps each from being counted
            // twice.
            if (vertex < m_pVertices.GetItemCount() && m_pVertices[vertex].m_cFreeze != 255) {
                m_pVertices[vertex].m_cFreeze = 255;
                ++m_iFrozenVertices;
            }
        }
    }
}

bool SubdivLevel::RelinkFaces(unsigned firstNew, bool mark)
{
    CalculateNormals(false);
    if (!m_pOctree)
        return false;
    if (!m_pOctree->GetRoot())
        m_pOctree->CreateRoot();
    return WithFaces([&](auto &faces) {
        const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
        // Older faces that are out of their cube's chain but still remember the cube go back into
        // it. The addition wraps at 32 bits and strips the mark: 0xC0000005 gives cube 5.
        for (unsigned f = 0; f < std::min(firstNew, count); ++f) {
            const uint32_t word = faces[f].m_iOctree;
            if (IsActive(faces[f]) && word >= OctreeLink::kUnlinked && word != OctreeLink::kNone &&
                !m_pOctree->InsertFace(f, int(word + 0x40000000u)))
                return false;
        }
        for (unsigned f = firstNew; f < count; ++f) {
            auto &face = faces[f];
            if (IsActive(face)) {
                const uint32_t word = face.m_iOctree;
                const int hint = word >= OctreeLink::kUnlinked && word != OctreeLink::kNone ? int(word + 0x40000000u) : -1;
                // A word that names no cube is stale: the face is in no chain yet.
                if (hint < 0)
                    face.m_iOctree = OctreeLink::kNone;
                // A failure here returns at once and undoes nothing: faces handled so far stay
                // linked and shown.
                if (!m_pOctree->InsertFace(f, hint))
                    return false;
                SetVisible(face, true);
            } else {
                // The visible bit must be read before it is cleared below: a new face outside the
                // worked region loses its mapped bit only if it was hidden already.
                if (!IsVisible(face))
                    SetMapped(face, false);
                SetActive(face, true);
                SetVisible(face, false);
            }
            SetSelected(face, false);
        }
        m_aFaceIndexTable.Clear();
        m_iHiddenFaces = 0;
        m_bPartitionsBuilt = false;
        const bool markVisible = mark || m_eType != typeQuadric;
        for (unsigned f = 0; f < count; ++f) {
            if (!IsVisible(faces[f])) {
                ++m_iHiddenFaces;
                continue;
            }
            if (m_aFaceIndexTable.Add(int(f)) < 0)
                return false;
            if (markVisible)
                SetMapped(faces[f], true);
        }
        return true;
    });
}

void SubdivLevel::HideFaces(const General::Store<unsigned int> &list)
{
    WithFaces([&](auto &faces) {
        const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
        const bool all = !list.HasItems();
        // A list as long as the level is taken to name every face, so its entries must not repeat,
        // or an unlisted face would keep its old selection.
        if (list.GetItemCount() < count)
            for (unsigned f = 0; f < count; ++f)
                SetSelected(faces[f], false);
        const unsigned listed = all ? count : list.GetItemCount();
        for (unsigned i = 0; i < listed; ++i) {
            const unsigned f = all ? i : list[i];
            // Entries the index maps marked as absent fall out here too.
            if (f >= count)
                continue;
            SetSelected(faces[f], true);
            SetVisible(faces[f], false);
        }
    });
    // The visible list and hidden count are still the old ones at this point; RebuildVisibleFaces
    // must follow.
    m_bPartitionsBuilt = false;
}

void SubdivLevel::MarkFaceList(const General::Store<unsigned int> &list)
{
    // The bits are set before any cube is visited, because the octree is asked to unlink marked
    // faces cube by cube.
    HideFaces(list);
    WithFaces([&](auto &faces) {
        const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
        const bool all = !list.HasItems();
        const unsigned listed = all ? count : list.GetItemCount();
        for (unsigned i = 0; i < listed && m_pOctree; ++i) {
            const unsigned f = all ? i : list[i];
            if (f >= count || faces[f].m_iOctree >= OctreeLink::kUnlinked)
                continue;
            if (Octree::OctreeCube *cube = m_pOctree->GetCube(FaceCube(f)))
                cube->UnlinkMarkedFaces(0);
        }
    });
    m_iSelectedFaces = 0;
}

bool SubdivLevel::RebuildVisibleFaces()
{
    // The tile partitions list visible faces by index: they are made again when drawn.
    m_bPartitionsBuilt = false;
    m_aFaceIndexTable.Clear();
    m_iHiddenFaces = 0;
    // When the list cannot grow, it and the hidden count are left covering only the faces reached
    // so far.
    return WithFaces([&](auto &faces) {
        const unsigned count = std::min(m_iFaceCount, faces.GetItemCount());
        for (unsigned f = 0; f < count; ++f) {
            if (!IsVisible(faces[f]))
                ++m_iHiddenFaces;
            else if (m_aFaceIndexTable.Add(int(f)) < 0)
                return false;
        }
        return true;
    });
}
