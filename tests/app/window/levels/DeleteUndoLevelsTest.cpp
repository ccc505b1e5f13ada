// Delete on a grid subdivided twice, with its levels in memory or on the hard drive: a delete
// on the highest level or on one below it leaves every level some faces, and Ctrl+Z gives
// each level its faces back; only a delete that empties a level clears the undo history,
// and says so.
#include "LevelsOnDiskTest.h"

#include <ostream>
#include <string>
#include <vector>

namespace apptest {

namespace {

enum class Where { kHighest, kBelowHighest, kEmptiesTheTop };

struct DeleteCase {
    const char *name;
    Where where;
    bool onDrive;
};

void PrintTo(const DeleteCase &c, std::ostream *out) { *out << c.name; }

class DeleteUndoLevelsTest : public LevelsOnDiskTest, public testing::WithParamInterface<DeleteCase> {};

// Each level's faces, those on the drive included, base first.
std::vector<unsigned> FaceCounts(const Object &object)
{
    std::vector<unsigned> counts;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        counts.push_back(Object::WholeFaceCount(*level));
    return counts;
}

TEST_P(DeleteUndoLevelsTest, UndoGivesEveryLevelItsFacesBackUnlessALevelWasEmptied)
{
    REQUIRE_WINDOW_GL();
    const DeleteCase &c = GetParam();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    if (c.where == Where::kEmptiesTheTop) {
        // Levels 0 and 1 whole, level 2 over the upper left quarter only.
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ControlModifier);
        Press(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.5f, 0.5f);
        Press(Qt::Key_D, Qt::ShiftModifier);
    } else {
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
        Press(Qt::Key_D, Qt::ShiftModifier);
    }
    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 3);
    Press(Qt::Key_V);
    if (c.where == Where::kBelowHighest) {
        Press(Qt::Key_PageDown);
        Rect(0.3f, 0.3f, 0.6f, 0.6f);
    } else if (c.where == Where::kHighest) {
        Rect(0.3f, 0.3f, 0.6f, 0.6f);
    } else {
        Rect(-0.1f, -0.1f, 0.5f, 0.5f);
    }
    const ShownLevels before = ShownOf(grid);
    const std::vector<unsigned> faces = FaceCounts(grid);
    const Shapes shapes = LevelPositions(grid);
    ASSERT_GT(before.selected[grid.m_pActiveLevel ? unsigned(grid.m_pActiveLevel->GetLevelIndex()) : 0u], 0u);
    if (c.onDrive) {
        MoveLevelsData();
        ASSERT_TRUE(grid.m_bLevelsOnDisk);
    }

    Press(Qt::Key_Delete);
    if (c.where == Where::kEmptiesTheTop && c.onDrive) {
        // Read back from the drive, level 1 names its faces through a face map by the places of
        // level 0's faces, which the delete would move: the delete is refused and changes nothing.
        EXPECT_EQ(grid.LevelCount(), 3);
        EXPECT_EQ(FaceCounts(grid), faces);
        EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Nothing deleted from %1").arg(grid.GetObjectName())))
            << StatusLine().toStdString();
        EXPECT_EQ(m_window->GetStatusState(), 2);
        return;
    }
    if (c.where == Where::kEmptiesTheTop) {
        EXPECT_EQ(grid.LevelCount(), 2);
        // What the delete did, then the note on the emptied history, on the plain background.
        EXPECT_EQ(StatusLine(), QStringLiteral("Deleted the selected faces of %1. The delete emptied a level, which "
                                               "cannot be undone. The undo history was emptied: earlier changes can "
                                               "no longer be undone or redone.")
                                    .arg(grid.GetObjectName()));
        EXPECT_EQ(m_window->GetStatusState(), 0);
        return;
    }
    // Levels that lived on the drive stay in memory, where the delete can be undone, and the
    // status line says so.
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName())))
        << StatusLine().toStdString();
    EXPECT_EQ(StatusLine().contains(QLatin1String("stay in memory")), c.onDrive) << StatusLine().toStdString();
    EXPECT_FALSE(grid.m_bLevelsOnDisk);
    const std::vector<unsigned> left = FaceCounts(grid);
    ASSERT_EQ(left.size(), 3u);
    for (size_t level = 0; level < 3; ++level) {
        EXPECT_LT(left[level], faces[level]) << "level " << level << " lost none of its faces";
        EXPECT_GT(left[level], 0u) << "level " << level;
    }

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FaceCounts(grid), faces);
    ExpectSame(ShownOf(grid), before);
    EXPECT_LT(Farthest(ShapesInMemory(), shapes), 1e-5f);
}

// The levels a delete kept in memory moved to the drive again: the question says the delete
// can no longer be undone, and after OK the history is empty. Ctrl+Z used to put back other
// faces than the delete took (the move writes only the faces in use).
TEST_F(DeleteUndoLevelsTest, MovingTheLevelsToTheDriveAfterADeleteSaysItsUndoIsGone)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ShiftModifier);
    Press(Qt::Key_D, Qt::ControlModifier);
    MoveLevelsData();
    ASSERT_TRUE(grid.m_bLevelsOnDisk);
    EXPECT_FALSE(Recorder().boxes.join('\n').contains(QLatin1String("Undo"))) << "a move with no delete warns";
    Press(Qt::Key_V);
    Press(Qt::Key_PageDown);
    Rect(0.3f, 0.3f, 0.6f, 0.6f);
    Press(Qt::Key_Delete);
    ASSERT_FALSE(grid.m_bLevelsOnDisk);
    const std::vector<unsigned> left = FaceCounts(grid);

    Recorder().boxes.clear();
    MoveLevelsData();
    ASSERT_TRUE(grid.m_bLevelsOnDisk);
    EXPECT_TRUE(Recorder().boxes.join('\n').contains(QLatin1String("can no longer be brought back by Undo")))
        << Recorder().boxes.join('\n').toStdString();
    EXPECT_EQ(StatusLine(), QStringLiteral("Moved the levels of %1 to the hard drive; the faces deleted from it can no "
                                           "longer be brought back. The undo history was emptied: earlier changes "
                                           "can no longer be undone or redone.")
                                .arg(grid.GetObjectName()));
    EXPECT_EQ(m_window->GetStatusState(), 0);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FaceCounts(grid), left);
    MoveLevelsData();
    ASSERT_FALSE(grid.m_bLevelsOnDisk);
    EXPECT_EQ(FaceCounts(grid), left);
}

// An object whose levels are on the drive, deleted whole, its delete undone and redone: the
// redo reads its levels back for the action and must not park them again once the object has
// gone with it.
TEST_F(DeleteUndoLevelsTest, ARedoneDeleteOfAnObjectWithItsLevelsOnTheDriveLeavesItGone)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Scene &scene = *Scene::GetCurrent();
    // With its one level shown nothing is parked: the undo and the redo read it whole.
    MoveLevelsData();
    ASSERT_TRUE(scene.m_pObjects->m_bLevelsOnDisk);
    const std::vector<unsigned> counts = FaceCounts(*scene.m_pObjects);
    const QString name = scene.m_pObjects->GetObjectName();
    MoveTo(At(0.5f, 0.5f));
    Press(Qt::Key_Delete);
    ASSERT_EQ(StatusLine(), QStringLiteral("Deleted %1.").arg(name));
    ASSERT_EQ(scene.GetObjectCount(), 0);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    Press(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(scene.GetObjectCount(), 1);
    EXPECT_EQ(FaceCounts(*scene.m_pObjects), counts);
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeleteUndoLevelsTest,
                         testing::Values(DeleteCase{"OnTheHighestLevel", Where::kHighest, false},
                                         DeleteCase{"OnTheHighestLevelOnTheDrive", Where::kHighest, true},
                                         DeleteCase{"BelowTheHighestLevel", Where::kBelowHighest, false},
                                         DeleteCase{"BelowTheHighestLevelOnTheDrive", Where::kBelowHighest, true},
                                         DeleteCase{"EmptyingTheTopLevel", Where::kEmptiesTheTop, false},
                                         DeleteCase{"EmptyingTheTopLevelOnTheDrive", Where::kEmptiesTheTop, true}),
                         [](const testing::TestParamInfo<DeleteCase> &info) { return std::string(info.param.name); });

}  // namespace

}  // namespace apptest
