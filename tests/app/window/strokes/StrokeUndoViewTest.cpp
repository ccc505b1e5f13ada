// What the view shows after a stroke, its undo and its redo is what a full redraw of the
// same scene shows: the faces around the stroke's edge, shaded from normals the stroke
// recomputed, are drawn again with the rest.
#include "LevelCommandsTest.h"

#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace apptest {

namespace {

// The pixels of two frames with a channel apart by more than 1 % of its range.
int PixelsApart(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                     std::abs(qBlue(p) - qBlue(q)) > 2;
        }
    return count;
}

class StrokeUndoViewTest : public LevelCommandsTest {
protected:
    // The frame as the view shows it, the pointer resting off the sphere.
    QImage Shown()
    {
        MoveTo(QPoint(2, 2));
        Repaint();
        return View().grabFramebuffer();
    }
    // The same scene drawn whole from scratch.
    QImage Fresh()
    {
        Interface::Redraw();
        Repaint();
        return View().grabFramebuffer();
    }
    void Save(const QImage &frame, const char *what, int level)
    {
        frame.save(QStringLiteral(TEVRIN_SCREENSHOTS "/stroke_undo_level%1_%2.png").arg(level).arg(QLatin1String(what)));
    }
};

}  // namespace

// The shipped Sphere at levels 1 and 2, two overlapping strokes of the first brush, Ctrl+Z
// and Shift+Z: each frame the view shows matches a full redraw, and the undo and the redo
// show what the view showed before the second stroke and after it.
TEST_F(StrokeUndoViewTest, AStrokeItsUndoAndItsRedoShowWhatAFullRedrawShows)
{
    REQUIRE_WINDOW_GL();
    Build();
    Key(Qt::Key_1);
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        m_window->GetScene()->Clear(true);
        RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        Object &sphere = *Scene::GetCurrent()->m_pObjects;
        for (int i = 0; i < level; ++i) {
            Key(Qt::Key_A, Qt::ControlModifier);
            Key(Qt::Key_D, Qt::ShiftModifier);
        }
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(sphere.LevelCount(), level + 1);
        FindFirstObject();
        const QPoint c = m_grid.center();

        Stroke(c - QPoint(40, 10), c + QPoint(30, 10));
        const QImage first = Shown();
        EXPECT_EQ(PixelsApart(first, Fresh()), 0) << "after the first stroke";
        Save(first, "first", level);
        Stroke(c - QPoint(30, -15), c + QPoint(40, -5));
        const QImage second = Shown();
        ASSERT_GT(PixelsApart(first, second), 1000) << "the second stroke does not show";
        EXPECT_EQ(PixelsApart(second, Fresh()), 0) << "after the second stroke";
        Save(second, "second", level);

        const struct {
            const char *step;
            Qt::KeyboardModifier modifier;
            const QImage &expected;
        } steps[] = {{"undo", Qt::ControlModifier, first}, {"redo", Qt::ShiftModifier, second}};
        for (const auto &s : steps) {
            SCOPED_TRACE(s.step);
            Key(Qt::Key_Z, s.modifier);
            const QImage shown = Shown();
            Save(shown, s.step, level);
            EXPECT_EQ(PixelsApart(shown, s.expected), 0);
            EXPECT_EQ(PixelsApart(shown, Fresh()), 0);
        }
    }
}

}  // namespace apptest
