// The face selection tool (V) gathers faces as a person drags over them: each drag adds the
// faces under it to the selection, also one that starts beside the mesh and comes onto it, a
// Ctrl drag takes them away again, a drag that reaches no face keeps the selection, and only
// a click that misses every mesh clears it, as a step that Ctrl+Z takes back.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/properties/BrushProperties.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

namespace apptest {
namespace {

class FaceGatheringTest : public LevelCommandsTest {
protected:
    Object &Grid() const { return *Scene::GetCurrent()->m_pObjects; }
    // A left-button drag in the view with `modifiers` held from before the press to after the
    // release, as a person holds Ctrl for it.
    void DragHeld(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, View().mapToGlobal(at), button, held, modifiers);
            QApplication::sendEvent(&View(), &event);
            QApplication::processEvents();
        };
        if (modifiers & Qt::ControlModifier)
            QTest::keyPress(m_window.get(), Qt::Key_Control, modifiers);
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        if (modifiers & Qt::ControlModifier)
            QTest::keyRelease(m_window.get(), Qt::Key_Control, Qt::NoModifier);
        QApplication::processEvents();
    }
    // Whether the face under the view pixel is selected; fails when no face of the grid is there.
    bool SelectedAt(QPoint at)
    {
        const PickHit hit = InteractionHost().Pick(float(at.x()), float(at.y()));
        EXPECT_EQ(hit.object, &Grid()) << "no face of the grid at " << at.x() << "," << at.y();
        return hit.mesh && hit.mesh->IsFaceSelected(unsigned(hit.face));
    }
    QPoint At(double x, double y) const
    {
        return m_grid.topLeft() + QPoint(int(x * m_grid.width()), int(y * m_grid.height()));
    }
};

// Two drags over separate parts of the grid: both parts selected, the grid between them not;
// a Ctrl drag over the first part leaves only the second; a click beside the grid clears it.
TEST_F(FaceGatheringTest, DragsGatherFacesCtrlDragTakesThemAwayAndAMissClears)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    const QPoint first = At(0.5, 0.2), second = At(0.5, 0.8), between = At(0.5, 0.5);
    DragHeld(At(0.3, 0.2), At(0.7, 0.2), Qt::NoModifier);
    ASSERT_TRUE(SelectedAt(first));
    ASSERT_FALSE(SelectedAt(second)) << "the brush is too wide for two separate parts";
    const unsigned band = Grid().m_iSelectedFaces;
    // The second drag starts beside the grid, as a drag to its edge does.
    DragHeld(QPoint(m_grid.left() - 20, At(0, 0.8).y()), At(0.7, 0.8), Qt::NoModifier);
    EXPECT_TRUE(SelectedAt(first)) << "the second drag let the first part go";
    EXPECT_TRUE(SelectedAt(second));
    EXPECT_FALSE(SelectedAt(between));
    EXPECT_GT(Grid().m_iSelectedFaces, band);

    DragHeld(QPoint(m_grid.left() - 20, At(0, 0.2).y()), At(0.7, 0.2), Qt::ControlModifier);
    EXPECT_FALSE(SelectedAt(first)) << "the Ctrl drag left the first part selected";
    EXPECT_TRUE(SelectedAt(second)) << "the Ctrl drag took the second part too";

    DragHeld(QPoint(3, 3), QPoint(3, 3), Qt::NoModifier);
    EXPECT_EQ(Grid().m_iSelectedFaces, 0u) << "a click beside the grid kept the selection";
}

// Over the teal rest of a level subdivided over part of the grid: two drags gather both parts
// of it, as README step 6 asks before the next Shift+D.
TEST_F(FaceGatheringTest, DragsGatherTheRestOfALevelMadeOverPart)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    Rectangle(m_grid.topLeft() - QPoint(12, 12), QPoint(m_middle, m_grid.bottom() + 12));
    MoveTo(QPoint(3, 3));
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(Grid().LevelCount(), 2);
    Key(Qt::Key_D, Qt::ControlModifier);
    const QPoint first = At(0.8, 0.2), second = At(0.8, 0.8);
    // Each drag comes in from beside the grid's edge.
    DragHeld(QPoint(m_grid.right() + 20, At(0, 0.2).y()), At(0.65, 0.2), Qt::NoModifier);
    ASSERT_TRUE(SelectedAt(first));
    ASSERT_FALSE(SelectedAt(second));
    DragHeld(QPoint(m_grid.right() + 20, At(0, 0.8).y()), At(0.65, 0.8), Qt::NoModifier);
    EXPECT_TRUE(SelectedAt(first)) << "the second drag let the first part go";
    EXPECT_TRUE(SelectedAt(second));
}

// After a gathering, in either Selection Mode of the tool: a drag wholly beside the grid, as a
// sweep that slips past its edge makes, keeps the selection, records nothing and says nothing;
// a Ctrl+click beside it changes nothing; a click beside it (press and release a pixel apart)
// clears it as a step, saying how many faces it let go, and Ctrl+Z brings them back.
TEST_F(FaceGatheringTest, ADragBesideTheMeshKeepsTheSelectionAndOnlyAClickClearsIt)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    for (const int rectangles : {0, 1}) {
        SCOPED_TRACE(rectangles ? "Rectangle" : "Paint");
        // The page is built again for each choice: its box is found each time.
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        ASSERT_NE(page, nullptr);
        auto *mode = page->findChild<QComboBox *>(QStringLiteral("SelectionMode"));
        ASSERT_NE(mode, nullptr);
        mode->setCurrentIndex(rectangles);
        emit mode->activated(rectangles);
        FindFirstObject();
        Key(Qt::Key_D, Qt::ControlModifier);
        // Painted along a band, or a rectangle begun on the grid, which adds.
        if (rectangles)
            DragHeld(At(0.2, 0.1), At(0.8, 0.3), Qt::NoModifier);
        else
            DragHeld(At(0.3, 0.2), At(0.7, 0.2), Qt::NoModifier);
        const unsigned gathered = Grid().m_iSelectedFaces;
        ASSERT_GT(gathered, 0u);
        ASSERT_LT(gathered, Grid().m_iFaceCount);
        const uint64_t depth = Interface::UndoStack()->Tell();
        Tevrin::SetStatusMessage(0, QString());

        const QPoint below(m_grid.left() - 20, m_grid.bottom() + 12);
        for (const QPoint to : {QPoint(m_grid.right() + 20, m_grid.bottom() + 12), below + QPoint(0, 30)}) {
            DragHeld(below, to, Qt::NoModifier);
            EXPECT_EQ(Grid().m_iSelectedFaces, gathered) << "a drag beside the grid let the selection go";
            EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "a drag that changed nothing is a step";
            EXPECT_EQ(m_window->GetStatusMessage(), QString());
        }

        // Ctrl takes away: beside the grid there is nothing to take.
        DragHeld(QPoint(3, 3), QPoint(4, 4), Qt::ControlModifier);
        EXPECT_EQ(Grid().m_iSelectedFaces, gathered) << "a Ctrl+click beside the grid let the selection go";
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "a Ctrl+click that changed nothing is a step";

        DragHeld(QPoint(3, 3), QPoint(4, 4), Qt::NoModifier);
        EXPECT_EQ(Grid().m_iSelectedFaces, 0u) << "a click beside the grid kept the selection";
        EXPECT_EQ(m_window->GetStatusMessage(),
                  QStringLiteral("Cleared the selection of %1 faces; Ctrl+Z brings them back.").arg(gathered));
        EXPECT_EQ(m_window->GetStatusState(), 0);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Grid().m_iSelectedFaces, gathered) << "Ctrl+Z did not bring the selection back";
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth);
    }
}

}  // namespace
}  // namespace apptest
