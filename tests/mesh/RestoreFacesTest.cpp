/*
 * Checks that faces taken out of a level come back from the swap files unchanged. The fixture
 * splits a jittered cube twice, gives its vertices distinct data and records faces and positions
 * by global index, because restored faces get new local numbers. The usual path is to remove some
 * faces, call RestoreFaces with global numbers and compare; after a successful call the list holds
 * the faces that were not restored. Other tests alter the swap files or limit memory first and
 * check what is refused.
 */
#include "SubdivisionFixtures.h"
#include "foundation/Memory.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/core/MeshSwitches.h"
#include "support/IndexLists.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace SubdivisionFixtures;
using namespace LevelBits;

namespace {

// A face as the full level knows it: corners as global vertices, neighbours as global faces.
struct GlobalFace {
    unsigned corners[4];
    int64_t neighbours[4];
    unsigned flags[4];
    bool operator==(const GlobalFace &) const = default;
};

class RestoreFacesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Recorder().tempFolder = m_dir.Path();
        m_base = MakeJitteredCube();
        AddLevel(*m_base);
        m_level = &AddLevel(*m_base);  // level 2: 96 faces, 98 vertices
        // Sculpted detail, stamps and marks, so that records can be told apart.
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v) {
            Vertex &vertex = m_level->m_pVertices[v];
            vertex.m_vPosition += Vector(0.01f * float(v % 7), 0.02f, -0.01f * float(v % 3));
            vertex.m_iStrokeID = int32_t(100 + v);
            vertex.m_cMask = uint8_t(v % 200);
            vertex.m_cFreeze = v % 2 ? 255 : 0;
        }
        m_before = Faces();
        m_positions = Positions();
    }
    // The limit holds for the whole process, so it is lifted even if a test stops at a failed
    // assert.
    void TearDown() override { General::SetMemoryLimit(~uint64_t(0)); }

    unsigned Global(unsigned face)
    {
        // The lookup below is by position, which matches the local number only while the map is
        // sorted by it. A full level has no use for the map, as local and global numbers agree.
        m_level->m_aFaceMap.Sort(General::Map::kByFirst);
        return m_level->m_bFull ? face : unsigned(m_level->m_aFaceMap[face].second);
    }
    std::map<unsigned, GlobalFace> Faces()
    {
        std::map<unsigned, GlobalFace> faces;
        for (unsigned f = 0; f < m_level->m_iFaceCount; ++f) {
            const Quad &q = m_level->m_pQuads[f];
            GlobalFace g{};
            for (unsigned c = 0; c < 4; ++c) {
                g.corners[c] = GlobalVertex(*m_level, CornerVertex(q, c));
                g.flags[c] = q.m_iIndices[c] & ~MeshFlags::kIndexMask;
                const int32_t a = q.m_iAdjacent[c];
                // -1 has to be tested first, because as an unsigned number it is also above
                // kAbsentNeighbour. Dividing by 4 drops the slot: kAbsentNeighbour + 7 gives
                // global face 1, while a plain 7 gives local face 1, which Global translates. A
                // neighbour thus compares equal whether it is in the level or out.
                g.neighbours[c] = a == -1 ? -1
                                  : uint32_t(a) >= kAbsentNeighbour ? int64_t((uint32_t(a) - kAbsentNeighbour) / 4)
                                                                      : int64_t(Global(unsigned(a) / 4));
            }
            g.flags[1] &= ~MeshFlags::kBit31;  // the selected bit is not kept
            faces[Global(f)] = g;
        }
        return faces;
    }
    std::map<unsigned, std::pair<Vector, int>> Positions()
    {
        std::map<unsigned, std::pair<Vector, int>> positions;
        for (unsigned v = 0; v < m_level->m_iVertexCount; ++v) {
            const Vertex &vertex = m_level->m_pVertices[v];
            // Packs stamp and marks in one number. Mask and freeze add up to at most 97 + 255,
            // below 1000, so they do not reach into the stamp: vertex 5 gives 105 * 1000 + 5 + 255
            // = 105260.
            positions[GlobalVertex(*m_level, v)] = {vertex.m_vPosition,
                                                    vertex.m_iStrokeID * 1000 + vertex.m_cMask + vertex.m_cFreeze};
        }
        return positions;
    }
    void ExpectAsBefore()
    {
        EXPECT_EQ(Faces(), m_before);
        const auto positions = Positions();
        ASSERT_EQ(positions.size(), m_positions.size());
        for (const auto &[global, value] : m_positions) {
            ASSERT_TRUE(positions.count(global)) << global;
            // Positions get a tolerance, since they pass through the swap file as offsets from the
            // Catmull-Clark positions and are added back in floating point.
            EXPECT_LT((positions.at(global).first - value.first).Length(), 1e-5f) << global;
            EXPECT_EQ(positions.at(global).second, value.second) << global;
        }
    }
    // Takes local numbers, unlike RestoreFaces, which takes global ones. On a full level they are
    // the same.
    bool Remove(std::initializer_list<unsigned> faces)
    {
        General::Store<unsigned int> list = List(faces);
        return m_level->RemoveFaces(list, false);
    }

    TempDir m_dir;
    std::unique_ptr<SubdivLevel> m_base;
    SubdivLevel *m_level = nullptr;
    std::map<unsigned, GlobalFace> m_before;
    std::map<unsigned, std::pair<Vector, int>> m_positions;
};

}  // namespace

TEST_F(RestoreFacesTest, ALevelHoldingAllItsFacesIsLeftAlone)
{
    General::Store<unsigned int> list = List({3});
    EXPECT_TRUE(m_level->RestoreFaces(list, true, false, nullptr, true));
    EXPECT_EQ(Vec(list), (std::vector<unsigned>{3}));
    ExpectAsBefore();
}

TEST_F(RestoreFacesTest, RemovedFacesComeBackWithTheirRecordsAndVertices)
{
    ASSERT_TRUE(Remove({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(m_level->m_iFaceCount, 86u);
    const unsigned vertices = m_level->m_iVertexCount;
    ASSERT_LT(vertices, 98u);
    General::Store<unsigned int> list = List({7, 2, 9, 0, 1, 3, 4, 5, 6, 8});
    ASSERT_TRUE(m_level->RestoreFaces(list, false, false, nullptr, true));
    EXPECT_FALSE(list.HasItems());
    EXPECT_EQ(m_level->m_iFaceCount, 96u);
    // All faces are back but not in their old places: local 86 is global 7, so the level still
    // needs its face map and does not count as full.
    EXPECT_FALSE(m_level->m_bFull);
    ExpectAsBefore();
    // The restored faces follow in list order, the missing vertices in global order.
    EXPECT_EQ(Global(86), 7u);
    EXPECT_EQ(Global(87), 2u);
    for (unsigned v = vertices + 1; v < m_level->m_iVertexCount; ++v)
        EXPECT_LT(GlobalVertex(*m_level, v - 1), GlobalVertex(*m_level, v));
    EXPECT_TRUE(Recorder().LogContains("Restoring 10 faces to level 2\n"));
    EXPECT_TRUE(Recorder().LogContains(" Restored: 10 faces"));
}

TEST_F(RestoreFacesTest, FacesWithoutARecordStayInTheList)
{
    // Faces outside the worked region leave no record when removed.
    SetActive(m_level->m_pQuads[20], false);
    ASSERT_TRUE(Remove({20, 21, 22}));
    // 90 never left the level and 20 has no record, so only 21 and 22 can come back: 93 + 2 = 95
    // faces.
    General::Store<unsigned int> list = List({90, 22, 20, 21});
    ASSERT_TRUE(m_level->RestoreFaces(list, false, false, nullptr, true));
    EXPECT_EQ(Vec(list), (std::vector<unsigned>{20, 90}));
    EXPECT_EQ(m_level->m_iFaceCount, 95u);
    // The neighbours of 20 still name it as absent, which Faces reads as the same global number,
    // so only the entry of 20 itself has to go.
    m_before.erase(20);
    m_positions = Positions();
    EXPECT_EQ(Faces(), m_before);
}

TEST_F(RestoreFacesTest, AbsentNeighboursArePendingUntilTheyComeBack)
{
    // Faces 0 and 1 are neighbours (children of one parent).
    ASSERT_TRUE(Remove({0, 1}));
    General::Store<unsigned int> first = List({0});
    ASSERT_TRUE(m_level->RestoreFaces(first, false, false, nullptr, true));
    const Quad &zero = m_level->m_pQuads[m_level->m_iFaceCount - 1];
    // Face 1 is still out, so edge 1 of face 0 names it in global form: face 1, slot 3.
    EXPECT_EQ(uint32_t(zero.m_iAdjacent[1]), kAbsentNeighbour + 1 * 4 + 3);
    General::Store<unsigned int> second = List({1});
    ASSERT_TRUE(m_level->RestoreFaces(second, false, false, nullptr, true));
    ExpectAsBefore();
}

TEST_F(RestoreFacesTest, AllBringsBackEveryFaceAndRelinks)
{
    ASSERT_TRUE(Remove({5, 40, 41, 95}));
    General::Store<unsigned int> list("test list");
    ASSERT_TRUE(m_level->RestoreFaces(list, true, true, nullptr, true));
    EXPECT_EQ(m_level->m_iFaceCount, 96u);
    EXPECT_EQ(m_level->m_iHiddenFaces, 0u);
    EXPECT_EQ(m_level->m_aFaceIndexTable.GetItemCount(), 96u);
    ExpectAsBefore();
}

// Records are written in record order, those close together in one write with the records
// between them: the records between may be the only copy of faces still out of the level.
TEST_F(RestoreFacesTest, FacesStillOutSurviveARemovalWrittenAroundTheirRecords)
{
    General::Store<unsigned int> every("test every"), odd("test odd"), held("test held"), all("test all");
    for (unsigned g = 0; g < 96; ++g) {
        every.Add(g);
        if (g % 2)
            odd.Add(g);
    }
    ASSERT_TRUE(m_level->RemoveFaces(every, false));
    ASSERT_TRUE(m_level->RestoreFaces(odd, false, false, nullptr, true));
    ASSERT_EQ(m_level->m_iFaceCount, 48u);
    // Local numbers again: the 48 odd faces now sit at 0 to 47. The even faces stay out
    // throughout, so a record overwritten by this second removal would bring one of them back
    // wrong.
    for (unsigned f = 0; f < m_level->m_iFaceCount; ++f)
        held.Add(f);
    ASSERT_TRUE(m_level->RemoveFaces(held, false));
    ASSERT_TRUE(m_level->RestoreFaces(all, true, true, nullptr, true));
    EXPECT_EQ(m_level->m_iFaceCount, 96u);
    ExpectAsBefore();
}

TEST_F(RestoreFacesTest, AFaceWhoseVertexHasNoRecordIsNotRestored)
{
    // The children 28..31 of one parent go with their centre; the centre's record is lost.
    ASSERT_TRUE(Remove({28, 29, 30, 31, 60}));
    const QString index = LevelSwapFiles::Path(m_level->GetSwapFileName(), LevelSwapFiles::kVertexIndex);
    QByteArray pairs = TempDir::Read(index);
    // Face 28 is child 0 of its parent, and corner 2 of that child is the centre all four children
    // share. No staying face uses it, so it went out with them.
    const unsigned lost = m_before.at(28).corners[2];
    QByteArray kept;
    // Each pair is 8 bytes with the global vertex first; leaving out one pair makes its record
    // impossible to find while the record itself stays.
    for (int i = 0; i + 8 <= pairs.size(); i += 8) {
        uint32_t global = 0;
        std::memcpy(&global, pairs.constData() + i, 4);
        if (global != lost)
            kept.append(pairs.mid(i, 8));
    }
    ASSERT_LT(kept.size(), pairs.size()) << "the vertex was not swapped out";
    TempDir::Write(index, kept);
    General::Store<unsigned int> list = List({30, 60, 28, 29, 31});
    ASSERT_TRUE(m_level->RestoreFaces(list, false, false, nullptr, true));
    // One missing vertex holds back all four faces that use it, but not face 60.
    EXPECT_EQ(Vec(list), (std::vector<unsigned>{28, 29, 30, 31}));
    EXPECT_TRUE(Recorder().LogContains("Face 30 cannot be restored"));
    for (unsigned f = 0; f < m_level->m_iFaceCount; ++f)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_LT(CornerVertex(m_level->m_pQuads[f], c), m_level->m_iVertexCount);
    EXPECT_EQ(m_level->m_iFaceCount, 92u);
    EXPECT_EQ(Faces().at(60), m_before.at(60));
}

TEST_F(RestoreFacesTest, RefusedMemoryLeavesTheLevelAsItWas)
{
    ASSERT_TRUE(Remove({10, 11, 12, 13, 50}));
    // The state to keep is the one after the removal, with five faces out, so the fixture's
    // snapshots are replaced.
    m_before = Faces();
    m_positions = Positions();
    unsigned refused = 0;
    for (uint64_t extra = 0; extra < 40000; extra += 200) {
        // Built anew for each attempt, as RestoreFaces changes its list, and before the limit is
        // set, so extra is the memory the call itself may take.
        General::Store<unsigned int> list = List({10, 11, 12, 13, 50});
        General::SetMemoryLimit(General::GetCountedMemory() + extra);
        const bool ok = m_level->RestoreFaces(list, false, false, nullptr, true);
        General::SetMemoryLimit(~uint64_t(0));
        if (ok)
            break;
        ++refused;
        ExpectAsBefore();
    }
    EXPECT_GT(refused, 0u);
}

// Face records that would bring the level back in shreds, one naming a vertex at two of its
// corners: the read-back is refused and told, and the level is as it was.
TEST_F(RestoreFacesTest, RecordsThatWouldShredTheLevelAreRefusedAndChangeNothing)
{
    struct Damage {
        const char *name;
        bool whole;  // every face removed and brought back
        const char *told;
    };
    for (const Damage damage : {Damage{"a corner named twice", false, "at two corners"}}) {
        SCOPED_TRACE(damage.name);
        // Runs a second time after the framework's own call, so that the damage is done to a
        // freshly built level.
        SetUp();
        std::vector<unsigned> faces;
        for (unsigned f = 0; f < (damage.whole ? 96u : 4u); ++f)
            faces.push_back(f);
        General::Store<unsigned int> removed = List({});
        for (unsigned f : faces)
            removed.Add(f);
        ASSERT_TRUE(m_level->RemoveFaces(removed, false));
        // Vertex x of face 0, and a vertex y that shares no face with it.
        const unsigned x = m_before.at(0).corners[0];
        std::vector<unsigned> near;
        for (const auto &[g, face] : m_before)
            if (std::count(face.corners, face.corners + 4, x))
                near.insert(near.end(), face.corners, face.corners + 4);
        unsigned y = 0;
        while (std::count(near.begin(), near.end(), y))
            ++y;
        const QString path = LevelSwapFiles::Path(m_level->GetSwapFileName(), LevelSwapFiles::kFaces);
        QByteArray records = TempDir::Read(path);
        ASSERT_EQ(records.size() % int(sizeof(Quad)), 0);
        for (int at = 0; at < records.size(); at += int(sizeof(Quad))) {
            Quad quad;
            std::memcpy(&quad, records.constData() + at, sizeof quad);
            for (unsigned c = 0; c < 4; ++c) {
                const unsigned corner = quad.m_iIndices[c] & MeshFlags::kIndexMask;
                // When not every face is out, corner 1 of the first record is given the vertex of
                // corner 0, and the other records stay as they are.
                const unsigned to = damage.whole ? (corner == x ? y : corner)
                                                 : (c == 1 && at == 0 ? quad.m_iIndices[0] & MeshFlags::kIndexMask
                                                                      : corner);
                quad.m_iIndices[c] = (quad.m_iIndices[c] & ~MeshFlags::kIndexMask) | to;
            }
            std::memcpy(records.data() + at, &quad, sizeof quad);
        }
        TempDir::Write(path, records);
        // Taken after the removal: a refused read-back must leave the removed faces out.
        const std::map<unsigned, GlobalFace> held = Faces();
        const unsigned vertices = m_level->m_iVertexCount;
        Recorder().Clear();
        General::Store<unsigned int> list("test list");
        for (unsigned f : faces)
            list.Add(f);
        // One bad record refuses the whole request, even the three sound faces, whereas a face
        // whose vertex has no record is merely left in the list.
        EXPECT_FALSE(m_level->RestoreFaces(list, false, false, nullptr, true));
        EXPECT_EQ(Faces(), held);
        EXPECT_EQ(m_level->m_iVertexCount, vertices);
        EXPECT_TRUE(Recorder().statusMessages.join('\n').contains(QLatin1String(damage.told)))
            << Recorder().statusMessages.join('\n').toStdString();
    }
}
