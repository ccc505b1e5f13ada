// The selection tools gather faces as a person drags over them: each drag adds the faces under
// it to the selection, also one that starts beside the mesh and comes onto it, a Ctrl drag
// takes them away again, a gesture that reaches no face keeps the selection, and only a click
// that misses every mesh clears it, as a step that Ctrl+Z takes back.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/properties/BrushProperties.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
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
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, View().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&View(), &event);
        QApplication::processEvents();
    }
    void DragHeld(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            Send(type, at, button, held, modifiers);
        };
        if (modifiers & Qt::ControlModifier)
            QTest::keyPress(m_window.get(), Qt::Key_Control, modifiers);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyPress(m_window.get(), Qt::Key_Shift, modifiers);
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(m_window.get(), Qt::Key_Shift, modifiers & ~Qt::ShiftModifier);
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

// A busy window hears only the newest of the moves it missed: a quick drag from beside the
// grid reaches it as a press with no move before it (the last move heard was over the grid)
// and one move far onto the grid. The faces from the grid's edge on are gathered all the same.
TEST_F(FaceGatheringTest, ADragHeardAsOneMoveGathersFromTheEdgeOn)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Key(Qt::Key_V);
    Send(QEvent::MouseMove, At(0.8, 0.8), Qt::NoButton, Qt::NoButton);
    const QPoint from(m_grid.left() - 30, At(0, 0.5).y()), to = At(0.6, 0.5);
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    for (const double x : {0.05, 0.3, 0.55})
        EXPECT_TRUE(SelectedAt(At(x, 0.5))) << "the face at " << x << " of the way across was passed over";
    EXPECT_FALSE(SelectedAt(At(0.8, 0.8))) << "the stroke began where the pointer was last heard";
    EXPECT_FALSE(SelectedAt(At(0.3, 0.2)));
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

// Every gesture of both selection tools, in both Selection Modes, with nothing, Ctrl (takes
// away) or Shift (toggles) held, after a band of the grid was gathered. A gesture that reaches
// no face (a click, a short or a long drag beside the grid) keeps the selection and records
// nothing, except a plain click, which clears it as a step, saying how many faces it let go;
// Ctrl+Z brings them back and Shift+Z clears them again. A painting stroke of it says on yellow that it never reached a
// mesh; a rectangle says nothing. A drag from beside the grid onto it changes only what it
// reaches, as one step that Ctrl+Z takes back and Shift+Z makes again (a replacing rectangle
// too); one that changes nothing (Ctrl over unselected faces) is no step and says nothing.
TEST_F(FaceGatheringTest, AGestureThatReachesNoFaceChangesNothingAndOnlyAClickClears)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const unsigned all = Grid().m_iFaceCount;
    const QPoint band = At(0.5, 0.2);
    const auto setMode = [&](int rectangles) {
        // The page is built again for each tool: its box is found each time.
        auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
        ASSERT_NE(page, nullptr);
        auto *mode = page->findChild<QComboBox *>(QStringLiteral("SelectionMode"));
        ASSERT_NE(mode, nullptr);
        mode->setCurrentIndex(rectangles);
        emit mode->activated(rectangles);
    };
    // What a drag from beside the grid onto its unselected lower part leaves.
    enum Onto { kAdds, kKeeps, kReplaces, kWhole, kNone, kTurned };
    struct Tool {
        const char *name;
        int rectangles;
        Onto plain, ctrl, shift;
    };
    const Tool tools[] = {
        {"Faces", 0, kAdds, kKeeps, kAdds},
        {"Faces", 1, kReplaces, kKeeps, kAdds},
        // The object brush acts from a face not yet in its state: under Ctrl, a selected one.
        {"Objects", 0, kWhole, kKeeps, kTurned},
        {"Objects", 1, kWhole, kNone, kWhole},
    };
    const QPoint below(m_grid.left() - 20, m_grid.bottom() + 12);
    struct Miss {
        const char *name;
        QPoint from, to;
        bool click;
    };
    const Miss misses[] = {
        {"press and release", QPoint(3, 3), QPoint(3, 3), true},
        {"click a pixel apart", QPoint(3, 3), QPoint(4, 4), true},
        {"short drag", below, below + QPoint(12, 0), false},
        {"long drag below", below, QPoint(m_grid.right() + 20, m_grid.bottom() + 12), false},
        {"drag down", below, below + QPoint(0, 30), false},
    };
    for (const Tool &tool : tools) {
        SCOPED_TRACE(QStringLiteral("%1 tool, %2").arg(tool.name, tool.rectangles ? "Rectangle" : "Paint").toStdString());
        for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                 Qt::KeyboardModifiers(Qt::ControlModifier),
                                                 Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            SCOPED_TRACE(held == Qt::NoModifier ? "plain" : held == Qt::ControlModifier ? "Ctrl" : "Shift");
            // A band gathered with the Faces tool painting.
            Key(Qt::Key_V);
            setMode(0);
            FindFirstObject();
            Key(Qt::Key_D, Qt::ControlModifier);
            DragHeld(At(0.3, 0.2), At(0.7, 0.2), Qt::NoModifier);
            const unsigned gathered = Grid().m_iSelectedFaces;
            ASSERT_GT(gathered, 0u);
            ASSERT_LT(gathered, all / 2);
            Controller().ApplyTrayItem(Brush::Find(QLatin1String(tool.name)), true);
            setMode(tool.rectangles);
            const uint64_t depth = Interface::UndoStack()->Tell();
            // Every step of the tool, the click that clears too, names what the tool selects.
            const QString step = QLatin1String(tool.name) == QLatin1String("Objects")
                                     ? QStringLiteral("an object selection")
                                     : QStringLiteral("a face selection");

            for (const Miss &miss : misses) {
                SCOPED_TRACE(miss.name);
                Tevrin::SetStatusMessage(0, QString());
                DragHeld(miss.from, miss.to, held);
                if (miss.click && held == Qt::NoModifier) {
                    EXPECT_EQ(Grid().m_iSelectedFaces, 0u) << "a click beside the grid kept the selection";
                    EXPECT_EQ(m_window->GetStatusMessage(),
                              QStringLiteral("Cleared the selection of %1 faces; Ctrl+Z brings them back.")
                                  .arg(gathered));
                    EXPECT_EQ(m_window->GetStatusState(), 0);
                    Key(Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Undid %1.").arg(step));
                    Key(Qt::Key_Z, Qt::ShiftModifier);
                    EXPECT_EQ(Grid().m_iSelectedFaces, 0u) << "Shift+Z did not clear the selection again";
                    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Redid %1.").arg(step));
                    Key(Qt::Key_Z, Qt::ControlModifier);
                } else {
                    EXPECT_EQ(Grid().m_iSelectedFaces, gathered) << "a gesture beside the grid changed the selection";
                    // Painting, every gesture is a stroke of the brush; in Rectangle mode, a rectangle.
                    EXPECT_EQ(m_window->GetStatusMessage(),
                              tool.rectangles ? QString()
                                              : QStringLiteral("Nothing changed: the stroke never reached a mesh. A "
                                                               "stroke starts where it meets one."));
                    EXPECT_EQ(m_window->GetStatusState(), tool.rectangles ? 0 : 1);
                }
                EXPECT_EQ(Grid().m_iSelectedFaces, gathered);
                EXPECT_EQ(Interface::UndoStack()->Tell(), depth);
            }

            // From beside the grid's lower left onto its unselected lower part.
            Tevrin::SetStatusMessage(0, QString());
            DragHeld(QPoint(m_grid.left() - 20, At(0, 0.7).y()), At(0.5, 0.9), held);
            const Onto onto = held == Qt::NoModifier ? tool.plain : held == Qt::ControlModifier ? tool.ctrl : tool.shift;
            const unsigned now = Grid().m_iSelectedFaces;
            switch (onto) {
            case kAdds:
                EXPECT_GT(now, gathered);
                EXPECT_TRUE(SelectedAt(band)) << "the drag let the band go";
                break;
            case kKeeps:
                EXPECT_EQ(now, gathered) << "a Ctrl drag over unselected faces took selected ones away";
                break;
            case kReplaces:
                EXPECT_GT(now, 0u);
                EXPECT_FALSE(SelectedAt(band)) << "a rectangle begun beside the grid kept the band";
                break;
            case kWhole:
                EXPECT_EQ(now, all);
                break;
            case kNone:
                EXPECT_EQ(now, 0u);
                break;
            case kTurned:
                EXPECT_EQ(now, all - gathered);
                break;
            }
            if (onto == kKeeps) {
                EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "a gesture that changed nothing is a step";
                EXPECT_EQ(m_window->GetStatusMessage(), QString());
                continue;
            }
            // One step: a single Ctrl+Z gives the band back, Shift+Z the gesture's selection.
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "the gesture took more than one step";
            EXPECT_EQ(Grid().m_iSelectedFaces, gathered) << "Ctrl+Z did not bring the band back";
            EXPECT_TRUE(SelectedAt(band));
            EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Undid %1.").arg(step));
            Key(Qt::Key_Z, Qt::ShiftModifier);
            EXPECT_EQ(Grid().m_iSelectedFaces, now) << "Shift+Z did not make the gesture again";
            EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("Redid %1.").arg(step));
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Grid().m_iSelectedFaces, gathered);
        }
    }
}

}  // namespace
}  // namespace apptest
