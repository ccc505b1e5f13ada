#pragma once
// The main window driven as a person drives it around the commands that make and destroy
// levels: flat grids in the scene, keys to the window, buttons and moves to the 3D view,
// menu entries by their text; and the check that nothing the controller keeps names a
// level or an object the scene no longer holds.

#include "WindowFixture.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

class SceneView;
class Interface;

namespace apptest {

// A flat grid of n x n quads, `width` units wide, facing the start-up camera, `shift` units
// to the right.
// Cells for which `split` is true are written as two triangles (the mesh is then read as
// triangles, its quads as polygons of two). With `textured` each corner has texture
// coordinates, the grid laid flat over the unit square.
void WriteGrid(const QString &file, int n, float shift, float width = 2.0f,
               const std::function<bool(int i, int j)> &split = {}, bool textured = false);

class LevelCommandsTest : public MainWindowTest {
protected:
    // The window with `objects` grids (1 or 2), the first one's box on the view found.
    void BuildGrids(int objects);
    // Finds the first object's box on the view (m_grid, m_middle) after a full paint.
    void FindFirstObject();

    SceneView &View();
    Interface &Controller();

    // Buttons and moves in view pixels, as the view's own mouse events.
    void MoveTo(QPoint at);
    // A drag with the middle button held under the left one: a rectangle selection.
    void Rectangle(QPoint from, QPoint to);
    // A left-button drag: a stroke of the current tool.
    void Stroke(QPoint from, QPoint to);
    // A left-button drag, with the middle button held around it when `middleHeld`.
    void Drag(QPoint from, QPoint to, bool middleHeld);
    // A key (with modifiers) pressed and let go on the main window.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The menu entry of the menu bar whose text (before its shortcut) is `entry`.
    void Menu(const char *menu, const char *entry);
    // A full paint of the view with the brush cursor at the pointer.
    void Repaint();
    // Clicks the Object List's last row of that type (an OutlinerItem type such as
    // "SelectionSet"), as a person does, the list opened from the Windows menu when none is;
    // the widget the keys then go to, or null without such a row.
    QWidget *ClickRow(const char *type);
    // A right click on a list's row as the platform gives it: the button's press and release,
    // then the request for a menu there (a menu it opens runs until closed).
    static void RightClickRow(QTreeWidget *tree, QTreeWidgetItem *row);

    // Empty when the controller's picks, hit, stroke level, selection list and active
    // object name only what the scene holds; else what names something gone.
    QString StaleReferences();

    // The first object's box on the view (pixels), and its middle column.
    QRect m_grid;
    int m_middle = 0;
    Qt::MouseButtons m_held;
};

}  // namespace apptest
