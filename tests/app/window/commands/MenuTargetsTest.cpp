// A command given from a menu reaches no object "under the pointer": the pointer is on the
// menu, and the object it last crossed in the view is not what the person points at. Delete
// Selected from the Edit menu with no face selected deletes nothing and says so on yellow; with
// faces selected it deletes those. The other commands that reach the object under the pointer
// with nothing selected leave an object the pointer only crossed on its way to the menu alone.
#include "LevelCommandsTest.h"

#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

namespace apptest {
namespace {

class MenuTargetsTest : public LevelCommandsTest {
protected:
    QString Status() const { return m_window->GetStatusMessage(); }
    int State() const { return m_window->GetStatusState(); }
    void Give(const char *menu, const char *entry)
    {
        Tevrin::SetStatusMessage(0, QString());
        Menu(menu, entry);
    }
    // The pointer over the object's middle, then off the view towards the menu bar.
    void CrossOnTheWayToTheMenu(Object &object)
    {
        FindFirstObject();
        MoveTo(m_grid.center());
        ASSERT_EQ(Controller().m_cHit.object, &object) << "the pointer crossed no object";
    }
};

TEST_F(MenuTargetsTest, DeleteSelectedFromTheMenuDeletesOnlySelectedFaces)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const unsigned faces = grid.m_iFaceCount;
    CrossOnTheWayToTheMenu(grid);
    Give("Edit", "Delete Selected");
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1) << qPrintable(Status());
    EXPECT_EQ(grid.m_iFaceCount, faces);
    EXPECT_EQ(Status(), QStringLiteral("Nothing deleted: no face is selected and no object is under the pointer."));
    EXPECT_EQ(State(), 1);

    Key(Qt::Key_V);
    Rectangle(m_grid.topLeft() - QPoint(12, 12), m_grid.center());
    const unsigned selected = grid.m_iSelectedFaces;
    ASSERT_GT(selected, 0u);
    ASSERT_LT(selected, faces);
    CrossOnTheWayToTheMenu(grid);
    Give("Edit", "Delete Selected");
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    EXPECT_EQ(grid.m_iFaceCount, faces - selected);
    EXPECT_EQ(Status(), QStringLiteral("Deleted the selected faces of %1.").arg(grid.GetObjectName()));
    EXPECT_EQ(State(), 0);
}

// Two grids, no face selected: the one the pointer crossed, which is not the active one, stays
// as it was whichever of these commands the menu gives.
TEST_F(MenuTargetsTest, MenuCommandsLeaveTheObjectThePointerCrossedAlone)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *menu;
        const char *entry;
    } kCommands[] = {
        {"Display", "Hide Selected"}, {"Edit", "Lock Selected"},       {"Edit", "Freeze Selected"},
        {"Mesh", "Subdivide Selection"}, {"Edit", "Delete Selected"},
    };
    BuildGrids(2);
    Scene &scene = *Scene::GetCurrent();
    Object *crossed = scene.m_pObjects;
    if (Controller().m_pActiveObject == crossed)
        Controller().SetActiveObject(crossed->m_pNextObject);
    const auto state = [&] {
        return QStringLiteral("%1 objects, levels %2, shown %3, locked %4, hidden %5, frozen %6")
            .arg(scene.GetObjectCount())
            .arg(crossed->LevelCount())
            .arg(crossed->m_bVisible)
            .arg(crossed->m_bLocked)
            .arg(crossed->m_iHiddenFaces)
            .arg(crossed->m_iFrozenFaces);
    };
    const QString before = state();
    for (const auto &c : kCommands) {
        SCOPED_TRACE(c.entry);
        CrossOnTheWayToTheMenu(*crossed);
        Give(c.menu, c.entry);
        EXPECT_EQ(state(), before) << qPrintable(Status());
    }
}

}  // namespace
}  // namespace apptest
