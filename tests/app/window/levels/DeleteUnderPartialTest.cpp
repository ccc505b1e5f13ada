// Delete in the running window on a grid whose finer level holds only part of its faces: the
// base closes the gaps the delete leaves by moving faces to other numbers, and the finer level,
// which names its faces and points by those numbers, follows. Every finer face stays on the
// face it was made from, the selection sets keep their faces, undo and redo give back each
// state exactly, the next subdivision makes a sound level and a save opens again alike.
#include "LevelLines.h"
#include "LevelsOnDiskTest.h"

#include "gui/layers/LayerList.h"
#include "interaction/Interface.h"
#include "mesh/core/MeshRecords.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"
#include "support/FileAnswers.h"
#include "support/FinerFaceNames.h"
#include "support/NeighbourLinks.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

namespace {

// Everything a level keeps: counts, totals, both maps, each face's corners and neighbours and
// each vertex's place, one line each.
std::vector<std::string> LevelsOf(const Object &object)
{
    std::vector<std::string> lines;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel &level = *object.GetLevel(i);
        const std::string name = "level " + std::to_string(i);
        lines.push_back(name + ": " + std::to_string(level.m_iFaceCount) + " of " +
                        std::to_string(level.m_iTotalFaceCount) + " faces, " + std::to_string(level.m_iVertexCount) +
                        " of " + std::to_string(level.m_iTotalVertexCount) + " vertices, bound " +
                        std::to_string(level.m_iGlobalVertexBound) + (level.m_bFull ? ", whole" : ", in part"));
        for (const auto &[local, global] : testsupport::MapPairs(level.m_aFaceMap))
            lines.push_back(name + " face " + std::to_string(local) + " is " + std::to_string(global));
        for (const auto &[local, global] : testsupport::MapPairs(level.m_aVertexMap))
            lines.push_back(name + " vertex " + std::to_string(local) + " is " + std::to_string(global));
        AddFaceAndVertexLines(level, i, lines);
    }
    return lines;
}

// Empty when no two faces of the level have the same corners and no edge joins more than two
// faces; else the first fault.
std::string Unsound(const SubdivLevel &level)
{
    std::set<std::vector<uint32_t>> seen;
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
        std::vector<uint32_t> corners;
        for (uint32_t corner : level.m_pQuads[f].m_iIndices)
            corners.push_back(corner & MeshFlags::kIndexMask);
        for (size_t c = 0; c < corners.size(); ++c) {
            const uint32_t a = corners[c], b = corners[(c + 1) % corners.size()];
            if (++uses[{std::min(a, b), std::max(a, b)}] > 2)
                return "the edge " + std::to_string(a) + "-" + std::to_string(b) + " joins three faces";
        }
        std::sort(corners.begin(), corners.end());
        if (!seen.insert(corners).second)
            return "face " + std::to_string(f) + " doubles another";
    }
    const std::optional<std::string> fault = testsupport::NeighbourNotNamingBack(level);
    return fault ? *fault : std::string("the faces are on the drive");
}

// Every selected face of level 1 by the place of its middle, rounded.
std::set<std::pair<int, int>> SelectedPlaces(const SubdivLevel &level)
{
    std::set<std::pair<int, int>> places;
    for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
        if (!level.IsFaceSelected(f))
            continue;
        General::Vector middle(0, 0, 0);
        for (uint32_t corner : level.m_pQuads[f].m_iIndices)
            middle = middle + level.m_pVertices[corner & MeshFlags::kIndexMask].m_vPosition * 0.25f;
        places.insert({int(std::lround(middle.x * 1000)), int(std::lround(middle.y * 1000))});
    }
    return places;
}

}  // namespace

class DeleteUnderPartialTest : public LevelsOnDiskTest {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    // The first of two grids with its upper left quarter subdivided once more than the rest:
    // over the whole base (which then names its faces through a map), or over a whole level 1.
    // The view on the levels made, which mix the finest level with the faces below it holds no
    // children of.
    // With `split`, one grid whose cells it names are two triangles each (the others are read as
    // polygons of two triangles) in place of the two grids of quads.
    Object &UpperLeftSubdivided(bool overWhole, const std::function<bool(int, int)> &split = {})
    {
        if (split)
            OpenGrid(16, split);
        else
            BuildGrids(2);
        if (overWhole) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
            Key(Qt::Key_D, Qt::ControlModifier);
        }
        Key(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.5f, 0.5f);
        Menu("Mesh", "Subdivide Selection");
        Key(Qt::Key_D, Qt::ControlModifier);
        Object &grid = *Scene::GetCurrent()->m_pObjects;
        EXPECT_EQ(grid.LevelCount(), overWhole ? 3 : 2);
        EXPECT_FALSE(grid.GetHighestLevel()->m_bFull);
        EXPECT_EQ(grid.GetHighestLevel()->m_pPrev->m_bFull, overWhole);
        return grid;
    }
    void ExpectInPlace(const Object &grid, const char *when)
    {
        EXPECT_EQ(testsupport::FinerFaceOutOfPlace(grid, true), "") << when;
        for (int i = 0; i < grid.LevelCount(); ++i)
            EXPECT_EQ(testsupport::NeighbourNotNamingBack(*grid.GetLevel(i)).value_or("?"), "")
                << when << ", level " << i;
    }
    // One n x n grid (cells split in two triangles where `split` says) with the corner up to
    // `corner` subdivided once more and the square from `from` to `to` deleted (the view's
    // fractions of the grid).
    Object &CornerDeleted(int n, float corner, float from, float to, const std::function<bool(int, int)> &split = {})
    {
        Object &grid = OpenGrid(n, split);
        Key(Qt::Key_V);
        Rect(-0.05f, -0.05f, corner, corner);
        Menu("Mesh", "Subdivide Selection");
        Key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(grid.LevelCount(), 2);
        Key(Qt::Key_V);
        Rect(from, from, to, to);
        Key(Qt::Key_Delete);
        ExpectDeleted(grid);
        return grid;
    }
    // The window with one n x n grid, 2 units wide, its cells split as `split` says.
    Object &OpenGrid(int n, const std::function<bool(int, int)> &split)
    {
        Build();
        const QString file = File(QStringLiteral("grid.obj"));
        WriteGrid(file, n, 0.0f, 2.0f, split);
        ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }
    void ExpectDeleted(const Object &grid)
    {
        EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName())))
            << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 0);
    }

    // OK to every dialog, a set's name as proposed.
    struct Answers : testsupport::FileAnswers {
        bool GetText(QWidget *, const QString &, const QString &, QString &) override { return true; }
    } m_modals;
};

struct PartialCase {
    const char *name;
    bool overWhole;  // the partial level lies over a whole level 1, else over the base
    bool bySet;      // the faces selected by a set, else by a rectangle
    bool onDrive;    // the levels moved to the drive first: the delete reads them back
};

void PrintTo(const PartialCase &c, std::ostream *out) { *out << c.name; }

class DeleteUnderPartialCases : public DeleteUnderPartialTest, public testing::WithParamInterface<PartialCase> {};

// A rectangle across the subdivided quarter and the rest deleted: the levels below lost their
// faces and closed up, the finest level lost their children and names every face it kept by
// its parent's number. Undo gives back the scene exactly, redo the scene after; save and open
// alike; a subdivision of everything shown then leaves every level sound.
TEST_P(DeleteUnderPartialCases, FinerFacesFollowTheFacesTheyWereMadeFrom)
{
    REQUIRE_WINDOW_GL();
    const PartialCase &c = GetParam();
    Object &grid = UpperLeftSubdivided(c.overWhole);
    ASSERT_EQ(testsupport::FinerFaceOutOfPlace(grid, true), "");
    Key(Qt::Key_V);
    Rect(0.3f, 0.3f, 0.7f, 0.7f);
    const unsigned selected = grid.GetHighestLevel()->m_iSelectedFaces;
    ASSERT_GT(selected, 16u);
    if (c.bySet) {
        Menu("Create", "Selection Set");
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_NE(ClickRow("SelectionSet"), nullptr);
        ASSERT_EQ(grid.GetHighestLevel()->m_iSelectedFaces, selected);
    }
    const std::vector<std::string> before = LevelsOf(grid);
    const unsigned finest = grid.GetHighestLevel()->m_iFaceCount;
    if (c.onDrive) {
        MoveLevelsData();
        ASSERT_TRUE(grid.m_bLevelsOnDisk);
    }

    Key(Qt::Key_Delete);
    ExpectDeleted(grid);
    EXPECT_LT(grid.m_iFaceCount, 256u);
    EXPECT_LT(grid.GetHighestLevel()->m_iFaceCount, finest);
    ExpectInPlace(grid, "after the delete");
    const std::vector<std::string> after = LevelsOf(grid);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ExpectInPlace(grid, "after the undo");
    if (!c.onDrive)  // read back from the drive, the levels are held in another way
        EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "") << "after the undo";
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(FirstDifference(after, LevelsOf(grid)), "") << "after the redo";

    Save(File(QStringLiteral("partial.tev")));
    Object &opened = *Open(File(QStringLiteral("partial.tev")));
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 2);
    ExpectInPlace(opened, "after the open");

    FindFirstObject();
    Controller().SetActiveObject(&opened);
    Key(Qt::Key_A, Qt::ControlModifier);
    Menu("Mesh", "Subdivide Selection");
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    ExpectInPlace(opened, "after the subdivision");
    for (int i = 1; i < opened.LevelCount(); ++i)
        EXPECT_EQ(Unsound(*opened.GetLevel(i)), "") << "level " << i;
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeleteUnderPartialCases,
                         testing::Values(PartialCase{"OverAWholeLevelByRectangle", true, false, false},
                                         PartialCase{"OverAWholeLevelBySet", true, true, false},
                                         PartialCase{"OverTheBaseByRectangle", false, false, false},
                                         PartialCase{"OverTheBaseBySetOnTheDrive", false, true, true}),
                         [](const testing::TestParamInfo<PartialCase> &info) { return std::string(info.param.name); });

// File > Export Levels between a delete and its undo brings the finest level's faces in from
// the drive and takes them out again; the faces the delete keeps for its undo stay kept: the
// undo gives back the scene exactly, and the redo the scene after the delete.
class ExportBetweenDeleteAndUndo : public DeleteUnderPartialTest, public testing::WithParamInterface<bool> {};

TEST_P(ExportBetweenDeleteAndUndo, KeepsTheUndo)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(GetParam());
    Key(Qt::Key_V);
    Rect(0.3f, 0.3f, 0.7f, 0.7f);
    const std::vector<std::string> before = LevelsOf(grid);
    Key(Qt::Key_Delete);
    ExpectDeleted(grid);
    const std::vector<std::string> after = LevelsOf(grid);
    // The export takes the selected faces' object.
    Key(Qt::Key_A, Qt::ControlModifier);
    m_modals.save = File(QStringLiteral("levels.obj"));
    Menu("File", "Export Levels");
    ASSERT_NE(m_window->GetStatusState(), 2) << StatusLine().toStdString();
    ASSERT_TRUE(QFileInfo(File(QStringLiteral("levels.obj"))).size() > 0);
    Key(Qt::Key_D, Qt::ControlModifier);
    // The two selections go back first.
    for (int i = 0; i < 3 && !StatusLine().contains(QStringLiteral("deletion")); ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StatusLine(), QStringLiteral("Undid a deletion of faces."));
    EXPECT_EQ(m_window->GetStatusState(), 0);
    EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "") << "after the undo";
    ExpectInPlace(grid, "after the undo");
    Key(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(FirstDifference(after, LevelsOf(grid)), "") << "after the redo";
}

INSTANTIATE_TEST_SUITE_P(Levels, ExportBetweenDeleteAndUndo, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "OverAWholeLevel" : "OverTheBase");
                         });

// On a base of more faces than the export walks at once, a delete under the finer level
// still leaves the levels exportable: the base exports whole (it holds every face it names),
// the finer level chunk by chunk, and the file holds each level's faces as they stand.
TEST_F(DeleteUnderPartialTest, ExportAfterADeleteOnALargeBase)
{
    REQUIRE_WINDOW_GL();
    Object &grid = CornerDeleted(260, 0.3f, 0.25f, 0.35f);
    const unsigned base = grid.m_iFaceCount, finest = grid.GetHighestLevel()->m_iFaceCount;
    ASSERT_GT(base, 65536u);

    Key(Qt::Key_A, Qt::ControlModifier);
    const std::vector<std::string> before = LevelsOf(grid);
    m_modals.save = File(QStringLiteral("levels.obj"));
    Menu("File", "Export Levels");
    ASSERT_NE(m_window->GetStatusState(), 2) << StatusLine().toStdString();
    EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "") << "after the export";
    // Each group holds its level's faces: "f" lines after each "g".
    QFile levels(File(QStringLiteral("levels.obj")));
    ASSERT_TRUE(levels.open(QIODevice::ReadOnly));
    std::vector<unsigned> faces;
    for (QByteArray line; !(line = levels.readLine()).isEmpty();) {
        if (line.startsWith("g "))
            faces.push_back(0);
        else if (line.startsWith("f ") && !faces.empty())
            ++faces.back();
    }
    EXPECT_EQ(faces, (std::vector<unsigned>{base, finest}));
}

// A base of triangles, each its own polygon, is no fan after a delete under its finer level:
// a subdivision of more of it goes on, as on a base of quads.
TEST_F(DeleteUnderPartialTest, ATriangleBaseSubdividesAfterADelete)
{
    REQUIRE_WINDOW_GL();
    Object &grid = CornerDeleted(16, 0.5f, 0.3f, 0.7f, [](int, int) { return true; });
    ASSERT_EQ(grid.m_eType, Mesh::typeTriangular);
    const unsigned finest = grid.GetHighestLevel()->m_iFaceCount;
    Key(Qt::Key_V);
    Rect(0.6f, 0.6f, 1.05f, 1.05f);
    Menu("Mesh", "Subdivide Selection");
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    EXPECT_GT(grid.GetHighestLevel()->m_iFaceCount, finest);
    ExpectInPlace(grid, "after the subdivision");
}

// Faces removed from the finer level and all brought back leave nothing on the drive: a
// delete below then goes on and the finer level follows, and the export after it holds the
// level's faces and no face the drive kept under a number that is now another's.
TEST_F(DeleteUnderPartialTest, ADeleteAfterEveryRemovedFaceCameBack)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    Key(Qt::Key_V);
    Rect(0.2f, 0.2f, 0.45f, 0.45f);  // across the faces the delete takes
    Menu("Edit", "Remove Selected");
    ASSERT_TRUE(grid.GetHighestLevel()->m_bFacesRemoved) << StatusLine().toStdString();
    Menu("Edit", "Unremove All");
    ASSERT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    EXPECT_FALSE(grid.GetHighestLevel()->m_bFacesRemoved);
    Key(Qt::Key_D, Qt::ControlModifier);

    Key(Qt::Key_V);
    Rect(0.3f, 0.3f, 0.7f, 0.7f);
    const std::vector<std::string> before = LevelsOf(grid);
    Key(Qt::Key_Delete);
    ExpectDeleted(grid);
    ExpectInPlace(grid, "after the delete");
    const unsigned finest = grid.GetHighestLevel()->m_iFaceCount;

    Key(Qt::Key_A, Qt::ControlModifier);
    m_modals.save = File(QStringLiteral("levels.obj"));
    Menu("File", "Export Levels");
    ASSERT_NE(m_window->GetStatusState(), 2) << StatusLine().toStdString();
    // Level 2 holds its faces only, each a sixteenth of a cell of the 16 x 16 grid, 2 units
    // a side; every edge between two faces at most.
    QFile levels(File(QStringLiteral("levels.obj")));
    ASSERT_TRUE(levels.open(QIODevice::ReadOnly));
    std::vector<General::Vector> points;
    std::map<std::pair<int, int>, int> uses;
    unsigned faces = 0;
    float longest = 0;
    bool finer = false;
    for (QByteArray line; !(line = levels.readLine()).isEmpty();) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words[0] == "v" && words.size() == 4)
            points.emplace_back(words[1].toFloat(), words[2].toFloat(), words[3].toFloat());
        finer = words[0] == "g" ? line.endsWith("_2\n") : finer;
        if (words[0] != "f" || !finer)
            continue;
        ++faces;
        for (qsizetype c = 1; c < words.size(); ++c) {
            const int a = words[c].split('/')[0].toInt(), b = words[c % (words.size() - 1) + 1].split('/')[0].toInt();
            ASSERT_TRUE(a > 0 && b > 0 && size_t(std::max(a, b)) <= points.size());
            longest = std::max(longest, (points[size_t(a) - 1] - points[size_t(b) - 1]).Length());
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    EXPECT_EQ(faces, finest);
    EXPECT_NEAR(longest, 2.0f / 64, 1e-4f);
    EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const auto &use) { return use.second > 2; }), 0);
    Key(Qt::Key_D, Qt::ControlModifier);
    for (int i = 0; i < 3 && !StatusLine().contains(QStringLiteral("deletion")); ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StatusLine(), QStringLiteral("Undid a deletion of faces."));
    EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "") << "after the undo";
}

// A delete of faces beside the finest level's quarter takes faces its border faces name as
// neighbours it does not hold: subdivided next, those edges are open, as if the faces had never
// been there, and every level stays sound.
TEST_F(DeleteUnderPartialTest, TheFinestLevelSubdividesRightAfterADeleteBesideIt)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    Key(Qt::Key_V);
    Rect(0.51f, -0.05f, 1.05f, 0.2f);
    Key(Qt::Key_Delete);
    ExpectDeleted(grid);
    const unsigned finest = grid.GetHighestLevel()->m_iFaceCount;
    Key(Qt::Key_D, Qt::ShiftModifier);
    EXPECT_EQ(m_window->GetStatusState(), 0) << StatusLine().toStdString();
    ASSERT_EQ(grid.LevelCount(), 4);
    EXPECT_EQ(grid.GetHighestLevel()->m_iFaceCount, finest * 4);
    ExpectInPlace(grid, "after the subdivision");
    for (int i = 1; i < grid.LevelCount(); ++i)
        EXPECT_EQ(Unsound(*grid.GetLevel(i)), "") << "level " << i;
}

// A set of faces of the finest level keeps its faces through a delete of faces elsewhere
// whose gaps the quarter's faces below fill: picked again it selects the same faces, after the
// undo too, and after a save and an open.
TEST_F(DeleteUnderPartialTest, ASetOfFinerFacesKeepsItsFacesThroughADeleteBelow)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    SubdivLevel &finest = *grid.GetHighestLevel();
    Key(Qt::Key_V);
    Rect(0.05f, 0.05f, 0.3f, 0.3f);
    const std::set<std::pair<int, int>> places = SelectedPlaces(finest);
    ASSERT_GT(places.size(), 4u);
    Menu("Create", "Selection Set");
    Key(Qt::Key_D, Qt::ControlModifier);
    // The first rows' right half: the last faces fill their places.
    Key(Qt::Key_V);
    Rect(0.55f, -0.05f, 1.05f, 0.2f);
    Key(Qt::Key_Delete);
    ExpectDeleted(grid);
    ExpectInPlace(grid, "after the delete");
    Save(File(QStringLiteral("set.tev")));

    const auto picked = [&] {
        EXPECT_NE(ClickRow("SelectionSet"), nullptr);
        return SelectedPlaces(*Scene::GetCurrent()->m_pObjects->GetHighestLevel());
    };
    EXPECT_EQ(picked(), places) << "after the delete";
    Key(Qt::Key_Z, Qt::ControlModifier);  // the pick
    Key(Qt::Key_Z, Qt::ControlModifier);  // the delete
    EXPECT_EQ(picked(), places) << "after the undo";
    Open(File(QStringLiteral("set.tev")));
    FindFirstObject();
    EXPECT_EQ(picked(), places) << "after the open";
}

// What the finest level cannot follow, a delete below it is refused in red, naming the reason,
// and nothing changes: a level made over part of it, or a layer's sculpting on it, which names
// its points by their numbers.
class DeleteRefusedUnderPartialTest : public DeleteUnderPartialTest {
protected:
    void ExpectRefused(Object &grid, const QString &reason,
                       const QString &advice = QStringLiteral(
                           "Delete all of that level's faces with them, or step it down fully first."))
    {
        Key(Qt::Key_V);
        Rect(0.3f, 0.3f, 0.7f, 0.7f);
        const std::vector<std::string> before = LevelsOf(grid);
        Key(Qt::Key_Delete);
        EXPECT_EQ(StatusLine().toStdString(),
                  QStringLiteral("Nothing deleted from %1: the faces left would take new numbers, and level 2, which "
                                 "holds only part of its faces and names them by those numbers, cannot follow them: "
                                 "%2 %3")
                      .arg(grid.GetObjectName(), reason, advice)
                      .toStdString());
        EXPECT_EQ(m_window->GetStatusState(), 2);
        EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "");
    }
};

TEST_F(DeleteRefusedUnderPartialTest, ALevelOverPartOfIt)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    Key(Qt::Key_V);
    Rect(-0.05f, -0.05f, 0.2f, 0.2f);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 4);
    ExpectRefused(grid, QStringLiteral("level 3 lies above it."));
}

// Removed faces can be neither selected nor stepped down over: the refusal names the way back.
TEST_F(DeleteRefusedUnderPartialTest, SomeOfItsFacesRemoved)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    Key(Qt::Key_V);
    Rect(0.2f, 0.2f, 0.45f, 0.45f);
    Menu("Edit", "Remove Selected");
    ASSERT_TRUE(grid.GetHighestLevel()->m_bFacesRemoved) << StatusLine().toStdString();
    Key(Qt::Key_D, Qt::ControlModifier);
    ExpectRefused(grid, QStringLiteral("some of its faces are kept on the hard drive."),
                  QStringLiteral("Faces of level 2 were removed: Edit > Unremove All on it brings them back."));
}

// A base of polygons keeps its faces in their order, which a finer level made over part of the
// one below it cannot follow: refused in red and in a box, nothing changed.
TEST_F(DeleteRefusedUnderPartialTest, ABaseOfPolygons)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true, [](int i, int) { return i < 8; });
    ASSERT_EQ(grid.m_eType, Mesh::typeTriangular);
    Key(Qt::Key_V);
    Rect(0.3f, 0.3f, 0.7f, 0.7f);
    const std::vector<std::string> before = LevelsOf(grid);
    Recorder().Clear();
    Key(Qt::Key_Delete);
    const QString refusal = QStringLiteral("Cannot delete part of this object: its base level holds polygons and a "
                                           "finer level holds only part of its faces. Nothing was deleted.");
    EXPECT_EQ(StatusLine(), refusal);
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_EQ(Recorder().messages + Recorder().boxes, QStringList{refusal});
    EXPECT_EQ(FirstDifference(before, LevelsOf(grid)), "");
}

TEST_F(DeleteRefusedUnderPartialTest, ALayersSculptingOnIt)
{
    REQUIRE_WINDOW_GL();
    Object &grid = UpperLeftSubdivided(true);
    Menu("Windows", "Layers");
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    layers->UpdateLayers(true);
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    ASSERT_EQ(grid.LayerCount(), 1);
    Brush *soft = Brush::Find(QStringLiteral("Soft"));
    ASSERT_NE(soft, nullptr);
    Controller().ApplyTrayItem(soft, false);
    Stroke(At(0.1f, 0.1f), At(0.4f, 0.1f));
    ASSERT_TRUE(grid.GetFirstLayer()->HoldsOffsets()) << StatusLine().toStdString();
    ExpectRefused(grid, QStringLiteral("the layer %1 holds sculpting on it, named by those numbers.")
                            .arg(grid.GetFirstLayer()->GetName()));
}

}  // namespace apptest
