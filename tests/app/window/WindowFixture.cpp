/*
 * Starts one QApplication for the whole test process, then gives each test a main window of its
 * own and the means to drive it by mouse, keys and menus. The global environment runs before the
 * first test and records whether OpenGL works; a test then calls Build, acts through the scene
 * view or the menu bar, and reads back frames, picks, log lines or vertex positions. SetUp and
 * TearDown swap process-wide state (the modal shell, the dialogs, two environment variables), so
 * what one puts in the other must take out. Free helpers write small OBJ meshes for the tests to
 * import.
 */
#include "WindowFixture.h"

#include "support/ButtonsLetGo.h"

#include "app/services/WindowShell.h"
#include "gui/common/ModalDialogs.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"
#include "app/startup/OpenGLProbe.h"
#include "foundation/LogFile.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/MeshRecords.h"
#include "interaction/Interface.h"
#include "mesh/core/PickInfo.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QTextStream>
#include <QTimer>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace apptest {
namespace {

// Written once by the environment's SetUp; before that it reads false, so a check made during
// static initialisation would report no OpenGL.
bool s_bHasGL = false;

class WindowEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The window needs a window system that shows OpenGL widgets: the display when
        // there is one, whatever platform the rest of the suite runs on.
        qputenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen");
        // Undo files, settings and data of the tests' windows stay in a folder of this process
        // (each window test gives its windows settings and data of their own).
        static QTemporaryDir home;
        // The folder itself was made under the old TMPDIR; temporary folders made from here on,
        // the fixture's included, land inside it.
        qputenv("TMPDIR", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        // QApplication keeps a reference to argc and uses argv for its whole life, so these are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "app_window_tests";
        static char *argv[] = {name, nullptr};
        // Kept to the process's end, like the OpenGL driver it loads.
        new QApplication(argc, argv);
        testsupport::ButtonsLetGo::Watch();
        s_bHasGL = HasOpenGL();
    }
};
// Registered during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest owns the object and
// deletes it; the pointer exists to give the call a place to run.
const auto *s_pEnvironment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

bool HasGL() { return s_bHasGL; }

QStringList LogLines(const std::function<void()> &run)
{
    // The mark is a length in bytes, so whatever was logged before `run` is cut off by position,
    // not by content. Blank lines are dropped from the result.
    const qint64 mark = LogLength();
    run();
    return LogSince(mark).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::vector<General::Vector> Positions(const Mesh &mesh)
{
    std::vector<General::Vector> p;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        p.push_back(mesh.m_pVertices[v].m_vPosition);
    return p;
}

float DistanceToSegment(const General::Vector &p, const General::Vector &a, const General::Vector &b)
{
    const General::Vector ab = b - a;
    // The projection of p on the line, held to the segment's ends. With a = (0,0,0), b = (10,0,0)
    // and p = (13,4,0), t is 130/100, cut to 1, and the distance is 5, measured from b. The floor
    // under the divisor keeps a segment of no length from dividing by zero: t is 0 and the
    // distance is that from a.
    const float t = std::clamp((p - a).Dot(ab) / std::max(ab.Dot(ab), 1e-12f), 0.0f, 1.0f);
    return (a + ab * t - p).Length();
}

int DifferingPixels(const QImage &a, const QImage &b)
{
    // The bounds come from `a` alone, so both images must have the same size.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A log file that does not exist yet has size 0, which as a mark means reading from its start.
qint64 LogLength() { return QFileInfo(General::GetLogFilePath()).size(); }

QString LogSince(qint64 mark)
{
    QFile log(General::GetLogFilePath());
    // A log that cannot be opened gives the same empty string as one that gained nothing.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(mark))
        return QString();
    return QString::fromLocal8Bit(log.readAll());
}

void WriteTexturedBox(const QString &file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    // Declared after the file, so it is destroyed first and flushes its text while the file is
    // still open.
    QTextStream text(&out);
    // Bits 0, 1 and 2 of the corner choose the sign of x, y and z: corner 5 is (10, -10, 10). OBJ
    // counts vertices from 1, so the faces below call it 6.
    for (int corner = 0; corner < 8; ++corner)
        text << "v " << (corner & 1 ? 10 : -10) << ' ' << (corner & 2 ? 10 : -10) << ' ' << (corner & 4 ? 10 : -10)
             << '\n';
    text << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto &face : faces)
        text << "f " << face[0] << "/1 " << face[1] << "/2 " << face[2] << "/3 " << face[3] << "/4\n";
}

void WriteCube(const QString &file, float side)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    // Half the side, as the cube is centred on the origin. Nine significant digits are enough for
    // a float to be read back unchanged.
    const float h = side * 0.5f;
    for (int i = 0; i < 8; ++i)
        out.write(QStringLiteral("v %1 %2 %3\n")
                      .arg(double(i & 1 ? h : -h), 0, 'g', 9)
                      .arg(double(i & 2 ? h : -h), 0, 'g', 9)
                      .arg(double(i & 4 ? h : -h), 0, 'g', 9)
                      .toLatin1());
    out.write("f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n");
}

void WriteTorus(const QString &file, int rings, int sides)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    const double pi = 3.14159265358979;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            // u goes round the ring and v round the tube, so r runs from 6 on the inner side to 14
            // on the outer.
            const double u = 2 * pi * i / rings, v = 2 * pi * j / sides;
            const double r = 10.0 + 4.0 * std::cos(v);
            text << "v " << r * std::cos(u) << ' ' << 4.0 * std::sin(v) << ' ' << r * std::sin(u) << '\n';
        }
    // Both indices wrap, which closes the surface without doubled vertices. For 24 rings of 16
    // sides the last quad is 384, 369, 1, 16. Stepping j before i winds the faces outwards.
    auto index = [&](int i, int j) { return (i % rings) * sides + (j % sides) + 1; };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j)
            text << "f " << index(i, j) << ' ' << index(i, j + 1) << ' ' << index(i + 1, j + 1) << ' '
                 << index(i + 1, j) << '\n';
}

void TypeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // Clears the field even when `text` is empty, where typing alone would leave the old words.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

void ChooseFromMenu(const char *entry, const std::function<void()> &open)
{
    bool chosen = false;
    // Queued before `open` because a menu may hold that call in an event loop of its own, where
    // this timer then fires. If `open` returns at once, processEvents below fires it while the
    // captured locals still exist. With no pop-up, `chosen` stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String(entry)) {
                menu->setActiveAction(action);
                chosen = true;
            }
        // Either key closes the menu, so a missing entry cannot leave `open` waiting.
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    open();
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << "no menu entry " << entry;
}

void Drag(QWidget &view, QPoint from, QPoint to, const std::function<void(int step)> &atStep,
          const std::function<void(QPoint at)> &pen)
{
    const auto penAt = [&](QPoint at) {
        if (pen)
            pen(at);
    };
    penAt(from);
    QMouseEvent hover(QEvent::MouseMove, from, view.mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &hover);
    penAt(from);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    view.repaint();
    for (int step = 1; step <= 4; ++step) {
        // Multiplied before dividing, so rounding does not add up and step 4 lands exactly on
        // `to`. A drag by (20, 3) passes offsets (5, 1), (10, 2), (15, 2) and (20, 3).
        const QPoint at = from + (to - from) * step / 4;
        penAt(at);
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        if (atStep)
            atStep(step);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_home.isValid());
    // Read before the overrides below, for TearDown to put back.
    m_sProcessData = qgetenv("XDG_DATA_HOME");
    m_sProcessConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    // Boxes and answers of an earlier test in the same process are not this one's.
    Recorder().Clear();
    WindowShell::SetModalOverride(&Recorder());
}

Object *MainWindowTest::ImportFirst(const QString &file)
{
    // The scene owns the object returned, and the next import through here clears it away.
    m_window->GetScene()->Clear(true);
    m_window->GetInterface()->OpenFile(true, file, 0);
    Interface::Redraw();
    Settle();
    return m_window->GetScene()->m_pObjects;
}

void MainWindowTest::UseModals(GUI::ModalDialogs &modals)
{
    // Held by pointer until TearDown, which runs after the test body's locals are gone: dialogs
    // local to a test must be replaced by longer-lived ones before it ends.
    GUI::ModalDialogs::Install(&modals);
    m_bModals = true;
}

void MainWindowTest::TearDown()
{
    if (m_bModals)
        GUI::ModalDialogs::Install(nullptr);
    m_bModals = false;
    // The window goes while the recording shell is still installed, so a box raised as it closes
    // is answered and not shown.
    if (m_window)
        ConsoleLines([this] { m_window.reset(); });
    WindowShell::SetModalOverride(nullptr);
    // Null when SetUp stopped before saving the values; the variables were not changed then.
    if (!m_sProcessData.isNull()) {
        qputenv("XDG_DATA_HOME", m_sProcessData);
        qputenv("XDG_CONFIG_HOME", m_sProcessConfig);
    }
}

void MainWindowTest::Build()
{
    // The display's pointer rests in the screen's far corner, off the view, before the window
    // shows: a window mapped under it would get its entry and a move some time later, and
    // the view would draw the brush outline there in one frame and not in another.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, screen->geometry().bottomRight());
    // GoogleTest allows one stdout capture at a time, so Build must not itself run inside
    // ConsoleLines.
    ConsoleLines([this] { m_window = std::make_unique<Tevrin>(); });
    Settle();
}

void MainWindowTest::RunMenu(const QStringList &path)
{
    // Holds the entries of the menu reached so far. For "Windows", "Object List" the first pass
    // finds Windows on the bar and moves to its entries, and the second triggers the row.
    QList<QAction *> actions = m_window->menuBar()->actions();
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *action : actions)
            if (action->text().remove(QLatin1Char('&')) == path[i])
                found = action;
        // Names the path as far as it was followed. The assertion leaves only this function; the
        // calling test goes on.
        ASSERT_NE(found, nullptr) << qPrintable(path.mid(0, i + 1).join(QLatin1String(" > ")));
        if (i + 1 == path.size()) {
            // A row of the Mesh menu tells its menu itself, as a click on it does.
            if (auto *row = qobject_cast<QTvAction *>(found))
                row->trigger();
            else
                found->trigger();
            return;
        }
        ASSERT_NE(found->menu(), nullptr) << qPrintable(path[i]);
        actions = found->menu()->actions();
        // The Mesh menu draws rows of its own; its entries run through them.
        if (auto *rows = qobject_cast<QTvMenu *>(found->menu()))
            for (QTvAction *row : rows->Actions())
                actions << row;
    }
}

void MainWindowTest::Settle()
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::processEvents();
    QTest::qWait(50);
}

void MainWindowTest::WaitForPassDue()
{
    auto *shell = dynamic_cast<WindowShell *>(&General::Shell());
    ASSERT_NE(shell, nullptr) << "no window's shell is installed";
    ASSERT_TRUE(QTest::qWaitFor([shell] { return shell->PassDue(); }, 30000));
}

QImage MainWindowTest::Frame()
{
    Interface::Redraw();
    QApplication::processEvents();
    return m_window->GetView()->grabFramebuffer();
}

bool MainWindowTest::FindStroke(const Mesh *mesh, QPoint &start, QPoint &end, int length)
{
    const QRect view = m_window->GetView()->rect();
    // `start` is the right end. Shifting it by half the extra length keeps every stroke's middle 8
    // pixels left of the view's centre: length 40 runs from 12 right of it to 28 left.
    const QPoint middle = view.center() + QPoint((length - 16) / 2, 0);
    // Widens in steps of 6 pixels, trying the corners and side middles of each square. On failure
    // `start` and `end` hold the last pair tried, not a usable stroke.
    for (int r = 0; r < 200; r += 6)
        for (int dx : {-r, r})
            for (int dy : {0, -r, r}) {
                start = middle + QPoint(dx, dy);
                end = start - QPoint(length, 0);
                if (Hits(start, mesh) && Hits(end, mesh))
                    return true;
            }
    return false;
}

bool MainWindowTest::Hits(QPoint at, const Mesh *mesh)
{
    Interface &controller = *m_window->GetInterface();
    // Clears the controller's last hit, so a probe changes the state a test may be reading from
    // it.
    controller.m_cHit = PickHit();
    const PickHit picked = InteractionHost().Pick(float(at.x()), float(at.y()));
    const PickInfo *first = controller.m_cPicker.GetFirstPick();
    return picked.object && first && first->m_pMesh == mesh;
}

bool MainWindowTest::HitAt(QPoint at, const Mesh *mesh, General::Vector &hit)
{
    if (!Hits(at, mesh))
        return false;
    // Reads the pick that Hits just made, so nothing may pick in between. `hit` is left untouched
    // when the mesh is missed.
    hit = m_window->GetInterface()->m_cPicker.GetFirstPick()->GetWorldPosition();
    return true;
}

void MainWindowTest::Stroke(QPoint start, QPoint end, int moves)
{
    SceneView &view = *m_window->GetView();
    // The pointer hovers to the start first, as a hand brings it there: the press acts on
    // what is under it, not on whatever was picked last.
    QTest::mouseMove(&view, start);
    QMouseEvent hover(QEvent::MouseMove, start, view.mapToGlobal(start), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &hover);
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    view.repaint();
    // With `moves` at 0 the loop and its division are skipped, leaving a press at `start` and a
    // release at `end`.
    for (int step = 1; step <= moves; ++step) {
        const QPoint at = start + (end - start) * step / moves;
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, end);
    QApplication::processEvents();
}

}  // namespace apptest
