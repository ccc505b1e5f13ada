/*
 * Run turns a list of faces of the level below (P) into child faces appended to this level (L). It
 * first cleans the list and checks that the resulting totals fit, then takes a Snapshot, lets one
 * of Whole, Listed or Polygons make the faces, and ends in Finish, which brings the level's counts
 * and stores in line with them. The steps share m_iNext, the next free local vertex, which
 * Snapshot starts at the level's vertex count and the three ways advance. Once Snapshot has run, a
 * step that cannot go on returns through Fail, which undoes the run from m_state, m_aResolved and
 * m_aOldTCI.
 */
#include "mesh/subdivision/LevelSubdivision.h"

#include "foundation/Progress.h"
#include "foundation/ShellServices.h"
#include "foundation/Threads.h"
#include "mesh/subdivision/LevelTotals.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/levels/SubdivLevel.h"
#include "platform/WriteAhead.h"

#include <algorithm>
#include <functional>

using ChildLayout::kNone;

namespace {

// Maps in a new block of the level before it is written, in pieces over the processors
// that the writing will use: mapping it on one thread would hold the others up.
void PrepareInPieces(void *block, size_t bytes)
{
    constexpr size_t kPiece = Platform::kWriteAheadMinimum * 2;
    // The piece count rounds up and the last piece is cut at `bytes`: two and a half pieces' worth
    // of bytes gives three calls, the third for half a piece. Zero bytes gives no call.
    General::ParallelFor((bytes + kPiece - 1) / kPiece, 0, 1, [&](uint64_t a, uint64_t b) {
        const size_t from = size_t(a) * kPiece;
        const size_t to = std::min<size_t>(bytes, size_t(b) * kPiece);
        Platform::PrepareForWriting(static_cast<char *>(block) + from, to - from);
    });
}

}  // namespace

// Reads the level below at once, so m_pPrev must be set.
LevelSubdivision::LevelSubdivision(SubdivLevel &level)
    : L(level), P(*level.m_pPrev), m_shape{level.m_pPrev->m_eType == Mesh::typeQuadric ? 4u : 3u}
{
}

unsigned LevelSubdivision::ParentGlobal(unsigned face) const
{
    // On a full level local and global numbers are the same. Otherwise the pair is read by
    // position, which is right only while the map is sorted by its first members.
    if (P.m_bFull || face >= P.m_aFaceMap.GetItemCount())
        return face;
    return unsigned(P.m_aFaceMap[face].second);
}

unsigned LevelSubdivision::ParentVertexGlobal(unsigned vertex) const
{
    // Also read by position: Whole and Listed sort this map by its first members before they call
    // here.
    return vertex < P.m_aVertexMap.GetItemCount() ? unsigned(P.m_aVertexMap[vertex].second) : vertex;
}

bool LevelSubdivision::Run(General::Store<unsigned int> &faces)
{
    const bool polygons = P.m_aGenericFaces.HasItems();
    if (!polygons) {
        // Lists come sorted and unique more often than not; one pass finds that.
        if (std::adjacent_find(faces.begin(), faces.end(), std::greater_equal<unsigned>()) != faces.end())
            faces.RemoveDuplicates();
        // The list is now ascending, so faces out of range can only stand at its end and counting
        // back from there finds them all.
        unsigned kept = faces.GetItemCount();
        while (kept && faces[kept - 1] >= P.m_iFaceCount)
            --kept;
        // Faces past those the level below holds: the levels disagree on their faces, and
        // children made for the others would not be the person's. The level stays as it was.
        if (!TV_CHECK(kept == faces.GetItemCount())) {
            L.m_bParentsUnknown = true;
            return false;
        }
        // Nothing to split is a success, and the level is not touched.
        if (!faces.HasItems())
            return true;
    } else if (!TV_CHECK(L.m_iFaceCount == 0)) {
        // Polygons are split all at once, into an empty level.
        return false;
    }

    // A level that was not made by GetNextLevel takes the totals it would have had.
    const LevelTotals expected = LevelTotals::Next(P);
    if (!L.m_iTotalFaceCount || polygons) {
        L.m_iTotalFaceCount = unsigned(std::min<uint64_t>(expected.faces, 0xFFFFFFFFu));
        L.m_iTotalVertexCount = unsigned(std::min<uint64_t>(expected.vertices, 0xFFFFFFFFu));
        L.m_iGlobalVertexBound = unsigned(std::min<uint64_t>(expected.bound, 0xFFFFFFFFu));
    }
    // Counted in 64 bits so that the product cannot wrap. A triangle gives three children and a
    // quad four, so 1000 listed triangles make 3000 faces.
    const uint64_t created = polygons ? expected.faces : uint64_t(faces.GetItemCount()) * m_shape.k;
    LevelTotals held;
    // A partial level may already hold faces, so the larger of its total and its count after this
    // run has to fit as well.
    held.faces = std::max<uint64_t>(L.m_iTotalFaceCount, uint64_t(L.m_iFaceCount) + created);
    held.vertices = L.m_iTotalVertexCount;
    held.bound = L.m_iGlobalVertexBound;
    if (!expected.Fits() || !held.Fits()) {
        LevelTotals::ReportTooLarge(L.GetLevelIndex(), expected.Fits() ? held : expected);
        return false;
    }

    if (MeshSwitches::s_bVerbose)
        Log(" New faces: %d\n", int(created));
    General::Progress().Start(QStringLiteral("subdividing..."), 10, 10);
    // Must come before any of the three ways: they number new vertices from the m_iNext set here,
    // and their failures restore from this state.
    Snapshot();
    bool ok;
    if (polygons)
        ok = Polygons();
    else if (L.m_iFaceCount == 0 && L.m_iVertexCount == 0 && P.m_bFull && faces.GetItemCount() == P.m_iFaceCount &&
             created == L.m_iTotalFaceCount)
        ok = P.WithFaces([&](const auto &parents) { return Whole(parents); });
    else
        ok = P.WithFaces([&](const auto &parents) { return Listed(parents, faces); });
    // The three ways have already gone through Fail when they return false.
    if (!ok)
        return false;
    ok = Finish(faces, unsigned(created));
    General::Progress().End();
    return ok;
}

Quad LevelSubdivision::BlankQuad()
{
    // An adjacency of -1 means an open edge. Listed and Polygons write only the links they find,
    // so the slots they leave alone read as open.
    Quad blank{};
    blank.m_iOctree = 0xFFFFFFFFu;
    blank.m_iStamp = 0;
    for (unsigned c = 0; c < 4; ++c) {
        blank.m_iIndices[c] = MeshFlags::kBlankCorner;
        blank.m_iAdjacent[c] = -1;
        blank.m_iTCI[c] = int32_t(MeshFlags::kNoTC);
    }
    return blank;
}

bool LevelSubdivision::GrowFaces(unsigned count, bool blank)
{
    // Only the store grows here. L.m_iFaceCount stays at the old count until Finish, so the ways
    // can still use it as the index of their first child. On failure the caller has to call Fail.
    const unsigned first = L.m_iFaceCount;
    if (!L.m_pQuads.SetItemCount(first + count, true)) {
        Log(" Cannot allocate created face array.\n");
        return false;
    }
    PrepareInPieces(L.m_pQuads.GetBuffer() + first, size_t(count) * sizeof(Quad));
    if (blank)
        std::fill(L.m_pQuads.begin() + first, L.m_pQuads.end(), BlankQuad());
    General::Progress().Advance();
    return true;
}

// Runs after the faces and m_iNext are final. MakeRelative comes behind the last step that can
// fail, because Restore does not turn offsets back into positions.
bool LevelSubdivision::Finish(const General::Store<unsigned int> &faces, unsigned created)
{
    const unsigned first = m_state.faces;
    const bool makeTCs = P.m_iTCCount && (L.m_iTCCount || MeshSwitches::s_bCreateTCs);
    if (makeTCs) {
        // A level without coordinates has them all made again, old faces too.
        const unsigned from = L.m_iTCCount ? first : 0;
        // The old faces are about to lose their coordinate indices, so these are saved for
        // Restore, four to a face: corner 2 of face 5 goes to entry 22.
        if (from < first) {
            if (!m_aOldTCI.SetItemCount(first * 4, false))
                return Fail();
            for (unsigned f = 0; f < first; ++f)
                for (unsigned c = 0; c < 4; ++c)
                    m_aOldTCI[f * 4 + c] = L.m_pQuads[f].m_iTCI[c];
        }
        for (unsigned f = from; f < first + created; ++f)
            for (int32_t &tci : L.m_pQuads[f].m_iTCI)
                tci = int32_t(MeshFlags::kNoTC);
    }
    L.m_iCreatedFaces += created;
    L.m_iFaceCount = first + created;
    L.TopologyChanged();
    L.m_bPartitionsBuilt = false;
    L.m_bAdjacencyValid = true;

    // The store is sized before the coordinates are made, so that a refusal here is undone
    // as simply as any before it.
    if (!L.m_aCCPositions.SetItemCount(m_iNext, true)) {
        Log("Cannot allocate CC pos array\n");
        return Fail();
    }
    // Without this test a store that was already longer than m_iNext would make the unsigned
    // difference below wrap to a huge size.
    if (m_iNext > m_state.cc)
        PrepareInPieces(L.m_aCCPositions.GetBuffer() + m_state.cc,
                          size_t(m_iNext - m_state.cc) * sizeof(General::Vector));
    // This is the count of old and new vertices together, not the number added.
    L.m_iNewVertexCount = m_iNext;
    General::Progress().Advance();

    const bool pendingTCs = first && uint32_t(L.m_pQuads[first - 1].m_iTCI[0]) == MeshFlags::kNoTC;
    if (makeTCs && !pendingTCs && !L.UpdateTCs(faces, first))
        return Fail();

    // The existing vertices keep their detail as offsets from the positions to come.
    L.MakeRelative();
    // Listed leaves the map sorted by global index, while ParentGlobal reads it by position once
    // this level is the one below.
    L.m_aFaceMap.Sort(General::Map::kByFirst);
    return true;
}

// Keeps counts, flags and sort modes but no contents. Old quads that a run overwrites are logged
// apart, in m_aResolved and m_aOldTCI.
void LevelSubdivision::Snapshot()
{
    m_state.faces = L.m_iFaceCount;
    m_state.quads = L.m_pQuads.GetItemCount();
    m_state.faceMap = L.m_aFaceMap.GetItemCount();
    m_state.vertexMap = L.m_aVertexMap.GetItemCount();
    m_state.faceMapMode = L.m_aFaceMap.GetSortMode();
    m_state.vertexMapMode = L.m_aVertexMap.GetSortMode();
    m_state.cc = L.m_aCCPositions.GetItemCount();
    m_state.tcCount = L.m_iTCCount;
    m_state.tcs = L.m_pTCs.GetItemCount();
    m_state.created = L.m_iCreatedFaces;
    m_state.newVertices = L.m_iNewVertexCount;
    m_state.totalFaces = L.m_iTotalFaceCount;
    m_state.totalVertices = L.m_iTotalVertexCount;
    m_state.bound = L.m_iGlobalVertexBound;
    m_state.openEdges = L.m_iOpenEdges;
    m_state.full = L.m_bFull;
    m_state.facesRemoved = L.m_bFacesRemoved;
    m_state.adjacencyValid = L.m_bAdjacencyValid;
    m_state.partitionsBuilt = L.m_bPartitionsBuilt;
    m_iNext = L.m_iVertexCount;
}

void LevelSubdivision::Restore()
{
    // The word index packs face and slot as face * 4 + slot, so 22 is slot 2 of face 5.
    for (const General::IntPair &word : m_aResolved)
        L.m_pQuads[unsigned(word.first) / 4].m_iAdjacent[unsigned(word.first) % 4] = word.second;
    m_aResolved.Clear();
    // Empty unless Finish had begun to remake the coordinates of old faces.
    for (unsigned i = 0; i < m_aOldTCI.GetItemCount(); ++i)
        L.m_pQuads[i / 4].m_iTCI[i % 4] = m_aOldTCI[i];
    m_aOldTCI.Clear();
    L.m_pQuads.SetItemCount(m_state.quads, true);
    // The pairs added carry the new local indices, so they sort behind the old ones.
    auto truncate = [](General::Map &map, unsigned count, int mode) {
        if (map.GetItemCount() == count)
            return;
        // Cutting the tail is right only in this order. With pairs 0 to 9 held and 10 to 14 added,
        // a map sorted by global index may have the new ones anywhere among the old.
        map.Sort(General::Map::kByFirst);
        map.SetItemCount(count, true);
        if (mode != General::Map::kUnsorted)
            map.Sort(mode);
    };
    truncate(L.m_aFaceMap, m_state.faceMap, m_state.faceMapMode);
    truncate(L.m_aVertexMap, m_state.vertexMap, m_state.vertexMapMode);
    L.m_aCCPositions.SetItemCount(m_state.cc, true);
    L.m_iTCCount = m_state.tcCount;
    L.m_pTCs.SetItemCount(m_state.tcs, true);
    L.m_iFaceCount = m_state.faces;
    L.TopologyChanged();
    L.m_iCreatedFaces = m_state.created;
    L.m_iNewVertexCount = m_state.newVertices;
    L.m_iTotalFaceCount = m_state.totalFaces;
    L.m_iTotalVertexCount = m_state.totalVertices;
    L.m_iGlobalVertexBound = m_state.bound;
    L.m_iOpenEdges = m_state.openEdges;
    L.m_bFull = m_state.full;
    L.m_bFacesRemoved = m_state.facesRemoved;
    L.m_bAdjacencyValid = m_state.adjacencyValid;
    L.m_bPartitionsBuilt = m_state.partitionsBuilt;
}

// Valid only after Snapshot: before it m_state is all zeros, and restoring that would empty the
// level. The refusals early in Run therefore return false directly. The result is always false, so
// callers can write `return Fail()`.
bool LevelSubdivision::Fail()
{
    Restore();
    General::Progress().End();
    return false;
}
