#pragma once
// The main window built as the program builds it, on a display with OpenGL (the tests
// skip without one). Its message and question boxes go to the test's recording shell,
// which answers them; its console lines can be captured.

#include "app/window/Tevrin.h"
#include "foundation/math/Vector.h"
#include "support/OpenGLRequirement.h"
#include "support/RecordingShell.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class Mesh;
class Object;
class QLineEdit;
namespace GUI {
class ModalDialogs;
}

namespace apptest {

// Whether the process could make an OpenGL context for the 3D view.
bool HasGL();

#define REQUIRE_WINDOW_GL()            \
    do {                               \
        if (!apptest::HasGL())         \
            SKIP_OR_FAIL_WITHOUT_GL(); \
    } while (0)

// The console lines written while `run` ran.
template <class Run>
QStringList ConsoleLines(Run run)
{
    testing::internal::CaptureStdout();
    run();
    return QString::fromStdString(testing::internal::GetCapturedStdout()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A box of side 20 in an OBJ file, each face carrying the whole texture.
void WriteTexturedBox(const QString &file);
// The program's log lines written while `run` ran.
QStringList LogLines(const std::function<void()> &run);

// A torus of `rings` x `sides` quads in an OBJ file.
void WriteTorus(const QString &file, int rings, int sides);
// A cube of the given side about the origin, its faces wound outwards, in an OBJ file.
void WriteCube(const QString &file, float side);

// Each vertex's position, in order.
std::vector<General::Vector> Positions(const Mesh &mesh);
// The distance of p from the segment a-b.
float DistanceToSegment(const General::Vector &p, const General::Vector &a, const General::Vector &b);

// The program's log file as it stands; what it gained since `mark`, a length it had.
qint64 LogLength();
QString LogSince(qint64 mark);

// How many pixels of two frames of one size differ.
int DifferingPixels(const QImage &a, const QImage &b);

// Opens a pop-up menu by `open` and picks its entry `entry` with the keys, as a person does;
// a failure when the menu has no such entry (it is closed by Escape then).
void ChooseFromMenu(const char *entry, const std::function<void()> &open);

// Types `text` into the field over what it shows and presses Return, as a person does.
void TypeInto(QLineEdit *field, const QString &text);

// A left-button drag over the view through its own mouse events, in four moves after a
// hover and a press (the press's full frame drawn first); `atStep` runs after each move.
// `pen`, when given, runs before the hover, the press and each move, at their point: a pen
// sends its tablet event ahead of each mouse event.
void Drag(QWidget &view, QPoint from, QPoint to, const std::function<void(int step)> &atStep = {},
          const std::function<void(QPoint at)> &pen = {});

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the window (its console lines are dropped).
    void Build();
    // Installs the test's stand-in dialogs; TearDown takes them out before the window goes.
    void UseModals(GUI::ModalDialogs &modals);
    // Lets the window show, lay out and paint.
    void Settle();
    // Waits until the window's next pass of events is due (its pause after the last pass
    // grows with what that pass cost, on a loaded machine past any fixed wait): a command
    // started now takes in at its first pass what waits in the queue.
    void WaitForPassDue();
    // The 3D view's next whole frame.
    QImage Frame();
    QString File(const QString &name) const { return m_dir.filePath(name); }
    // Runs a menu entry as a click does, its path from the menu bar down ("Windows",
    // "Properties", "Brush"); fails the test when an entry is missing.
    void RunMenu(const QStringList &path);
    // The Properties page of that type in the first window that shows one, opened from
    // Windows > Properties when none does; null when it cannot be opened.
    template <class Page> Page *PropertiesPage(const char *type);
    // A pixel near the view's middle whose pick lies on `mesh`, with a neighbour `length`
    // pixels to the left that does too; a longer stroke is searched about its own middle.
    bool FindStroke(const Mesh *mesh, QPoint &start, QPoint &end, int length = 16);
    bool Hits(QPoint at, const Mesh *mesh);
    // The hit of `mesh` under a view pixel, in the mesh's own space; false off it.
    bool HitAt(QPoint at, const Mesh *mesh, General::Vector &hit);
    // A press at `start`, `moves` even moves and a release at `end` in the 3D view.
    void Stroke(QPoint start, QPoint end, int moves = 4);
    // Imports the file into an empty scene, as the first import of a start; its first object.
    Object *ImportFirst(const QString &file);

    QTemporaryDir m_dir;
    std::unique_ptr<Tevrin> m_window;

private:
    // Settings and data of this test's windows: each test starts as a first start does,
    // whatever an earlier test in the same process saved.
    QTemporaryDir m_home;
    QByteArray m_sProcessData, m_sProcessConfig;
    bool m_bModals = false;
};

// Defined here so that each test names only the page class it drives.
template <class Page> Page *MainWindowTest::PropertiesPage(const char *type)
{
    Page *page = m_window->findChild<Page *>();
    if (!page) {
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QLatin1String(type)});
        page = m_window->findChild<Page *>();
    }
    return page;
}

}  // namespace apptest
