// Page Up on a grid whose level 1 covers only its upper left quarter, with faces of level 0
// outside it selected: a step up makes no faces, so it has nothing to show in their place. It
// says so in yellow and changes nothing: no cell of the grid is left a hole, also when the
// finer level's files are searched first for faces it removed, and when removed faces beside
// the selection are read back for the step.
#include "LevelsOnDiskTest.h"

#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

namespace {

constexpr int kCells = 16;

// The base cells of the grid (2 units wide, centred on the origin) by the levels whose shown
// faces have their centres in them: a cell no level covers is a hole, one two levels cover
// is drawn twice.
std::map<std::pair<int, int>, std::string> CoveringLevels(const Object &grid)
{
    std::map<std::pair<int, int>, std::string> cells;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
            cells[{i, j}];
    for (int l = 0; l < grid.LevelCount(); ++l) {
        const SubdivLevel &level = *grid.GetLevel(l);
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            if (!level.IsFaceVisible(f))
                continue;
            General::Vector centre(0, 0, 0);
            for (unsigned c = 0; c < level.Corners(); ++c)
                centre = centre + level.CornerPosition(f, c) * (1.0f / float(level.Corners()));
            const int i = int(std::floor((centre.x + 1.0f) * kCells / 2.0f));
            const int j = int(std::floor((centre.y + 1.0f) * kCells / 2.0f));
            std::string &levels = cells[{i, j}];
            if (levels.find(char('0' + l)) == std::string::npos)
                levels += char('0' + l);
        }
    }
    return cells;
}

// Empty when every cell is covered by exactly one level; else the first cell that is not.
std::string CoverFault(const Object &grid)
{
    for (const auto &[cell, levels] : CoveringLevels(grid))
        if (levels.size() != 1)
            return "cell " + std::to_string(cell.first) + "," + std::to_string(cell.second) +
                   (levels.empty() ? " is a hole" : " is shown by levels " + levels);
    return "";
}

// The cells no level covers.
std::vector<std::pair<int, int>> Holes(const std::map<std::pair<int, int>, std::string> &cover)
{
    std::vector<std::pair<int, int>> empty;
    for (const auto &[cell, levels] : cover)
        if (levels.empty())
            empty.push_back(cell);
    return empty;
}

}  // namespace

class StepUpTest : public LevelsOnDiskTest {
protected:
    // One 16 x 16 grid, opened as a person opens a file.
    Object &Grid()
    {
        Build();
        const QString file = File(QStringLiteral("grid.obj"));
        WriteGrid(file, kCells, 0.0f);
        ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
        FindFirstObject();
        return *Scene::GetCurrent()->m_pObjects;
    }

    // A small square of the faces shown removed, nothing selected after.
    void RemoveSquare()
    {
        Key(Qt::Key_V);
        Rect(0.55f, 0.55f, 0.7f, 0.7f);
        Menu("Edit", "Remove Selected");
        Key(Qt::Key_D, Qt::ControlModifier);
    }
    // The cells the levels cover once the scene is saved and opened again.
    std::map<std::pair<int, int>, std::string> CoverAfterSaveAndOpen()
    {
        const QString file = File(QStringLiteral("stepped.tev"));
        Save(file);
        const Object *opened = Open(file);
        EXPECT_NE(opened, nullptr);
        return opened ? CoveringLevels(*opened) : std::map<std::pair<int, int>, std::string>{};
    }

    // One 16 x 16 grid with its upper left quarter subdivided, nothing selected.
    Object &QuarterSubdivided()
    {
        Object &grid = Grid();
        Key(Qt::Key_V);
        Rect(-0.05f, -0.05f, 0.45f, 0.45f);
        Menu("Mesh", "Subdivide Selection");
        Key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(grid.LevelCount(), 2);
        EXPECT_EQ(CoverFault(grid), "");
        return grid;
    }
};

struct StepUpCase {
    const char *name;
    bool everything;   // Ctrl+A, else a square outside the finer quarter
    bool removeFirst;  // some faces of level 1 removed first: its files are searched for the rest
};

void PrintTo(const StepUpCase &c, std::ostream *out) { *out << c.name; }

class StepUpCases : public StepUpTest, public testing::WithParamInterface<StepUpCase> {};

TEST_P(StepUpCases, FacesWithNoFinerFacesStayShown)
{
    REQUIRE_WINDOW_GL();
    Object &grid = QuarterSubdivided();
    if (GetParam().removeFirst) {
        Key(Qt::Key_V);
        Rect(0.05f, 0.05f, 0.2f, 0.2f);
        Menu("Edit", "Remove Selected");
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(grid.GetLevel(1)->m_bFacesRemoved) << StatusLine().toStdString();
    }
    const std::string cover = CoverFault(grid);
    if (GetParam().everything) {
        Key(Qt::Key_A, Qt::ControlModifier);
    } else {
        Key(Qt::Key_V);
        Rect(0.6f, 0.6f, 0.95f, 0.95f);
    }
    const ShownLevels before = ShownOf(grid);
    ASSERT_GT(before.selected[0], 0u);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(StatusLine().toStdString(),
              QStringLiteral("Nothing stepped up on %1: none of the selected faces of level 0 has finer faces on "
                             "level 1. Mesh > Subdivide Selection makes them.")
                  .arg(grid.GetObjectName())
                  .toStdString());
    EXPECT_EQ(m_window->GetStatusState(), 1);
    EXPECT_TRUE(Logged().contains(QStringLiteral("Nothing stepped up on %1").arg(grid.GetObjectName())));
    EXPECT_EQ(CoverFault(grid), cover);
    ExpectSame(ShownOf(grid), before);
    // The history still holds the selection made before: Ctrl+Z takes it back.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ShownOf(grid).selected[0], 0u) << StatusLine().toStdString();
    Key(Qt::Key_Z, Qt::ShiftModifier);
    // Every face keeps what Show All goes by: hidden all and shown again, each comes back.
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_H);
    ASSERT_EQ(ShownOf(grid).shown, std::vector<unsigned>(2, 0u)) << StatusLine().toStdString();
    Key(Qt::Key_U);
    EXPECT_EQ(ShownOf(grid).shown, before.shown) << StatusLine().toStdString();
    EXPECT_EQ(CoverFault(grid), cover);

    // What a save keeps opens with every cell covered.
    const QString file = File(QStringLiteral("stepped.tev"));
    Save(file);
    Object *opened = Open(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(CoverFault(*opened), cover);
}

// The list a step up works on reads removed faces around the selection back from the files,
// for the borders of finer faces: whatever the step does, they go back, or they would stay in
// the level shown by nothing, holes no Show All fills.
TEST_F(StepUpTest, RemovedFacesBesideTheSelectionStayRemoved)
{
    REQUIRE_WINDOW_GL();
    Object &grid = Grid();
    Key(Qt::Key_D, Qt::ShiftModifier);
    RemoveSquare();
    Rect(-0.05f, -0.05f, 0.45f, 0.45f);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 3);
    const SubdivLevel &level = *grid.GetLevel(1);
    ASSERT_TRUE(level.m_bFacesRemoved) << StatusLine().toStdString();
    Rect(0.6f, 0.6f, 0.95f, 0.95f);
    const unsigned selected = level.m_iSelectedFaces;
    ASSERT_GT(selected, 0u);
    const auto cells = CoveringLevels(grid);
    const unsigned held = level.m_iFaceCount;
    Key(Qt::Key_PageUp);
    EXPECT_EQ(level.m_iSelectedFaces, selected) << "a step that changed nothing keeps the selection";
    EXPECT_EQ(StatusLine().toStdString(),
              QStringLiteral("Nothing stepped up on %1: none of the selected faces of level 1 has finer faces on "
                             "level 2. Mesh > Subdivide Selection makes them.")
                  .arg(grid.GetObjectName())
                  .toStdString());
    EXPECT_EQ(level.m_iFaceCount, held);
    EXPECT_EQ(CoveringLevels(grid), cells);
    EXPECT_EQ(CoverAfterSaveAndOpen(), cells);
}

// The same when the step shows finer faces: the removed ones beside them go back to the files.
TEST_F(StepUpTest, AStepBesideRemovedFacesLeavesThemRemoved)
{
    REQUIRE_WINDOW_GL();
    Object &grid = Grid();
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_PageDown);
    ASSERT_EQ(grid.LevelCount(), 3);
    const SubdivLevel &level = *grid.GetLevel(1);
    ASSERT_EQ(grid.m_pActiveLevel, &level) << StatusLine().toStdString();
    RemoveSquare();
    ASSERT_TRUE(level.m_bFacesRemoved) << StatusLine().toStdString();
    const auto cells = CoveringLevels(grid);
    const unsigned held = level.m_iFaceCount;
    Rect(0.3f, 0.3f, 0.9f, 0.9f);
    ASSERT_GT(level.m_iSelectedFaces, 0u);
    Key(Qt::Key_PageUp);
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Stepped %1 up").arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    EXPECT_EQ(level.m_iFaceCount, held);
    EXPECT_TRUE(level.m_bFacesRemoved);
    Key(Qt::Key_D, Qt::ControlModifier);
    const auto stepped = CoveringLevels(grid);
    EXPECT_NE(stepped, cells) << "the step showed finer faces";
    EXPECT_EQ(Holes(stepped), Holes(cells)) << "the removed cells, and they alone, show nothing";

    EXPECT_EQ(CoverAfterSaveAndOpen(), stepped);
}

// Levels mixed by steps: level 1 whole but shown over a quarter, level 2 over part of that.
// Level 1's faces outside the quarter are hidden under the base's shown faces, with no finer
// face over them; the open takes them for covered, not for holes, and shows nothing twice.
TEST_F(StepUpTest, FacesUnderAShownCoarserFaceStayHiddenThroughASaveAndOpen)
{
    REQUIRE_WINDOW_GL();
    Object &grid = Grid();
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_V);
    Rect(-0.05f, -0.05f, 0.45f, 0.45f);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_D, Qt::ControlModifier);
    Rect(0.05f, 0.05f, 0.3f, 0.3f);
    Menu("Mesh", "Subdivide Selection");
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 3);
    ASSERT_FALSE(grid.GetLevel(2)->m_bFull);
    const auto cells = CoveringLevels(grid);
    ASSERT_TRUE(Holes(cells).empty());
    ASSERT_NE(cells.at({0, kCells - 1}), cells.at({kCells - 1, 0})) << "the levels are mixed";
    EXPECT_EQ(CoverAfterSaveAndOpen(), cells);
    EXPECT_FALSE(Logged().contains(QStringLiteral("no finer face covers")));
}

// Part of a whole level stepped up, then everything shown subdivided twice: the faces the first
// subdivision showed on the level above are taken up by the second like the rest, so the finest
// level shows every face and Page Down steps down from it.
TEST_F(StepUpTest, EverythingShownSubdividesWholeAfterAPartialStepUp)
{
    REQUIRE_WINDOW_GL();
    Object &grid = Grid();
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_V);
    Rect(-0.05f, -0.05f, 0.3f, 0.3f);
    Key(Qt::Key_PageUp);
    ASSERT_TRUE(StatusLine().startsWith(QStringLiteral("Stepped %1 up").arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.GetLevel(2)->m_iHiddenFaces, 0u) << StatusLine().toStdString();
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 4) << StatusLine().toStdString();
    const SubdivLevel &finest = *grid.GetLevel(3);
    EXPECT_EQ(finest.m_iHiddenFaces, 0u) << finest.m_iFaceCount << " faces";
    EXPECT_EQ(grid.GetLevel(2)->m_iHiddenFaces, grid.GetLevel(2)->m_iFaceCount);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(StatusLine(), QStringLiteral("Stepped %1 down; its active level is 2.").arg(grid.GetObjectName()));
}

// Faces removed on level 1, then everything stepped up: level 2 shows a hole where their finer
// faces are. Page Down names Unremove All, which brings them back from level 2 too, and the next
// refusal's way, followed, steps down.
TEST_F(StepUpTest, PageDownNamesAWayBackFromFacesRemovedBelow)
{
    REQUIRE_WINDOW_GL();
    Object &grid = Grid();
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_PageDown);
    RemoveSquare();
    ASSERT_TRUE(grid.GetLevel(1)->m_bFacesRemoved) << StatusLine().toStdString();
    Key(Qt::Key_PageUp);
    ASSERT_EQ(grid.m_pActiveLevel, grid.GetLevel(2)) << StatusLine().toStdString();
    const auto holed = CoveringLevels(grid);
    ASSERT_FALSE(Holes(holed).empty());

    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_TRUE(StatusLine().endsWith(QStringLiteral(" Faces of level 1 of %1 were removed: Edit > Unremove All brings "
                                                     "them back.")
                                          .arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    Menu("Edit", "Unremove All");
    EXPECT_TRUE(StatusLine().startsWith(
        QStringLiteral("Unremoved the removed faces of %1, on the levels below the one shown too.").arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    EXPECT_FALSE(grid.GetLevel(1)->m_bFacesRemoved);
    EXPECT_TRUE(Holes(CoveringLevels(grid)).empty());

    // The refusal now names the way through Show All and Subdivide Selection: followed, it steps down.
    Key(Qt::Key_PageDown);
    ASSERT_EQ(m_window->GetStatusState(), 2);
    ASSERT_TRUE(StatusLine().contains(QStringLiteral("Display > Show All (U)"))) << StatusLine().toStdString();
    Key(Qt::Key_U);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_PageDown);
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Stepped %1 down; its active level is 1.").arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    EXPECT_TRUE(Holes(CoveringLevels(grid)).empty());
}

// A scene whose level 1 waits in its files under a level 2 over part: it opens with the base's
// faces that nothing covers shown, and every refusal of Page Down names a way that, followed,
// brings the faces back without showing any twice and steps down.
TEST_F(StepUpTest, ASceneWithALevelInItsFilesStepsDownByTheWaysNamed)
{
    REQUIRE_WINDOW_GL();
    Build();
    Object *opened = Open(QStringLiteral(TEVRIN_TEST_DATA "/scenes/refused-face-counters.tev"));
    ASSERT_NE(opened, nullptr);
    Object &grid = *opened;
    const unsigned deleted = grid.m_iTotalFaceCount - grid.m_iFaceCount;
    const auto expectCovered = [&](const char *when) {
        const auto cells = CoveringLevels(grid);
        EXPECT_EQ(Holes(cells).size(), deleted) << when << ": only the deleted cells are empty";
        EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto &cell) { return cell.second.size() > 1; }), 0)
            << when << ": a cell is shown twice";
    };
    expectCovered("after the open");
    for (int step = 0; step < 6 && grid.m_pActiveLevel == grid.GetLevel(2); ++step) {
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_PageDown);
        const QString said = StatusLine();
        if (said.contains(QStringLiteral("Edit > Unremove All"))) {
            Menu("Edit", "Unremove All");
        } else if (said.contains(QStringLiteral("Display > Show All (U)"))) {
            Key(Qt::Key_U);
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
        } else {
            ASSERT_TRUE(said.startsWith(QStringLiteral("Stepped"))) << said.toStdString();
        }
        expectCovered(said.toUtf8().constData());
    }
    EXPECT_EQ(grid.m_pActiveLevel, grid.GetLevel(1)) << StatusLine().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Selections, StepUpCases,
                         testing::Values(StepUpCase{"OutsideTheFinerQuarter", false, false},
                                         StepUpCase{"EveryFaceShown", true, false},
                                         StepUpCase{"OutsideWithFacesRemovedAbove", false, true}),
                         [](const testing::TestParamInfo<StepUpCase> &info) { return std::string(info.param.name); });

}  // namespace apptest
