// The topological axis across a delete on a 16 x 16 grid: the axis pairs faces by their
// places, which a delete moves. A delete takes it (the status line says it is to be set
// again), its undo gives back the axis the faces had before, and a redo the one set after
// the delete. A stroke with the tangent mirror over the faces the delete moved then moves
// each vertex's mirror partner by the mirror image of its own move; without an axis the
// stroke goes unmirrored and says so.
#include "LevelCommandsTest.h"

#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace apptest {

namespace {

using General::Vector;

class DeleteSymmetryTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        m_modals.accept = true;
        UseModals(m_modals);
    }
    // Two faces beside x = 0 in the bottom row selected, and no other, then Ctrl+V and Ctrl+D.
    void SetAxis(Object &grid)
    {
        int picked = 0;
        grid.WithFaces([&](auto &records) {
            for (unsigned f = 0; f < grid.m_iFaceCount; ++f) {
                Vector centre(0, 0, 0);
                for (unsigned c = 0; c < grid.Corners(); ++c)
                    centre = centre + grid.CornerPosition(f, c) * 0.25f;
                const bool beside = std::fabs(std::fabs(centre.x) - 1.0f / 16) < 1e-4f && centre.y < -0.9f;
                LevelBits::SetSelected(records[f], beside);
                picked += beside;
            }
        });
        ASSERT_EQ(picked, 2);
        grid.m_iSelectedFaces = 2;
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(m_window->GetStatusMessage(), QStringLiteral("Symmetry initialized."));
        Key(Qt::Key_D, Qt::ControlModifier);
    }
    // Cells 6 to 9 of row `row` (from the bottom), which mirror each other, selected and deleted.
    void DeleteMiddleOfRow(int row)
    {
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_V);
        const double y = 1.0 - (row + 0.5) / 16.0;
        Rectangle(At(5.95 / 16, y - 0.55 / 16), At(10.05 / 16, y + 0.55 / 16));
        ASSERT_EQ(Scene::GetCurrent()->m_pObjects->m_iSelectedFaces, 4u);
        Key(Qt::Key_Delete);
    }
    QPoint At(double x, double y) const
    {
        return m_grid.topLeft() + QPoint(int(x * m_grid.width()), int(y * m_grid.height()));
    }
    // A Soft stroke with the tangent mirror over the top right corner, whose faces a delete
    // moves (the last faces); taken back. Empty when every vertex it moved has its mirror
    // partner moved by the mirror image; else the first that has not.
    std::string MirroredStroke(Object &grid)
    {
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
        const std::vector<Vector> before = Positions(grid);
        Key(Qt::Key_T, Qt::AltModifier);
        Stroke(At(0.8, 0.06), At(0.95, 0.06));
        Key(Qt::Key_O, Qt::AltModifier);
        const std::vector<Vector> after = Positions(grid);
        Key(Qt::Key_Z, Qt::ControlModifier);
        if (Positions(grid) != before)
            return "the stroke's undo did not give the grid back";
        std::map<std::tuple<long, long>, unsigned> at;
        for (unsigned v = 0; v < before.size(); ++v)
            at[{std::lround(before[v].x * 1e3f), std::lround(before[v].y * 1e3f)}] = v;
        int moved = 0, left = 0;
        for (unsigned v = 0; v < before.size(); ++v) {
            const Vector d = after[v] - before[v];
            if (d.Length() < 1e-6f)
                continue;
            ++moved;
            left += before[v].x < 0;
            const auto partner = at.find({std::lround(-before[v].x * 1e3f), std::lround(before[v].y * 1e3f)});
            if (partner == at.end())
                return "vertex " + std::to_string(v) + " has no partner";
            const Vector e = after[partner->second] - before[partner->second];
            if ((e - Vector(-d.x, d.y, d.z)).Length() > 1e-3f * (d.Length() + 1e-3f) + 1e-5f)
                return "vertex " + std::to_string(v) + "'s partner moved otherwise";
        }
        if (!moved || left * 2 != moved)
            return "the stroke moved " + std::to_string(moved) + " vertices, " + std::to_string(left) + " on the left";
        return {};
    }

    testsupport::FileAnswers m_modals;
};

// The axis set, the middle of row 3 deleted and the axis set again, then undo and redo, undo,
// and a delete of as many faces in row 10: after each the stroke mirrors as the faces lie.
TEST_F(DeleteSymmetryTest, ASymmetricStrokeMirrorsOntoTheRightFaceThroughDeletesAndUndo)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_NO_FATAL_FAILURE(SetAxis(grid));
    EXPECT_EQ(MirroredStroke(grid), "");

    ASSERT_NO_FATAL_FAILURE(DeleteMiddleOfRow(3));
    ASSERT_EQ(grid.m_iFaceCount, 252u);
    EXPECT_TRUE(m_window->GetStatusMessage().contains(QStringLiteral("topological axis"))) << qPrintable(m_window->GetStatusMessage());
    ASSERT_NO_FATAL_FAILURE(SetAxis(grid));
    EXPECT_EQ(MirroredStroke(grid), "") << "after the axis was set again";

    // The undo takes back the clearing of the axis faces' selection first; a stroke would end
    // the redo history, so the redo comes at once.
    for (int i = 0; i < 3 && grid.m_iFaceCount != 256; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    Key(Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(grid.m_iFaceCount, 252u);
    EXPECT_EQ(MirroredStroke(grid), "") << "after the undo and redo";
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    EXPECT_EQ(MirroredStroke(grid), "") << "after the undo";

    // As many faces as the first delete took, others: the faces move elsewhere.
    ASSERT_NO_FATAL_FAILURE(DeleteMiddleOfRow(10));
    ASSERT_EQ(grid.m_iFaceCount, 252u);
    EXPECT_FALSE(grid.m_aObjectSymmetry.HasItems()) << "the axis of the faces before the delete stayed";
    ASSERT_NO_FATAL_FAILURE(SetAxis(grid));
    EXPECT_EQ(MirroredStroke(grid), "") << "after the second delete";
}

// After the delete took the axis, each stroke with the tangent mirror says, in yellow, that it
// went unmirrored and how the axis is set; the undo and redo of the delete log what they did
// with the axis: the redo gives back the one set after the delete.
TEST_F(DeleteSymmetryTest, WithoutTheAxisEachMirroredStrokeSaysSoAndTheRedoLogsTheAxisGivenBack)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_NO_FATAL_FAILURE(SetAxis(grid));
    qint64 mark = LogLength();
    ASSERT_NO_FATAL_FAILURE(DeleteMiddleOfRow(3));
    ASSERT_EQ(grid.m_iFaceCount, 252u);
    EXPECT_TRUE(LogSince(mark).contains(QStringLiteral("it is taken, to be set again"))) << LogSince(mark).toStdString();

    Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), true);
    Key(Qt::Key_T, Qt::AltModifier);
    for (int stroke = 0; stroke < 2; ++stroke) {
        const std::vector<Vector> before = Positions(grid);
        Stroke(At(0.8, 0.06), At(0.95, 0.06));
        EXPECT_NE(Positions(grid), before) << "stroke " << stroke << " did not sculpt";
        const QString said = m_window->GetStatusMessage();
        EXPECT_EQ(m_window->GetStatusState(), 1) << "stroke " << stroke << ": " << said.toStdString();
        for (const char *part : {"Not mirrored", "topological axis", "Ctrl+V"})
            EXPECT_TRUE(said.contains(QLatin1String(part))) << "stroke " << stroke << ": " << said.toStdString();
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Positions(grid), before);
        ASSERT_FALSE(m_window->GetStatusMessage().contains(QStringLiteral("Not mirrored")));
    }
    Key(Qt::Key_O, Qt::AltModifier);

    ASSERT_NO_FATAL_FAILURE(SetAxis(grid));
    for (int i = 0; i < 3 && grid.m_iFaceCount != 256; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(grid.m_iFaceCount, 256u);
    mark = LogLength();
    Key(Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(grid.m_iFaceCount, 252u);
    const QString redo = LogSince(mark);
    EXPECT_TRUE(redo.contains(QStringLiteral("for these faces is given back"))) << redo.toStdString();
    EXPECT_FALSE(redo.contains(QStringLiteral("to be set again"))) << redo.toStdString();
    EXPECT_EQ(MirroredStroke(grid), "") << "after the redo";
}

}  // namespace

}  // namespace apptest
