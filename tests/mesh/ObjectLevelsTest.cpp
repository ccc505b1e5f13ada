/*
 * Runs an object's subdivision levels through creation, stepping up and down, removal, parking on
 * disk and refusal, and imports texture coordinates between objects. The tests drive the object's
 * own commands, then read the levels' faces, vertices, maps and counts directly, together with the
 * messages and log kept by the recorder. Several of them write selection bits, stamps or the
 * active level by hand before a command, so bits and counts have to be kept in step by the test.
 * The memory limit and the disk switch are program-wide, so the fixture resets both after each
 * test.
 */
#include "ObjectFixtures.h"
#include "SubdivisionFixtures.h"
#include "foundation/Globals.h"
#include "foundation/Memory.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/Octree.h"
#include "mesh/object/UVImport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace SubdivisionFixtures;
using namespace LevelBits;

namespace {

// Gives each test a fresh object made from a six-face cube, with helpers that set selections and
// collect what a level shows.
class ObjectLevels : public testing::Test {
protected:
    void SetUp() override { m_object = MakeObject(*MakeJitteredCube()); }
    // Runs even when an ASSERT has ended the test early, so a memory limit lowered halfway through
    // a test does not reach the next one.
    void TearDown() override
    {
        // The largest 64-bit value, which in effect means no limit.
        General::SetMemoryLimit(~uint64_t(0));
        MeshSwitches::s_bLevelsOnDisk = false;
    }

    // Adds to the selected bits and clears none, while the count becomes the length of the list.
    // Bits and count agree if nothing was selected before and the list has no duplicates: {1, 4}
    // on an unselected cube gives two bits and a count of 2.
    static void Select(SubdivLevel &level, std::initializer_list<unsigned> faces)
    {
        for (unsigned f : faces)
            SetSelected(level.m_pQuads[f], true);
        level.m_iSelectedFaces = unsigned(faces.size());
    }
    static void SelectAll(SubdivLevel &level)
    {
        // Hidden faces are selected too, so the count can be the full face count without looking
        // at visibility.
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            SetSelected(level.m_pQuads[f], true);
        level.m_iSelectedFaces = level.m_iFaceCount;
    }
    // Positions by global vertex, of the visible faces' corners.
    static std::map<unsigned, Vector> Shown(SubdivLevel &level)
    {
        // Keyed by global vertex, so two snapshots can be compared even if the level has
        // renumbered its local vertices in between. A vertex shared by several faces is written
        // more than once, with the same value.
        std::map<unsigned, Vector> shown;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            if (IsVisible(level.m_pQuads[f]))
                for (unsigned c = 0; c < 4; ++c) {
                    const unsigned v = CornerVertex(level.m_pQuads[f], c);
                    shown[GlobalVertex(level, v)] = level.m_pVertices[v].m_vPosition;
                }
        return shown;
    }

    fixtures::ModelFixture m_model;
    fixtures::RecordingMeshHost m_host;
    // Declared last and therefore destroyed first, while the host and the model it was used with
    // still exist.
    std::unique_ptr<Object> m_object;
};

// A level's stores as bytes, so that "as it was" can be checked exactly.
QByteArray Image(SubdivLevel &level)
{
    QByteArray bytes;
    auto add = [&](const void *data, size_t size) { bytes.append(static_cast<const char *>(data), qsizetype(size)); };
    add(level.m_pQuads.begin(), level.m_pQuads.GetItemCount() * sizeof(Quad));
    add(level.m_pVertices.begin(), level.m_pVertices.GetItemCount() * sizeof(Vertex));
    add(level.m_aCCPositions.begin(), level.m_aCCPositions.GetItemCount() * sizeof(Vector));
    // The maps are compared as sorted copies, so a different storage order of the same pairs is no
    // difference, and the level's own maps are not reordered by the check.
    std::vector<General::IntPair> maps(level.m_aFaceMap.begin(), level.m_aFaceMap.end());
    auto byFirst = [](auto a, auto b) { return a.first < b.first; };
    std::sort(maps.begin(), maps.end(), byFirst);
    // Counts on a pair being two 4-byte integers, 8 bytes in all.
    add(maps.data(), maps.size() * 8);
    maps.assign(level.m_aVertexMap.begin(), level.m_aVertexMap.end());
    std::sort(maps.begin(), maps.end(), byFirst);
    add(maps.data(), maps.size() * 8);
    // The two flags are widened to 32 bits along with the counts, so the array has no padding
    // bytes that could differ by chance.
    const uint32_t counts[] = {level.m_iFaceCount, level.m_iVertexCount, level.m_iTotalFaceCount,
                               level.m_iTotalVertexCount, level.m_iHiddenFaces, level.m_bFull, level.m_bAbsolute};
    add(counts, sizeof(counts));
    return bytes;
}

}  // namespace

// Subdivides the whole cube four times and checks the size, closedness and visibility after each
// round.
TEST_F(ObjectLevels, SubdividingACubeFourTimesGivesTheCatmullClarkLevels)
{
    // Each face gives four, from 6 to 24, 96 and so on. The new vertices are the old vertices plus
    // one per edge and one per face: 8 + 12 + 6 = 26, then 26 + 48 + 24 = 98.
    const unsigned faces[] = {24, 96, 384, 1536}, vertices[] = {26, 98, 386, 1538};
    for (unsigned i = 0; i < 4; ++i) {
        ASSERT_TRUE(m_object->Subdivide());
        SubdivLevel &level = *m_object->GetHighestLevel();
        EXPECT_EQ(level.GetLevelIndex(), int(i + 1));
        EXPECT_EQ(level.m_iFaceCount, faces[i]);
        EXPECT_EQ(level.m_iVertexCount, vertices[i]);
        EXPECT_EQ(level.m_iHiddenFaces, 0u);
        EXPECT_EQ(OpenEdges(level), 0u);
        EXPECT_EQ(m_object->m_pActiveLevel, &level);
        // The level below is covered by its children.
        EXPECT_EQ(level.m_pPrev->m_iHiddenFaces, level.m_pPrev->m_iFaceCount);
    }
    // The four new levels and the base.
    EXPECT_EQ(m_object->LevelCount(), 5);
    EXPECT_TRUE(Recorder().LogContains("Subdivide mesh\n"));
    EXPECT_EQ(Recorder().statusMessages.last(), "done");
    // The temporary snapshot file must be gone once the subdivisions have succeeded.
    EXPECT_FALSE(QFile::exists(Recorder().tempFolder + "/tempL" + General::InstanceSuffix() + ".tmp"));
}

// Subdivides two of the six faces and checks which global numbers the children get and which
// parents give way to them.
TEST_F(ObjectLevels, APartialLevelSubdividesOnlyTheSelectedFaces)
{
    Select(*m_object, {1, 4});
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1);
    EXPECT_FALSE(one.m_bFull);
    EXPECT_EQ(one.m_iFaceCount, 8u);
    // Sorted by local face, because the comparison below depends on the order in which the pairs
    // are read.
    one.m_aFaceMap.Sort(General::Map::kByFirst);
    std::vector<int> globals;
    for (const General::IntPair &pair : one.m_aFaceMap)
        globals.push_back(pair.second);
    // A child's global number is its parent's times four plus its position from 0 to 3: face 1
    // gives 4 to 7 and face 4 gives 16 to 19.
    EXPECT_EQ(globals, (std::vector<int>{4, 5, 6, 7, 16, 17, 18, 19}));
    // The subdivided faces hide on level 0; the others stay.
    for (unsigned f = 0; f < 6; ++f)
        EXPECT_EQ(IsVisible(m_object->m_pQuads[f]), f != 1 && f != 4) << f;
    // The hidden count must match the bits just checked: faces 1 and 4.
    EXPECT_EQ(m_object->m_iHiddenFaces, 2u);
}

// Sculpts level 2, steps down and back up, and expects the same positions for the same global
// vertices.
TEST_F(ObjectLevels, SteppingDownAndUpKeepsTheSculptedDetail)
{
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1), &two = *m_object->GetLevel(2);
    // A stroke on level 2.
    two.m_iStamp = two.m_iPropagationStamp + 1;
    // Moves one vertex in three, by amounts that vary with the index (x is 0.03 for vertex 3 and
    // 0.01 for vertex 6), so detail returned to the wrong vertex would show.
    for (unsigned v = 0; v < two.m_iVertexCount; v += 3) {
        two.m_pVertices[v].m_vPosition += Vector(0.01f * float(v % 5), 0.02f, 0);
        two.m_pVertices[v].m_iStrokeID = int32_t(two.m_iPropagationStamp);
    }
    // With a propagation stamp of 5, the moved vertices carry stroke ID 5 and the level's stamp
    // goes from 6 to 7.
    ++two.m_iStamp;
    const auto sculpted = Shown(two);

    // With true, the first argument is a direction: 0 steps down and 1 steps up, by one level.
    // From level 2 this ends on level 1, not on level 0. With false it is the number of the level
    // to go to.
    ASSERT_TRUE(m_object->ChangeLevel(0, true));
    EXPECT_EQ(m_object->m_pActiveLevel, &one);
    EXPECT_EQ(two.m_iHiddenFaces, two.m_iFaceCount);
    EXPECT_TRUE(Recorder().LogContains("Level down on mesh\n"));

    // The step up works on the selection, so all of level 1 is selected to bring the whole of
    // level 2 back.
    SelectAll(one);
    ASSERT_TRUE(m_object->ChangeLevel(1, true));
    EXPECT_EQ(m_object->m_pActiveLevel, &two);
    const auto back = Shown(two);
    // Checked first, because the loop looks up the old vertices only and would not notice extra
    // ones. at() throws if a vertex is missing.
    ASSERT_EQ(back.size(), sculpted.size());
    // The tolerance is far below the stroke's smallest move of 0.02, so lost detail cannot pass as
    // rounding.
    for (const auto &[global, position] : sculpted)
        EXPECT_LT((back.at(global) - position).Length(), 1e-5f) << global;
}

// Without a selection a step works on the level shown: down from the top and back up, in
// both directions, then the top refuses to go further up.
TEST_F(ObjectLevels, WithoutASelectionStepsGoFromTheActiveLevel)
{
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1), &two = *m_object->GetLevel(2);
    ASSERT_EQ(m_object->m_pActiveLevel, &two);
    // -1 is a step down here, just as 0 is in the other tests.
    ASSERT_TRUE(m_object->ChangeLevel(-1, true));
    EXPECT_EQ(m_object->m_pActiveLevel, &one);
    ASSERT_TRUE(m_object->ChangeLevel(1, true));
    EXPECT_EQ(m_object->m_pActiveLevel, &two);
    EXPECT_EQ(two.m_iHiddenFaces, 0u);
    EXPECT_EQ(one.m_iHiddenFaces, one.m_iFaceCount);
    EXPECT_EQ(Recorder().statusMessages.last(), "done");
    // Level 2 is the top, so the step returns false, explains itself in the status line and the
    // log, and leaves the active level alone.
    EXPECT_FALSE(m_object->ChangeLevel(1, true));
    EXPECT_EQ(Recorder().statusMessages.last(),
              QStringLiteral("Nothing stepped up on %1: there is no level above the one shown.").arg(m_object->GetObjectName()));
    EXPECT_TRUE(Recorder().LogContains("there is no level above the one shown.\n"));
    EXPECT_EQ(m_object->m_pActiveLevel, &two);
}

// A step up makes no faces: the faces with no finer faces above them stay shown, the others
// give way to theirs, and the caller learns how many stayed. A step that would move none of
// them is refused in yellow and changes nothing.
TEST_F(ObjectLevels, AStepUpLeavesFacesWithNoFinerFacesShown)
{
    const auto shown = [](const SubdivLevel &level) {
        unsigned count = 0;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            count += IsVisible(level.m_pQuads[f]) ? 1u : 0u;
        return count;
    };
    // Two of the six faces get children, so level 1 holds 8 faces and four faces of the base have
    // nothing finer.
    Select(*m_object, {0, 1});
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1);
    ASSERT_EQ(one.m_iFaceCount, 8u);
    // Goes to level 0 by number, which shows the six base faces again and hides the eight children
    // before the step under test.
    ASSERT_TRUE(m_object->ChangeLevel(0, false));
    ASSERT_EQ(shown(*m_object), 6u);
    ASSERT_EQ(shown(one), 0u);

    SelectAll(*m_object);
    unsigned stayed = 0;
    ASSERT_TRUE(m_object->ChangeLevel(1, true, &stayed));
    // Of the six selected faces, 0 and 1 give way to their children: 6 - 2 = 4 stay.
    EXPECT_EQ(stayed, 4u);
    EXPECT_EQ(shown(*m_object), 4u);
    EXPECT_EQ(shown(one), 8u);

    // Leaves faces 2 to 5 selected, the ones without children, so that this step has nothing to
    // move. The count is set by hand because the bit setter sees a face and not its level.
    SelectAll(*m_object);
    for (unsigned f = 0; f < 2; ++f)
        SetSelected(m_object->m_pQuads[f], false);
    m_object->m_iSelectedFaces = 4;
    EXPECT_FALSE(m_object->ChangeLevel(1, true, &stayed));
    EXPECT_EQ(shown(*m_object), 4u);
    EXPECT_EQ(shown(one), 8u);
    EXPECT_TRUE(Recorder().statusMessages.last().startsWith(
        QStringLiteral("Nothing stepped up on %1: none of the selected faces").arg(m_object->GetObjectName())));
}

// Gives level 2 detail, moves level 1 beneath it, and checks that the detail over the new base is
// what it was over the old one.
TEST_F(ObjectLevels, EditsBelowCarryUpWhileTheDetailStays)
{
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1), &two = *m_object->GetLevel(2);
    two.m_iStamp = two.m_iPropagationStamp + 1;
    // Half the vertices are raised and the others left, so both kinds must come through the step.
    for (unsigned v = 0; v < two.m_iVertexCount; v += 2) {
        two.m_pVertices[v].m_vPosition += Vector(0, 0, 0.05f);
        two.m_pVertices[v].m_iStrokeID = int32_t(two.m_iPropagationStamp);
    }
    ++two.m_iStamp;
    ASSERT_TRUE(m_object->ChangeLevel(0, true));
    // The detail of level 2 over level 1, vertex by vertex.
    std::map<unsigned, Vector> detail;
    // Detail is the distance of a vertex from its position in m_aCCPositions. It is stored by
    // global vertex to be found again after the step up.
    for (unsigned v = 0; v < two.m_iVertexCount; ++v)
        detail[GlobalVertex(two, v)] = two.m_pVertices[v].m_vPosition - two.m_aCCPositions[v];
    // Level 1 moves as a whole; level 2 must follow with its detail.
    for (unsigned v = 0; v < one.m_iVertexCount; ++v)
        one.m_pVertices[v].m_vPosition += Vector(1, 0, 0);
    SelectAll(one);
    ASSERT_TRUE(m_object->ChangeLevel(1, true));
    // The shift by (1, 0, 0) turns nothing, so the old and new detail vectors can be compared
    // directly without rotating them.
    for (unsigned v = 0; v < two.m_iVertexCount; ++v) {
        const Vector now = two.m_pVertices[v].m_vPosition - two.m_aCCPositions[v];
        EXPECT_LT((now - detail.at(GlobalVertex(two, v))).Length(), 1e-5f) << v;
    }
}

// Lets the subdivision run out of memory at one point after another, and checks after each refusal
// that both levels are byte for byte as before.
TEST_F(ObjectLevels, ARefusedAllocationInLevelCreationLeavesBothLevelsAsTheyWere)
{
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1);
    const QByteArray base = Image(*m_object), before = Image(one);
    unsigned refused = 0;
    bool made = false;
    // The allowance above the memory in use grows by 2000 bytes a round until the subdivision
    // succeeds, so later rounds get further before they are refused.
    for (uint64_t extra = 0; extra < 400000 && !made; extra += 2000) {
        General::SetMemoryLimit(General::GetCountedMemory() + extra);
        made = m_object->Subdivide();
        // Lifted before the checks, so that they and the reset of the selection do not run under
        // the tight limit.
        General::SetMemoryLimit(~uint64_t(0));
        if (made)
            break;
        // Reached by refused rounds only, since a success leaves the loop just above.
        ++refused;
        EXPECT_EQ(m_object->LevelCount(), 2) << extra;
        EXPECT_EQ(Image(one), before) << extra;
        EXPECT_EQ(Image(*m_object), base) << extra;
        EXPECT_EQ(m_object->m_pActiveLevel, &one);
        SelectAll(one);  // the refusal cleared the selection
        // The round ends with a count of zero and no selected bit, as it began. The images include
        // the faces' bits, so a bit left over would make the next comparison fail.
        one.m_iSelectedFaces = 0;
        for (Quad &q : one.m_pQuads)
            SetSelected(q, false);
    }
    // Refusals come in an unbroken run from the start, so more than two means that allowances of
    // 0, 2000 and 4000 bytes all failed.
    EXPECT_GT(refused, 2u);
    // Some refusals came after the levels were written to their snapshots and read back.
    // Each box names the command, the object, the level and the limit in force.
    const QString said = QStringLiteral("Subdivide Selection: not enough memory to subdivide %1 to level 2 under the "
                                        "memory limit of ")
                             .arg(m_object->GetObjectName());
    // The filter looks for the text as a part of each message, so the limit's figure at the end
    // need not be known.
    EXPECT_FALSE(Recorder().messages.filter(said).isEmpty()) << qPrintable(Recorder().messages.join('\n'));
    EXPECT_TRUE(made);
    EXPECT_EQ(m_object->GetLevel(2)->m_iFaceCount, 96u);
}

TEST_F(ObjectLevels, GoingToALevelNeedsRoomByTheProgramsOwnLimit)
{
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel *two = m_object->GetLevel(2);
    // Targets that are no change do nothing, quietly: no failed check is logged for them.
    for (int target : {2, -1, 3}) {
        // Level 2 is already active, and -1 and 3 lie outside levels 0 to 2. The recorder is
        // emptied so that each target is judged by its own log.
        Recorder().Clear();
        EXPECT_FALSE(m_object->ChangeLevel(target, false)) << target;
        EXPECT_FALSE(Recorder().LogContains("Changing level"));
        EXPECT_FALSE(Recorder().LogContains("Assertion failed"));
    }
    // 24 bytes for each of the 96 faces of the top level do not fit in 1000 bytes.
    General::SetMemoryLimit(General::GetCountedMemory() + 1000);
    // 96 faces at 24 bytes need 2304 bytes, so the trial fails and level 2 stays active.
    EXPECT_FALSE(m_object->ChangeLevel(0, false));
    General::SetMemoryLimit(~uint64_t(0));
    EXPECT_TRUE(Recorder().LogContains(" Change level: Memory trial failed."));
    EXPECT_EQ(m_object->m_pActiveLevel, two);

    // With the limit lifted the same move succeeds, and it passes over level 1 in one call.
    ASSERT_TRUE(m_object->ChangeLevel(0, false));
    EXPECT_EQ(m_object->m_pActiveLevel, m_object.get());
    EXPECT_EQ(m_object->m_iHiddenFaces, 0u);
    EXPECT_EQ(two->m_iHiddenFaces, two->m_iFaceCount);
    ASSERT_TRUE(m_object->ChangeLevel(2, false));
    EXPECT_EQ(m_object->m_pActiveLevel, two);
    EXPECT_EQ(two->m_iHiddenFaces, 0u);
    EXPECT_EQ(m_object->m_iHiddenFaces, m_object->m_iFaceCount);
}

// Meets the two refusals in turn, the active level and a hidden face, then removes the level and
// checks that the layer's data for it went too.
TEST_F(ObjectLevels, TheHighestLevelGoesOnlyWhenItIsNotActiveAndShowsAllItsFaces)
{
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    Layer3D *layer = m_object->CreateLayer(nullptr, nullptr);
    SubdivLevel *two = m_object->GetLevel(2);
    ASSERT_NE(layer->GetLevel(two), nullptr);
    EXPECT_FALSE(m_object->RemoveHighestLevel());
    EXPECT_TRUE(Recorder().statusMessages.last().startsWith("You cannot remove the active level! Level 2 of "));

    // Set by hand and not with ChangeLevel, which would hide the faces of level 2 and so bring in
    // the second refusal early.
    m_object->m_pActiveLevel = m_object->GetLevel(1);
    // One hidden face out of 96 is enough to refuse. The bit alone changes here; m_iHiddenFaces is
    // not touched.
    SetVisible(two->m_pQuads[5], false);
    EXPECT_FALSE(m_object->RemoveHighestLevel());
    EXPECT_TRUE(Recorder().statusMessages.last().startsWith("Error: The highest level cannot be deleted"));
    SetVisible(two->m_pQuads[5], true);

    ASSERT_TRUE(layer->LockToLevel(m_object->GetLevel(1)));
    EXPECT_TRUE(m_object->RemoveHighestLevel());
    EXPECT_EQ(m_object->LevelCount(), 2);
    // The pointer now serves as a key for the lookup; the test does not read the level through it.
    EXPECT_EQ(layer->GetLevel(two), nullptr);
}

// Parks the levels and brings them back, calling each direction twice to show that a repeat
// changes nothing.
TEST_F(ObjectLevels, LevelsMoveToDiskAndBack)
{
    Select(*m_object, {0, 1});
    ASSERT_TRUE(m_object->Subdivide());
    const unsigned held = m_object->m_iFaceCount;
    m_object->MoveLevelsToDisk();
    EXPECT_TRUE(m_object->LevelsParked());
    // The two faces that level 1 shows instead leave level 0.
    EXPECT_EQ(m_object->m_iFaceCount, held - 2);
    // Already parked: the count stays at 6 - 2 = 4 and does not drop a second time.
    m_object->MoveLevelsToDisk();
    EXPECT_EQ(m_object->m_iFaceCount, held - 2);
    EXPECT_TRUE(m_object->MoveLevelsToRAM());
    EXPECT_FALSE(m_object->LevelsParked());
    EXPECT_EQ(m_object->m_iFaceCount, held);
    // The two faces come back hidden, since level 1 still shows their children.
    EXPECT_EQ(m_object->m_iHiddenFaces, 2u);
    m_object->MoveLevelsToRAM();
    EXPECT_EQ(m_object->m_iFaceCount, held);
}

// Pairs faces by vertex id and by position, and checks both the indices carried over and the cases
// where nothing pairs.
TEST_F(ObjectLevels, TextureCoordinatesImportFaceByFaceOrByPosition)
{
    auto source = MakeObject(*MakeJitteredCube());
    // One coordinate for each of the cube's eight vertices. The loop below gives each corner the
    // coordinate index equal to its vertex index, which makes the expected result easy to state
    // later.
    fixtures::SetTCs(*source, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}, {0.2f, 0.7f}, {0.7f, 0.2f}, {0.9f, 0.9f}});
    for (unsigned f = 0; f < 6; ++f)
        for (unsigned c = 0; c < 4; ++c)
            source->m_pQuads[f].m_iTCI[c] = int32_t(CornerVertex(source->m_pQuads[f], c));
    UVImport byIds(*m_object, *source, UVImport::kByVertexId, 0.0f);
    EXPECT_EQ(byIds.Paired(), 6u);
    ASSERT_TRUE(byIds.Apply());
    ASSERT_EQ(m_object->m_iTCCount, 8u);
    for (unsigned f = 0; f < 6; ++f)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(m_object->m_pQuads[f].m_iTCI[c], source->m_pQuads[f].m_iTCI[c]);

    // By position: the target's faces start at another corner and come in another order. By
    // vertex id those faces are not the copy's.
    auto target = MakeObject(*MakeJitteredCube());
    // Faces 0 and 3 trade places, and face 1 starts one corner later: a, b, c, d becomes b, c, d,
    // a, with the same winding.
    std::swap(target->m_pQuads[0], target->m_pQuads[3]);
    Quad &q = target->m_pQuads[1];
    std::rotate(q.m_iIndices, q.m_iIndices + 1, q.m_iIndices + 4);
    UVImport refused(*target, *source, UVImport::kByVertexId, 0.0f);
    // Pairing by vertex id is all or nothing: faces 2, 4 and 5 still match, yet none is paired.
    EXPECT_EQ(refused.Paired(), 0u);
    EXPECT_TRUE(refused.Refusal().contains(QStringLiteral("its face 1 has the vertices")))
        << qPrintable(refused.Refusal());
    UVImport byPosition(*target, *source, UVImport::kByPosition, 0.0f);
    EXPECT_EQ(byPosition.Paired(), 6u);
    ASSERT_TRUE(byPosition.Apply());
    // The source's coordinate index equals its vertex index, so each corner must end with the
    // index of its own vertex, whatever the face order or the starting corner.
    for (unsigned f = 0; f < 6; ++f)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(unsigned(target->m_pQuads[f].m_iTCI[c]), CornerVertex(target->m_pQuads[f], c)) << f << c;

    // By vertex id between different face counts nothing pairs.
    auto other = MakeObject(*MakeLGrid());
    UVImport counts(*other, *source, UVImport::kByVertexId, 0.0f);
    EXPECT_EQ(counts.Paired(), 0u);
    EXPECT_FALSE(counts.Refusal().isEmpty());
}

namespace {

// Tells whether a level holds the face with this global number. A full level numbers its faces as
// the globals, so a range check is enough; a partial one is searched through its map. With faces 4
// to 7 and 16 to 19 it holds 16, although it has just 8 faces.
bool Holds(SubdivLevel &level, unsigned global)
{
    if (level.m_bFull)
        return global < level.m_iFaceCount;
    for (const General::IntPair &pair : level.m_aFaceMap)
        if (unsigned(pair.second) == global)
            return true;
    return false;
}

}  // namespace

TEST_F(ObjectLevels, StepsThatCannotStartWriteNothing)
{
    const QString lower = Recorder().tempFolder + "/tempL" + General::InstanceSuffix() + ".tmp";
    General::Store<unsigned int> list("test list"), empty("test list");
    list.Add(0);
    // The object itself is level 0, so there is no level to step down to.
    EXPECT_FALSE(m_object->LevelDownFaces(list));
    ASSERT_TRUE(m_object->Subdivide());
    // Level 1 does have a level below, but the list is empty.
    EXPECT_FALSE(m_object->GetLevel(1)->LevelDownFaces(empty));
    EXPECT_FALSE(QFile::exists(lower));

    // A polygon base steps up whole or not at all, and makes no level when refused.
    auto prism = MakeObject(*MakePrism());
    // One face is asked for, which is not the whole polygon base, so the step is refused.
    EXPECT_FALSE(prism->ReloadLowerLevel(list, true));
    EXPECT_EQ(prism->LevelCount(), 1);
    EXPECT_FALSE(QFile::exists(lower));
}

TEST_F(ObjectLevels, AStepWhoseSnapshotCannotBeWrittenKeepsTheUnsavedMarks)
{
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &lower = *m_object->GetLevel(0), &higher = *m_object->GetLevel(1);
    // Both marks are set by hand, so that a step clearing them before the snapshot is written
    // would be caught.
    lower.m_bModified = higher.m_bModified = true;
    const QString folder = Recorder().tempFolder;
    // Points the snapshot at a folder that the test does not create, so that writing it fails.
    Recorder().tempFolder = Recorder().TempFolder() + "/missing";
    General::Store<unsigned int> list("test list");
    list.Add(0);
    EXPECT_FALSE(higher.LevelDownFaces(list));
    // The EXPECT above does not end the test, so the folder is put back even if that check fails.
    Recorder().tempFolder = folder;
    EXPECT_TRUE(lower.m_bModified);
    EXPECT_TRUE(higher.m_bModified);
}

TEST_F(ObjectLevels, CreatingAFaceMakesItsMissingAncestorsFirst)
{
    // One corner of the cube worked down to level 3: level 1 holds 0..3, level 2 0..3, level 3 0..3.
    for (int level = 0; level < 3; ++level) {
        // Face 0 of each level in turn, so each new level holds the four children of one face.
        Select(*m_object->GetLevel(level), {0});
        ASSERT_TRUE(m_object->Subdivide());
        m_object->GetLevel(level)->m_iSelectedFaces = 0;  // the selection tool's count, done with
    }
    SubdivLevel &one = *m_object->GetLevel(1), &two = *m_object->GetLevel(2), &three = *m_object->GetLevel(3);
    ASSERT_FALSE(Holds(one, 4));
    ASSERT_FALSE(Holds(two, 16));
    General::Store<unsigned int> wanted("test list");
    // Dividing by four gives the ancestors: 64 comes from 16 on level 2, 16 from 4 on level 1, and
    // 4 from face 1 of the cube. Neither 16 nor 4 exists yet, so both must be made before 64.
    wanted.Add(64);
    ASSERT_TRUE(three.CreateLevel(wanted, false));
    EXPECT_TRUE(Holds(one, 4));
    EXPECT_TRUE(Holds(two, 16));
    EXPECT_TRUE(Holds(three, 64));
}

TEST_F(ObjectLevels, APolygonBaseSubdividesThroughItsPolygons)
{
    auto prism = MakeObject(*MakePrism());
    ASSERT_TRUE(prism->Subdivide());
    SubdivLevel &one = *prism->GetLevel(1);
    // One quad per polygon corner. 30 corners on a closed surface make 15 edges; by Euler's
    // formula vertices and polygons together are 17, and 17 + 15 = 32 vertices.
    EXPECT_EQ(one.m_iFaceCount, 30u);
    EXPECT_EQ(one.m_iVertexCount, 32u);
    EXPECT_EQ(OpenEdges(one), 0u);
    ASSERT_TRUE(prism->Subdivide());
    // Level 1 consists of quads, so from here on each face gives four: 30 × 4 = 120.
    EXPECT_EQ(prism->GetLevel(2)->m_iFaceCount, 120u);
}

// Steps and a delete with nowhere to go find nothing to do: they say so on yellow, not as an error.
TEST_F(ObjectLevels, StepsWithNowhereToGoSayWhy)
{
    const QString name = m_object->GetObjectName();
    EXPECT_FALSE(m_object->ChangeLevel(1, true));
    EXPECT_FALSE(m_object->ChangeLevel(0, true));
    EXPECT_FALSE(m_object->RemoveHighestLevel());
    EXPECT_EQ(m_object->LevelCount(), 1);
    // Comparing the whole list also shows that each call gave exactly one message, in the order of
    // the calls.
    EXPECT_EQ(Recorder().statusMessages,
              QStringList({QStringLiteral("Nothing stepped up on %1: there is no level above the one shown.").arg(name),
                           QStringLiteral("Nothing stepped down on %1: there is no level below the one shown.").arg(name),
                           QStringLiteral("Nothing deleted: %1 has no level above level 0.").arg(name)}));
    // State 1 is the yellow notice; the error further down has state 2.
    EXPECT_EQ(Recorder().statusStates, std::vector<int>({1, 1, 1}));

    // A polygon base that lost faces cannot be split.
    auto prism = MakeObject(*MakePrism());
    // A total one above the faces present makes the base look as if it had lost a face.
    prism->m_iTotalFaceCount = prism->m_iFaceCount + 1;
    EXPECT_FALSE(prism->Subdivide());
    EXPECT_EQ(Recorder().statusMessages.last(), "ERROR: Cannot subdivide this mesh as it is not full");
    EXPECT_EQ(Recorder().statusStates.back(), 2);
    EXPECT_EQ(prism->LevelCount(), 1);
}

// Goes to level 0 while two of its faces are parked, and expects them back in the counts, the
// index table and the octree.
TEST_F(ObjectLevels, GoingToALevelBringsBackItsSwappedFaces)
{
    Select(*m_object, {0, 1});
    ASSERT_TRUE(m_object->Subdivide());
    m_object->m_iSelectedFaces = 0;
    m_object->MoveLevelsToDisk();
    // Faces 0 and 1 have left, as level 1 shows their children instead.
    ASSERT_EQ(m_object->m_iFaceCount, 4u);
    ASSERT_TRUE(m_object->ChangeLevel(0, false));
    EXPECT_EQ(m_object->m_iFaceCount, 6u);
    EXPECT_EQ(m_object->m_iHiddenFaces, 0u);
    EXPECT_EQ(m_object->m_aFaceIndexTable.GetItemCount(), 6u);
    SubdivLevel &one = *m_object->GetLevel(1);
    EXPECT_EQ(one.m_iHiddenFaces, one.m_iFaceCount);
    // Every face is in the octree once more: the links hold together.
    QString why;
    EXPECT_TRUE(m_object->m_pOctree->CheckLinks(
        m_object->m_iFaceCount, [&](unsigned f) { return m_object->NextInCube(f, 0); }, why))
        << why.toStdString();
}

TEST_F(ObjectLevels, DeletedLevelsLeaveNoLayerDataBehind)
{
    Layer3D *layer = m_object->CreateLayer(nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    // The layer exists before the subdivisions, so its data for levels 1 and 2 has to come from
    // them, as the assertions below confirm.
    ASSERT_TRUE(m_object->Subdivide());
    ASSERT_TRUE(m_object->Subdivide());
    const SubdivLevel *one = m_object->GetLevel(1);
    const SubdivLevel *two = m_object->GetLevel(2);
    ASSERT_NE(layer->GetLevel(one), nullptr);
    ASSERT_NE(layer->GetLevel(two), nullptr);

    // Moved to the base first, so that the active level is not one of those about to be deleted.
    m_object->m_pActiveLevel = m_object.get();
    m_object->SetNextLevel(nullptr);  // deletes levels 1 and 2
    EXPECT_EQ(layer->GetLevel(one), nullptr);
    EXPECT_EQ(layer->GetLevel(two), nullptr);
    // The base was not deleted, so its layer data must remain.
    EXPECT_NE(layer->GetLevel(m_object.get()), nullptr);
}

// A subdivision asked for faces past those the level below holds (levels whose numbers
// disagree) fails and leaves the level as it was, where it made children for the rest.
TEST_F(ObjectLevels, ASubdivisionAskedForFacesTheLevelBelowDoesNotHoldFailsAndChangesNothing)
{
    Select(*m_object, {1, 4});
    ASSERT_TRUE(m_object->Subdivide());
    SubdivLevel &one = *m_object->GetLevel(1);
    const QByteArray before = Image(one);
    // Announced beforehand, because this command is meant to run into a failed check.
    Recorder().ExpectAssertionFailures();
    General::Store<unsigned int> list("test faces");
    for (unsigned f : {2u, 7u})  // the cube holds six faces
        list.Add(f);
    EXPECT_FALSE(one.Subdivide(list));
    // Checked on its own, since the byte image does not include this flag.
    EXPECT_TRUE(one.m_bParentsUnknown);
    EXPECT_EQ(Image(one), before);
    // Still the eight children of faces 1 and 4: the four that valid face 2 would have added must
    // not remain.
    EXPECT_EQ(one.m_iFaceCount, 8u);
}

// Records of a level that disagree with each other, injected one kind at a time: the command
// that meets them fails, says so in red, and leaves the level it works on as it was.
TEST_F(ObjectLevels, RecordsThatDisagreeFailTheirCommandInRedAndChangeNothing)
{
    Recorder().ExpectAssertionFailures();
    // One kind of damage, the command that should run into it, and a piece of the red message
    // expected.
    struct Case {
        const char *name;
        int level;                                   // the level whose stores must stay as they were
        std::function<void(Object &)> inject;        // after a first subdivision when `level` is 1
        std::function<bool(Object &)> command;
        const char *said;
    };
    // A vertex without a pair in the map has the same number locally and globally, so it is
    // returned unchanged.
    const auto globalOf = [](SubdivLevel &level, unsigned vertex) {
        for (const General::IntPair &pair : level.m_aVertexMap)
            if (unsigned(pair.first) == vertex)
                return unsigned(pair.second);
        return vertex;
    };
    // An edge link is the neighbour's face times four plus its edge. On the cube the first case
    // writes (6 + 1) × 4 + 2 = 30, which means face 7 where faces 0 to 5 exist.
    const Case cases[] = {
        {"an edge linked to a face past the level's faces", 0,
         [](Object &object) { object.m_pQuads[0].m_iAdjacent[0] = int32_t(object.m_iFaceCount + 1) * 4 + 2; },
         [](Object &object) { return object.Subdivide(); }, "joined to faces the level does not hold"},
        {"a face below naming a vertex the level below does not hold", 1,
         [](Object &object) { SetCornerVertex(object.m_pQuads[2], 1, object.m_iVertexCount + 3); },
         [](Object &object) {
             SubdivLevel &one = *object.GetLevel(1);
             return one.UpdateCC(one.m_bAbsolute);
         },
         "name vertices the level does not hold"},
        {"a face naming a vertex its level does not hold, taken out", 1,
         [](Object &object) {
             SubdivLevel &one = *object.GetLevel(1);
             // Level 1 of the cube has 26 vertices, 0 to 25, so this corner names vertex 27.
             SetCornerVertex(one.m_pQuads[7], 2, one.m_iVertexCount + 1);
         },
         [](Object &object) {
             General::Store<unsigned int> list;
             list.Add(3);
             return object.GetLevel(1)->RemoveFaces(list, false);
         },
         "which the level does not hold"},
        {"a face read back naming a vertex the level's map puts past its vertices", 1,
         [&](Object &object) {
             SubdivLevel &one = *object.GetLevel(1);
             // Taken before the face is removed, while its corner can still be read. The global
             // number is what finds the right pair afterwards.
             const unsigned corner = globalOf(one, CornerVertex(one.m_pQuads[3], 0));
             General::Store<unsigned int> list;
             list.Add(3);
             // ASSERT needs a function returning void, and on failure it leaves this lambda only,
             // not the test.
             ASSERT_TRUE(one.RemoveFaces(list, false));
             for (General::IntPair &pair : one.m_aVertexMap)
                 if (unsigned(pair.second) == corner)
                     pair.first = int(one.m_iVertexCount + 7);
         },
         [](Object &object) {
             General::Store<unsigned int> globals;
             globals.Add(3);
             return object.GetLevel(1)->RestoreFaces(globals, true, false, nullptr, false);
         },
         "neither holds nor reads back"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that the damage from one does not reach the next.
        m_object = MakeObject(*MakeJitteredCube());
        if (c.level == 1)
            ASSERT_TRUE(m_object->Subdivide());
        c.inject(*m_object);
        SubdivLevel &level = *m_object->GetLevel(c.level);
        // The level's records without the faces' state bits (the command's own selection
        // of every face, taken back, may leave them otherwise).
        const auto shape = [&level] {
            std::vector<int64_t> words;
            for (unsigned f = 0; f < level.m_iFaceCount; ++f)
                for (unsigned c = 0; c < 4; ++c)
                    words.insert(words.end(), {CornerVertex(level.m_pQuads[f], c), level.m_pQuads[f].m_iAdjacent[c]});
            for (unsigned v = 0; v < level.m_iVertexCount; ++v) {
                const Vector p = level.m_pVertices[v].m_vPosition;
                // Rounded to millionths, so differences in the last bits of a float do not count
                // as a change: 0.1234567 becomes 123457.
                words.insert(words.end(), {std::lround(p.x * 1e6f), std::lround(p.y * 1e6f), std::lround(p.z * 1e6f)});
            }
            for (const Vector &p : level.m_aCCPositions)
                words.insert(words.end(), {std::lround(p.x * 1e6f), std::lround(p.y * 1e6f), std::lround(p.z * 1e6f)});
            std::vector<General::IntPair> maps(level.m_aVertexMap.begin(), level.m_aVertexMap.end());
            std::sort(maps.begin(), maps.end(), [](auto a, auto b) { return a.first < b.first; });
            // An identity map says what no map says.
            const bool identity = std::all_of(maps.begin(), maps.end(), [](auto p) { return p.first == p.second; });
            for (const General::IntPair &pair : maps)
                if (!identity)
                    words.insert(words.end(), {pair.first, pair.second});
            // Unlike the byte image, this leaves out the hidden-face count and m_bAbsolute.
            words.insert(words.end(), {level.m_iFaceCount, level.m_iVertexCount, level.m_iTotalFaceCount,
                                       level.m_iTotalVertexCount, level.m_bFull});
            return words;
        };
        // Taken after the damage is injected, so the damaged records themselves must come through
        // the failed command unchanged.
        const std::vector<int64_t> before = shape();
        const int levels = m_object->LevelCount();
        // Emptied so that the messages read below come from the command and not from the setup.
        Recorder().statusMessages.clear();
        Recorder().statusStates.clear();

        EXPECT_FALSE(c.command(*m_object));
        // An ASSERT, because the last message is read next and there has to be one.
        ASSERT_FALSE(Recorder().statusMessages.isEmpty());
        EXPECT_TRUE(Recorder().statusMessages.last().contains(QLatin1String(c.said)))
            << Recorder().statusMessages.last().toStdString();
        EXPECT_EQ(Recorder().statusStates.back(), 2);
        // A refused subdivision must not leave a half-made level on top.
        EXPECT_EQ(m_object->LevelCount(), levels);
        EXPECT_EQ(shape(), before) << "the level changed";
    }
}
