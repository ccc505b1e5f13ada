// Bringing faces back from a level's partial-level swap files.
//
// Everything that can fail is done before the level changes: the records are read into
// work stores and the level's stores are grown first. A restoration that fails therefore
// leaves the level as it was. A face one of whose vertices is neither on the level nor
// in the vertex swap file is not brought back: it stays in the caller's list.
#include "foundation/Progress.h"
#include "foundation/ShellServices.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/levels/SubdivLevel.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace LevelBits;

namespace {

constexpr unsigned kRestored = 0x7FFFFFFF;

const General::IntPair *FindFirst(General::Map &map, unsigned key)
{
    const General::IntPair probe{int(key), 0};
    return map.Find(&probe);
}

const General::IntPair *FindSecond(General::Map &map, unsigned key)
{
    const General::IntPair probe{0, int(key)};
    return map.Find(&probe);
}

// Grows a store to `count` items, keeping its items. When memory for the old and the new
// buffer together is refused, the items are parked in an anonymous file while the store
// is made anew. False (the store as it was) when that fails too.
template <class T>
bool GrowKeeping(General::Store<T> &store, unsigned count, const char *message)
{
    if (store.SetItemCount(count, true))
        return true;
    Log("%s", message);
    const unsigned held = store.GetItemCount();
    std::FILE *park = held ? std::tmpfile() : nullptr;
    if (!park)
        return false;
    bool ok = std::fwrite(store.begin(), sizeof(T), held, park) == held;
    if (ok) {
        store.Clear();
        ok = store.SetItemCount(count, false);
        if (!ok)
            store.SetItemCount(held, false);
        std::rewind(park);
        const bool back = std::fread(store.begin(), sizeof(T), held, park) == held;
        ok = ok && back;
        Log(ok ? "  Temporary disk swap succeeded.\n" : "  Temporary disk swap failed.\n");
    }
    std::fclose(park);
    return ok;
}

template <class Face>
class Restoration {
public:
    static constexpr unsigned kSides = Face::kCorners;

    Restoration(SubdivLevel &level, General::Store<Face> &faces) : L(level), m_faces(faces) {}

    bool Run(General::Store<unsigned int> &list, bool relink, bool all, const General::Store<bool> *firstMarks,
             bool markHidden, const General::Store<unsigned int> *vertices);

private:
    unsigned Requested(unsigned j) const { return m_bListed ? (*m_pList)[j] : j; }
    bool ReadFaces(const QString &base);
    bool Plausible(Face &face) const;
    bool ReadVertices(const QString &base, const General::Store<unsigned int> *also);
    bool Grow();
    bool Fits() const;
    void Commit(const General::Store<bool> *firstMarks, bool relink);
    bool End(bool result)
    {
        General::Progress().End();
        return result;
    }

    SubdivLevel &L;
    General::Store<Face> &m_faces;
    General::Store<unsigned int> *m_pList = nullptr;
    bool m_bListed = false;   // the list names the faces (else global faces 0, 1, ...)
    bool m_bCallers = false;  // the list is the caller's: restored entries leave it
    bool m_bMadePartial = false;
    unsigned m_iCount = 0;  // faces asked for
    unsigned m_iOldFaces = 0, m_iOldVertices = 0;
    General::Map m_faceIndex{0, "unknown map"}, m_vertexIndex{0, "unknown map"};
    // The faces found, in list order: the list entry, its global face and the record read.
    General::Store<unsigned int> m_aEntries{"subdiv restorefaces entries"};
    General::Store<Face> m_aIncoming{"subdiv restorefaces faces"};
    // Global vertices to bring back, ascending, and their records.
    General::Store<unsigned int> m_aVertexList{"subdiv restorefaces vertexlist"};
    General::Store<Vertex> m_aVertices{"subdiv restorefaces vertices"};
    General::Store<General::Vector> m_aCC{"subdiv restorefaces ccpositions"};
};

template <class Face>
bool Restoration<Face>::ReadFaces(const QString &base)
{
    SwapRecordFile file;
    if (!file.Open(LevelSwapFiles::Path(base, LevelSwapFiles::kFaces), "rb", sizeof(Face)))
        return false;
    if (!LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(base, LevelSwapFiles::kFaceIndex), file.GetRecordCount(),
                                   m_faceIndex))
        return false;
    General::Map order(0, "subdiv restorefaces order");
    // A request in ascending order (the usual one: a whole parked level) walks the index once;
    // any other order searches it for each face.
    bool ascending = true;
    for (unsigned j = 1; j < m_iCount && ascending; ++j)
        ascending = Requested(j - 1) < Requested(j);
    const unsigned indexed = m_faceIndex.GetItemCount();
    unsigned cursor = 0;
    for (unsigned j = 0; j < m_iCount; ++j) {
        const unsigned global = Requested(j);
        const General::IntPair *found = nullptr;
        if (ascending) {
            while (cursor < indexed && unsigned(m_faceIndex[cursor].first) < global)
                ++cursor;
            if (cursor < indexed && unsigned(m_faceIndex[cursor].first) == global)
                found = &m_faceIndex[cursor];
        } else {
            found = FindFirst(m_faceIndex, global);
        }
        if (found && (order.Add({found->second, int(order.GetItemCount())}) < 0 || m_aEntries.Add(j) < 0))
            return false;
    }
    order.Sort(General::Map::kByFirst);
    if (!m_aIncoming.SetItemCount(order.GetItemCount(), false) ||
        !file.ReadSorted(order, [&](unsigned i, const unsigned char *record) {
            std::memcpy(&m_aIncoming[i], record, sizeof(Face));
        }))
        return false;
    unsigned kept = 0;
    for (unsigned i = 0; i < m_aIncoming.GetItemCount(); ++i) {
        if (!Plausible(m_aIncoming[i])) {
            Log(" Face %u cannot be restored: its record does not fit the level\n", Requested(m_aEntries[i]));
            continue;
        }
        m_aIncoming[kept] = m_aIncoming[i];
        m_aEntries[kept++] = m_aEntries[i];
    }
    m_aIncoming.SetItemCount(kept, true);
    m_aEntries.SetItemCount(kept, true);
    return true;
}

template <class Face>
bool Restoration<Face>::Plausible(Face &face) const
{
    // Records are written with global vertices and with every neighbour as absent or open;
    // anything else (a damaged file that came in with a scene) is not taken as it stands.
    const unsigned bound = L.m_iGlobalVertexBound ? L.m_iGlobalVertexBound : L.m_iTotalVertexCount;
    for (unsigned c = 0; c < kSides; ++c)
        if (CornerVertex(face, c) >= bound)
            return false;
    for (int32_t &entry : face.m_iAdjacent)
        if (entry != -1 && (uint32_t(entry) < kAbsentNeighbour ||
                            (uint32_t(entry) - kAbsentNeighbour) / kSides >= L.m_iTotalFaceCount))
            entry = -1;
    return true;
}

template <class Face>
bool Restoration<Face>::ReadVertices(const QString &base, const General::Store<unsigned int> *also)
{
    // The vertices the incoming faces need, and those asked for, that the level does not hold,
    // ascending: marked by global index rather than listed and sorted, as a whole level's faces
    // name each vertex about four times. Plausible() kept every corner below the bound.
    L.m_aVertexMap.Sort(General::Map::kBySecond);
    enum : unsigned char { kUnknown, kNeeded, kHeld };
    const unsigned bound = L.m_iGlobalVertexBound ? L.m_iGlobalVertexBound : L.m_iTotalVertexCount;
    General::Store<unsigned char> state("subdiv restorefaces vertexstate");
    if (!state.SetItemCount(bound, false))
        return false;
    state.Fill(kUnknown);
    unsigned needed = 0;
    for (const Face &face : m_aIncoming)
        for (unsigned c = 0; c < kSides; ++c) {
            unsigned char &mark = state[CornerVertex(face, c)];
            if (mark == kUnknown) {
                mark = FindSecond(L.m_aVertexMap, CornerVertex(face, c)) ? kHeld : kNeeded;
                needed += mark == kNeeded;
            }
        }
    if (also)
        for (const unsigned global : *also)
            if (global < bound && state[global] == kUnknown) {
                state[global] = FindSecond(L.m_aVertexMap, global) ? kHeld : kNeeded;
                needed += state[global] == kNeeded;
            }
    if (!needed)
        return true;
    if (!m_aVertexList.Reserve(needed, false))
        return false;
    for (unsigned global = 0; global < bound; ++global)
        if (state[global] == kNeeded)
            m_aVertexList.Add(global);
    state.Clear();

    const bool withCC = L.m_pPrev != nullptr;
    SwapRecordFile file, marks;
    if (!file.Open(LevelSwapFiles::Path(base, LevelSwapFiles::kVertices), "rb",
                   withCC ? LevelSwapFiles::kVertexRecordWithCC : LevelSwapFiles::kVertexRecord))
        return false;
    const QString marksPath = LevelSwapFiles::Path(base, LevelSwapFiles::kVertexMarks);
    if (!marks.Open(marksPath, "rb", 2) && QFileInfo(marksPath).size() > 0)
        return false;
    if (!LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(base, LevelSwapFiles::kVertexIndex), file.GetRecordCount(),
                                   m_vertexIndex))
        return false;

    // The record of each vertex, by one walk of the two ascending lists (a search for each
    // corner of a whole level's faces would cost more than the reading); vertices without
    // a record are missing.
    General::Map order(0, "subdiv restorefaces vertexorder");
    General::Store<unsigned int> missing("subdiv restorefaces missing");
    unsigned recorded = 0, cursor = 0;
    for (const unsigned global : m_aVertexList) {
        while (cursor < m_vertexIndex.GetItemCount() && unsigned(m_vertexIndex[cursor].first) < global)
            ++cursor;
        if (cursor < m_vertexIndex.GetItemCount() && unsigned(m_vertexIndex[cursor].first) == global) {
            if (order.Add({m_vertexIndex[cursor].second, int(recorded)}) < 0)
                return false;
            m_aVertexList[recorded++] = global;
        } else if (missing.Add(global) < 0) {
            return false;
        }
    }
    m_aVertexList.SetItemCount(recorded, true);

    // A face with a vertex that has no record stays out.
    if (missing.HasItems()) {
        unsigned kept = 0;
        for (unsigned i = 0; i < m_aIncoming.GetItemCount(); ++i) {
            bool whole = true;
            for (unsigned c = 0; c < kSides && whole; ++c) {
                const unsigned global = CornerVertex(m_aIncoming[i], c);
                whole = FindSecond(L.m_aVertexMap, global) || !std::binary_search(missing.begin(), missing.end(), global);
                if (!whole)
                    Log(" Face %u cannot be restored: vertex %u has no record\n", Requested(m_aEntries[i]), global);
            }
            if (whole) {
                m_aIncoming[kept] = m_aIncoming[i];
                m_aEntries[kept++] = m_aEntries[i];
            }
        }
        m_aIncoming.SetItemCount(kept, true);
        m_aEntries.SetItemCount(kept, true);
    }

    if (!m_aVertices.SetItemCount(recorded, false) || (withCC && !m_aCC.SetItemCount(recorded, false)))
        return false;
    order.Sort(General::Map::kByFirst);
    const bool read = file.ReadSorted(order, [&](unsigned i, const unsigned char *bytes) {
        Vertex vertex{};
        std::memcpy(&vertex.m_vPosition, bytes, 12);
        std::memcpy(&vertex.m_iStrokeID, bytes + 12, 4);
        m_aVertices[i] = vertex;
        if (withCC)
            std::memcpy(&m_aCC[i], bytes + 16, 12);
    });
    if (!read)
        return false;
    // The marks file may be shorter (a scene file does not carry it): vertices past its end
    // keep no freeze and no mask.
    if (marks.IsOpen()) {
        unsigned marked = 0;
        while (marked < order.GetItemCount() && unsigned(order[marked].first) < marks.GetRecordCount())
            ++marked;
        order.SetItemCount(marked, true);
        // A read that fails would bring the vertices back without their freeze and mask.
        if (!marks.ReadSorted(order, [&](unsigned i, const unsigned char *mark) {
                m_aVertices[i].m_cFreeze = mark[0];
                m_aVertices[i].m_cMask = mark[1];
            })) {
            Log(" Cannot read the vertex marks of level %d\n", L.GetLevelIndex());
            return false;
        }
    }
    return true;
}

template <class Face>
bool Restoration<Face>::Fits() const
{
    // Records that name one vertex at two corners of a face would come back as shreds: the
    // read-back is refused while the level is as it was. (A level's vertex count says nothing
    // here: a delete leaves vertices that no face uses.)
    QString why;
    for (unsigned i = 0; i < m_aIncoming.GetItemCount() && why.isEmpty(); ++i)
        for (unsigned c = 0; c < kSides && why.isEmpty(); ++c)
            for (unsigned d = c + 1; d < kSides; ++d)
                if (CornerVertex(m_aIncoming[i], c) == CornerVertex(m_aIncoming[i], d)) {
                    why = QCoreApplication::translate("SubdivLevel", "face %1 names vertex %2 at two corners")
                              .arg(Requested(m_aEntries[i]))
                              .arg(CornerVertex(m_aIncoming[i], c));
                    break;
                }
    // Every corner names a vertex the level holds or reads back: one that neither would be
    // pinned to vertex 0.
    L.m_aVertexMap.Sort(General::Map::kBySecond);
    for (unsigned i = 0; i < m_aIncoming.GetItemCount() && why.isEmpty(); ++i)
        for (unsigned c = 0; c < kSides; ++c) {
            const unsigned global = CornerVertex(m_aIncoming[i], c);
            const General::IntPair *held = FindSecond(L.m_aVertexMap, global);
            if (held ? unsigned(held->first) < m_iOldVertices
                     : std::binary_search(m_aVertexList.begin(), m_aVertexList.end(), global))
                continue;
            why = QCoreApplication::translate("SubdivLevel",
                                              "face %1 names vertex %2, which the level neither holds nor reads back")
                      .arg(Requested(m_aEntries[i]))
                      .arg(global);
            break;
        }
    if (why.isEmpty())
        return true;
    const QString text =
        QCoreApplication::translate("SubdivLevel", "The faces of level %1 were not read back from its files: %2.")
            .arg(L.GetLevelIndex())
            .arg(why);
    Log("%s\n", text.toUtf8().constData());
    General::Shell().SetStatusMessage(text, 2);
    return false;
}

template <class Face>
bool Restoration<Face>::Grow()
{
    const unsigned faces = m_iOldFaces + m_aIncoming.GetItemCount();
    const unsigned vertices = m_iOldVertices + m_aVertexList.GetItemCount();
    auto undo = [&]() {
        if (m_bMadePartial) {
            L.m_aFaceMap.Clear();
            L.m_bFull = true;
        }
        m_faces.SetItemCount(m_iOldFaces, true);
        L.m_pVertices.SetItemCount(m_iOldVertices, true);
        if (L.m_pPrev)
            L.m_aCCPositions.SetItemCount(m_iOldVertices, true);
        return false;
    };
    // Faces come back in list order: unless they all do, the level pairs local and global indices.
    if (L.m_bFull && m_iCount < L.m_iTotalFaceCount) {
        if (!L.MakePartial())
            return false;
        m_bMadePartial = true;
    }
    if (!GrowKeeping(m_faces, faces, " Cannot allocate restored face array.\n"))
        return undo();
    if (!GrowKeeping(L.m_pVertices, vertices, " Cannot allocate vertex array.\n"))
        return undo();
    if (L.m_pPrev && !L.m_aCCPositions.SetItemCount(vertices, true))
        return undo();
    const bool partial = !L.m_bFull;
    if ((partial && !L.m_aFaceMap.Reserve(L.m_aFaceMap.GetItemCount() + m_aIncoming.GetItemCount(), true)) ||
        !L.m_aVertexMap.Reserve(L.m_aVertexMap.GetItemCount() + m_aVertexList.GetItemCount(), true))
        return undo();
    return true;
}

template <class Face>
void Restoration<Face>::Commit(const General::Store<bool> *firstMarks, bool relink)
{
    L.MakeRelative();
    const unsigned n = kSides;
    // Faces, in list order, after the ones the level holds.
    for (unsigned i = 0; i < m_aIncoming.GetItemCount(); ++i) {
        Face face = m_aIncoming[i];
        const unsigned j = m_aEntries[i];
        face.m_iStamp = 0;
        SetSelected(face, false);
        if (relink && firstMarks && j < firstMarks->GetItemCount())
            SetActive(face, (*firstMarks)[j]);
        m_faces[m_iOldFaces + i] = face;
        if (!L.m_bFull)
            L.m_aFaceMap.Add({int(m_iOldFaces + i), int(Requested(j))});
        if (m_bCallers)
            (*m_pList)[j] = kRestored;
    }
    General::Progress().Advance();

    // Neighbours that were absent and are now held.
    L.m_aFaceMap.Sort(General::Map::kBySecond);
    const unsigned faceCount = m_iOldFaces + m_aIncoming.GetItemCount();
    for (unsigned f = 0; f < faceCount; ++f)
        for (int32_t &entry : m_faces[f].m_iAdjacent) {
            if (entry == -1 || uint32_t(entry) < kAbsentNeighbour)
                continue;
            const uint32_t value = uint32_t(entry) - kAbsentNeighbour;
            if (L.m_bFull) {
                entry = int32_t(value);
            } else if (const General::IntPair *found = FindSecond(L.m_aFaceMap, value / n)) {
                entry = int32_t(unsigned(found->first) * n + value % n);
            }
        }
    General::Progress().Advance();

    // Vertices, in ascending global order after the ones the level holds.
    for (unsigned i = 0; i < m_aVertexList.GetItemCount(); ++i) {
        L.m_aVertexMap.Add({int(m_iOldVertices + i), int(m_aVertexList[i])});
        L.m_pVertices[m_iOldVertices + i] = m_aVertices[i];
        if (L.m_pPrev)
            L.m_aCCPositions[m_iOldVertices + i] = m_aCC[i];
    }
    L.m_aVertexMap.Sort(General::Map::kBySecond);
    // Many corners look up their vertex in a table by global index (a search per corner of
    // a whole level costs more than the table); few search the map.
    const unsigned bound = L.m_iGlobalVertexBound ? L.m_iGlobalVertexBound : L.m_iTotalVertexCount;
    // The table is counted as the level's stores are; when it is refused the searches, which
    // need no memory, do its work.
    General::Store<unsigned int> local("subdiv restorefaces local");
    if (uint64_t(faceCount - m_iOldFaces) * n * 8 > bound && local.SetItemCount(bound, false)) {
        local.Fill(~0u);
        for (const General::IntPair &pair : L.m_aVertexMap)
            if (unsigned(pair.second) < bound)
                local[unsigned(pair.second)] = unsigned(pair.first);
    }
    for (unsigned f = m_iOldFaces; f < faceCount; ++f)
        for (unsigned c = 0; c < n; ++c) {
            const unsigned global = CornerVertex(m_faces[f], c);
            unsigned at = ~0u;
            if (local.HasItems()) {
                at = global < bound ? local[global] : ~0u;
            } else if (const General::IntPair *found = FindSecond(L.m_aVertexMap, global)) {
                at = unsigned(found->first);
            }
            TV_ASSERT(at != ~0u);  // every vertex was found or read
            SetCornerVertex(m_faces[f], c, at != ~0u ? at : 0);
        }
    General::Progress().Advance();

    L.m_iFaceCount = faceCount;
    L.TopologyChanged();
    L.m_iVertexCount = m_iOldVertices + m_aVertexList.GetItemCount();
    L.m_bPartitionsBuilt = false;
    L.m_bRecreateBuffers = true;
    L.MakeAbsolute();
    L.m_aSymmetry.Clear();
}

template <class Face>
bool Restoration<Face>::Run(General::Store<unsigned int> &list, bool relink, bool all,
                            const General::Store<bool> *firstMarks, bool markHidden,
                            const General::Store<unsigned int> *vertices)
{
    m_pList = &list;
    m_iOldFaces = std::min(L.m_iFaceCount, m_faces.GetItemCount());
    m_iOldVertices = std::min(L.m_iVertexCount, L.m_pVertices.GetItemCount());
    if (all && L.m_bFull)
        all = false;
    if (all) {
        // Every global face the level lacks.
        list.SetItemCount(0, true);
        L.m_aFaceMap.Sort(General::Map::kBySecond);
        unsigned cursor = 0;
        for (unsigned g = 0; g < L.m_iTotalFaceCount; ++g) {
            while (cursor < L.m_aFaceMap.GetItemCount() && unsigned(L.m_aFaceMap[cursor].second) < g)
                ++cursor;
            if ((cursor >= L.m_aFaceMap.GetItemCount() || unsigned(L.m_aFaceMap[cursor].second) != g) &&
                list.Add(g) < 0)
                return false;
        }
    }
    m_bListed = list.HasItems() || all;
    m_bCallers = list.HasItems() && !all;
    m_iCount = m_bListed ? list.GetItemCount() : L.m_iTotalFaceCount;

    General::ProgressMeter &progress = General::Progress();
    progress.Start(QStringLiteral("restoring..."), 12, 12);
    if (MeshSwitches::s_bVerbose)
        Log("Restoring %d faces to level %d\n", int(m_iCount), L.GetLevelIndex());
    const QString base = L.GetSwapFileName();
    if (base.isEmpty() || !ReadFaces(base))
        return End(false);
    progress.Advance();
    if (!m_aIncoming.HasItems())
        return End(true);
    if (!ReadVertices(base, vertices))
        return End(false);
    progress.Advance();
    if (!m_aIncoming.HasItems())
        return End(true);
    if (!Fits() || !Grow())
        return End(false);
    progress.Advance();

    Commit(firstMarks, relink);
    TV_ASSERT(L.m_iFaceCount <= L.m_iTotalFaceCount && L.m_iVertexCount <= L.m_iTotalVertexCount);
    if (MeshSwitches::s_bVerbose)
        Log(" Restored: %d faces, %d vertices\n", int(m_aIncoming.GetItemCount()), int(m_aVertexList.GetItemCount()));
    // The caller's list keeps, sorted, the faces that had no record.
    if (m_bCallers) {
        std::sort(list.begin(), list.end(), [](unsigned a, unsigned b) { return int(a) < int(b); });
        list.SetItemCount(list.GetItemCount() - m_aIncoming.GetItemCount(), true);
    }
    if (relink && !L.RelinkFaces(m_iOldFaces, markHidden))
        return End(false);
    // The faces and vertices brought back carry their own freeze.
    L.RecountMarks();
    return End(true);
}

}  // namespace

bool SubdivLevel::RestoreFaces(General::Store<unsigned int> &globals, bool relink, bool all,
                               const General::Store<bool> *firstMarks, bool markHidden,
                               const General::Store<unsigned int> *vertices)
{
    if (m_iFaceCount == m_iTotalFaceCount || m_aGenericFaces.HasItems() ||
        (m_pPrev && m_pPrev->m_aGenericFaces.HasItems()))
        return true;
    return WithFaces([&](auto &faces) {
        using Face = std::remove_reference_t<decltype(faces[0])>;
        return Restoration<Face>(*this, faces).Run(globals, relink, all, firstMarks, markHidden, vertices);
    });
}

void SubdivLevel::ForgetRestoredRecords()
{
    if (!m_bFacesRemoved || !m_cParked.IsEmpty() || m_sSwapBase.isEmpty())
        return;
    General::Map faces(0, "forget restored faces"), vertices(0, "forget restored vertices");
    if (!LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(m_sSwapBase, LevelSwapFiles::kFaceIndex), 0xFFFFFFFFu, faces) ||
        !LevelSwapFiles::ReadIndex(LevelSwapFiles::Path(m_sSwapBase, LevelSwapFiles::kVertexIndex), 0xFFFFFFFFu,
                                   vertices))
        return;
    if (m_aFaceMap.HasItems())
        m_aFaceMap.Sort(General::Map::kBySecond);
    for (const General::IntPair &pair : faces) {
        const General::IntPair key{0, pair.first};
        const General::IntPair *held = m_aFaceMap.HasItems() ? m_aFaceMap.Find(&key) : nullptr;
        if (m_aFaceMap.HasItems() ? !held || unsigned(held->first) >= m_iFaceCount : unsigned(pair.first) >= m_iFaceCount)
            return;
    }
    ResetVertexMapCursor();
    for (const General::IntPair &pair : vertices) {
        const int local = m_aVertexMap.HasItems() ? FindInVertexMap(unsigned(pair.first)) : pair.first;
        if (local < 0 || unsigned(local) >= m_iVertexCount)
            return;
    }
    if (QString why; !LevelSwapFiles::CutBack(m_sSwapBase, LevelSwapFiles::Lengths{}, why)) {
        Log("%s\n", why.toUtf8().constData());
        return;
    }
    m_bFacesRemoved = false;
}
