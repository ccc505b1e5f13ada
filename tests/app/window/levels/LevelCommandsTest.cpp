// Deleting, removing and stepping levels in the running window: after each command the
// brush cursor is drawn at once from the pick under the pointer, so a pick, hit or list
// that still names a destroyed level is met on the next paint.
#include "LevelCommandsTest.h"

#include "PickedExtent.h"

#include "app/dialogs/PreferencesDialog.h"
#include "app/services/WindowShell.h"
#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "gui/common/ModalDialogs.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace apptest {

void WriteGrid(const QString &file, int n, float shift, float width, const std::function<bool(int i, int j)> &split,
               bool textured)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "v " << (float(i) / float(n) - 0.5f) * width + shift << ' ' << (float(j) / float(n) - 0.5f) * width
                 << " 0\n";
    // A corner's texture coordinates have the number of its vertex.
    if (textured)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                text << "vt " << float(i) / float(n) << ' ' << float(j) / float(n) << '\n';
    const auto corner = [&](int a) { return textured ? QStringLiteral("%1/%1").arg(a) : QString::number(a); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            if (split && split(i, j))
                text << "f " << corner(a) << ' ' << corner(a + 1) << ' ' << corner(a + n + 2) << "\nf " << corner(a)
                     << ' ' << corner(a + n + 2) << ' ' << corner(a + n + 1) << '\n';
            else
                text << "f " << corner(a) << ' ' << corner(a + 1) << ' ' << corner(a + n + 2) << ' '
                     << corner(a + n + 1) << '\n';
        }
}

SceneView &LevelCommandsTest::View() { return *m_window->GetView(); }
Interface &LevelCommandsTest::Controller() { return *m_window->GetInterface(); }

void LevelCommandsTest::BuildGrids(int objects)
{
    Build();
    for (int i = 0; i < objects; ++i) {
        const QString file = File(QStringLiteral("grid%1.obj").arg(i));
        WriteGrid(file, 16, 2.5f * float(i));
        ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
    }
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), objects);
    FindFirstObject();
}

void LevelCommandsTest::FindFirstObject()
{
    Interface::Redraw();
    Settle();
    // The first object's pixels, found by the program's own pick.
    Object *first = Scene::GetCurrent()->m_pObjects;
    const QRect view = View().rect();
    const QRect box = PickedExtent(view, 3, [&](int x, int y) {
        return InteractionHost().Pick(float(x), float(y)).object == first;
    });
    Controller().m_cHit = PickHit();
    Controller().m_cPicker.Clear();
    ASSERT_GT(box.width(), 65) << "the object is not in the view";
    ASSERT_GT(box.height(), 65) << "the object is not in the view";
    m_grid = box;
    m_middle = (box.left() + box.right()) / 2;
}

namespace {

void Send(QWidget &view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

}  // namespace

void LevelCommandsTest::MoveTo(QPoint at)
{
    Send(View(), QEvent::MouseMove, at, Qt::NoButton, m_held);
    QApplication::processEvents();
}

void LevelCommandsTest::Rectangle(QPoint from, QPoint to) { Drag(from, to, true); }

void LevelCommandsTest::Stroke(QPoint from, QPoint to) { Drag(from, to, false); }

void LevelCommandsTest::Drag(QPoint from, QPoint to, bool middleHeld)
{
    MoveTo(from);
    if (middleHeld) {
        m_held = Qt::MiddleButton;
        Send(View(), QEvent::MouseButtonPress, from, Qt::MiddleButton, m_held);
    }
    m_held |= Qt::LeftButton;
    Send(View(), QEvent::MouseButtonPress, from, Qt::LeftButton, m_held);
    for (int step = 1; step <= 4; ++step)
        MoveTo(from + (to - from) * step / 4);
    m_held &= ~Qt::MouseButtons(Qt::LeftButton);
    Send(View(), QEvent::MouseButtonRelease, to, Qt::LeftButton, m_held);
    if (middleHeld) {
        m_held = {};
        Send(View(), QEvent::MouseButtonRelease, to, Qt::MiddleButton, m_held);
    }
    QApplication::processEvents();
}

void LevelCommandsTest::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), Qt::Key(key), modifiers);
    QApplication::processEvents();
}

void LevelCommandsTest::Menu(const char *menu, const char *entry)
{
    for (QAction *top : m_window->menuBar()->actions()) {
        if (!top->menu() || top->text() != QLatin1String(menu))
            continue;
        // The Mesh menu draws rows of its own; its entries run through them.
        if (auto *rows = qobject_cast<QTvMenu *>(top->menu())) {
            for (QTvAction *action : rows->Actions())
                if (action->text() == QLatin1String(entry)) {
                    action->trigger();
                    QApplication::processEvents();
                    return;
                }
        }
        for (QAction *action : top->menu()->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLatin1String(entry)) {
                action->trigger();
                QApplication::processEvents();
                return;
            }
    }
    ADD_FAILURE() << "no menu entry " << menu << " > " << entry;
}

void LevelCommandsTest::Repaint()
{
    View().repaint();
    QApplication::processEvents();
}

QWidget *LevelCommandsTest::ClickRow(const char *type)
{
    if (!GUI::SceneInfoDialog::First())
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
    InteractionHost().RefreshObjectList();
    QApplication::processEvents();
    GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
    if (!list)
        return nullptr;
    QTreeWidget *tree = list->GetTree();
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String(type))
            row = *it;
    if (!row)
        return nullptr;
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    QTest::mouseMove(tree->viewport(), at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    return QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
}

void LevelCommandsTest::RightClickRow(QTreeWidget *tree, QTreeWidgetItem *row)
{
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &request);
    QApplication::processEvents();
}

QString LevelCommandsTest::StaleReferences()
{
    Scene *scene = Scene::GetCurrent();
    auto held = [scene](const Mesh *mesh) {
        for (Object *object = scene ? scene->m_pObjects : nullptr; object; object = object->m_pNextObject)
            for (SubdivLevel *level = object; level; level = level->m_pNext)
                if (static_cast<const Mesh *>(level) == mesh)
                    return true;
        return false;
    };
    auto inScene = [scene](const Object *wanted) {
        for (Object *object = scene ? scene->m_pObjects : nullptr; object; object = object->m_pNextObject)
            if (object == wanted)
                return true;
        return false;
    };
    Interface &controller = Controller();
    QStringList stale;
    for (int i = 0; i < controller.m_cPicker.GetPickCount(); ++i)
        if (!held(controller.m_cPicker.GetPick(i)->m_pMesh))
            stale << QStringLiteral("pick %1").arg(i);
    if (controller.m_cHit.mesh && !held(controller.m_cHit.mesh))
        stale << QStringLiteral("the hit's level");
    if (controller.m_cHit.object && !inScene(controller.m_cHit.object))
        stale << QStringLiteral("the hit's object");
    if (controller.m_pStrokeLevel && !held(controller.m_pStrokeLevel))
        stale << QStringLiteral("the stroke's level");
    if (controller.m_pActiveObject && !inScene(controller.m_pActiveObject))
        stale << QStringLiteral("the active object");
    for (Object *object : controller.m_lSelection)
        if (!inScene(object))
            stale << QStringLiteral("a selected object");
    return stale.join(QStringLiteral(", "));
}

namespace {

class DeleteSubdividedFacesTest : public LevelCommandsTest, public testing::WithParamInterface<int> {};

// The faces a partial subdivision made, selected and deleted with the pointer on them:
// their level goes, and the next paint draws the cursor from a fresh pick.
TEST_P(DeleteSubdividedFacesTest, TheProgramRunsOnAndSaysTheDeleteCannotBeUndone)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(GetParam());
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const QPoint from(m_grid.left() - 12, m_grid.top() - 12);
    const QPoint to(m_middle, m_grid.bottom() + 12);
    const QPoint onFaces((m_grid.left() + m_middle) / 2, m_grid.center().y());

    Key(Qt::Key_V);
    Rectangle(from, to);
    ASSERT_EQ(grid.m_iSelectedFaces, 128u);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_EQ(grid.m_pNext->m_iFaceCount, 512u);
    Rectangle(from, to);
    ASSERT_EQ(grid.m_pNext->m_iSelectedFaces, 512u);
    MoveTo(onFaces);
    Repaint();
    ASSERT_EQ(Controller().m_cHit.mesh, grid.m_pNext);

    Key(Qt::Key_Delete);
    MoveTo(onFaces + QPoint(3, 3));
    Repaint();

    EXPECT_EQ(grid.LevelCount(), 1);
    EXPECT_EQ(StaleReferences(), QString());
    View().grabFramebuffer().save(
        QStringLiteral(TEVRIN_SCREENSHOTS "/delete_partial_level_%1.png").arg(GetParam()));
    EXPECT_TRUE(m_window->GetStatusMessage().contains(QLatin1String("cannot be undone")))
        << m_window->GetStatusMessage().toStdString();
    // The other half of the grid is still there and takes a stroke.
    const QPoint right((m_middle + m_grid.right()) / 2, m_grid.center().y());
    Key(Qt::Key_1);
    Stroke(right, right + QPoint(20, 0));
    Repaint();
    EXPECT_EQ(Controller().m_cHit.object, &grid);
    EXPECT_EQ(StaleReferences(), QString());
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoObjects, DeleteSubdividedFacesTest, testing::Values(1, 2));

// Preferences > Levels > Freeze Inactive: with the left half of a grid subdivided and its
// finer level active, the right half shows the coarser level; a stroke over it sculpts it
// only with Freeze Inactive off, and the finer half takes strokes either way.
// A command run from a key shows the busy cursor from before it acts until after it is
// done; the moves of the pointer show none, and nothing stays busy afterwards.
TEST_F(LevelCommandsTest, ACommandShowsTheBusyCursorWhileItRunsAndMovesShowNone)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Recorder().Clear();
    for (int x = m_grid.left(); x < m_grid.right(); x += 7)
        MoveTo(QPoint(x, m_grid.center().y()));
    EXPECT_TRUE(Recorder().busyCursor.empty());

    std::vector<std::pair<bool, int>> levels;  // each change, with the level count it saw
    Recorder().onBusyCursor = [&](bool busy) { levels.emplace_back(busy, grid.LevelCount()); };
    Key(Qt::Key_D, Qt::ShiftModifier);
    Recorder().onBusyCursor = nullptr;
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), std::make_pair(true, 1));
    EXPECT_EQ(levels.back(), std::make_pair(false, 2));
    int depth = 0;
    for (const auto &[busy, count] : levels)
        EXPECT_GE(depth += busy ? 1 : -1, 0);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A command that waits for the person in a dialog or a question shows no busy cursor over
// it: the program's own boxes are answered here (closed) as a person would.
TEST_F(LevelCommandsTest, ADialogOrQuestionOpenedByAKeyShowsNoBusyCursor)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Open", Qt::Key_O, Qt::ControlModifier},
        {"Save Scene As", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
        {"the New Scene question", Qt::Key_N, Qt::ControlModifier},
    };
    // The questions too go to the program's own boxes (the test's record of the busy cursor
    // goes with them).
    WindowShell::SetModalOverride(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene::GetCurrent()->Unsaved().Mark();
        int asked = 0;
        const QCursor *over = nullptr;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (++asked == 1)
                over = QApplication::overrideCursor();
            dialog->reject();
        });
        answer.start(10);
        Recorder().Clear();
        Key(c.key, c.modifiers);
        answer.stop();
        EXPECT_GE(asked, 1) << "no dialog was opened";
        EXPECT_EQ(over, nullptr) << "the busy cursor stayed over the dialog";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    WindowShell::SetModalOverride(&Recorder());
}

// Notes whether the window was running events from inside a command when an Escape reached it.
class EscapeWatch : public QObject {
public:
    explicit EscapeWatch(Tevrin &window) : m_rWindow(window) { window.installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_rWindow && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            duringCommand = m_rWindow.IsBusy();
        return false;
    }
    bool duringCommand = false;

private:
    Tevrin &m_rWindow;
};

// An Escape pressed during a subdivision, which cannot be cancelled, ends with it: the import
// that follows acts.
TEST_F(LevelCommandsTest, AnEscapeDuringASubdivisionEndsWithItAndTheNextImportActs)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    testsupport::FileAnswers modals;
    UseModals(modals);
    modals.import = File(QStringLiteral("imported.obj"));
    WriteGrid(modals.import, 16, 2.5f);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 3);

    // The Escape waits in the queue from the moment the command starts; the subdivision's
    // first pass of events takes it in, the pass being due when it starts.
    EscapeWatch watch(*m_window);
    WaitForPassDue();
    bool posted = false;
    Recorder().onBusyCursor = [&](bool busy) {
        if (busy && !posted)
            QCoreApplication::postEvent(m_window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        posted = true;
    };
    Key(Qt::Key_D, Qt::ShiftModifier);
    Recorder().onBusyCursor = nullptr;
    ASSERT_EQ(grid.LevelCount(), 4);
    ASSERT_TRUE(watch.duringCommand) << "the Escape did not arrive during the subdivision";

    const QStringList log = LogLines([&] { RunMenu({QStringLiteral("File"), QStringLiteral("Import")}); });
    EXPECT_EQ(log.filter(QStringLiteral("cancelled")).size(), 0) << qPrintable(log.join(QLatin1Char('\n')));
    EXPECT_EQ(Scene::GetCurrent()->GetObjectCount(), 2);
}

TEST_F(LevelCommandsTest, FreezeInactiveKeepsAStrokeOffTheCoarserLevelBesideAPartialOne)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_V);
    Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), QPoint(m_middle, m_grid.bottom() + 12));
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_EQ(grid.m_pActiveLevel, grid.m_pNext);
    for (SubdivLevel *level = &grid; level; level = level->GetNextLevel(false))
        level->SelectAllFaces(false);
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Preferences")});
    auto *freeze = GUI::PreferencesDialog::First()->findChild<QCheckBox *>(QStringLiteral("FreezeInactive"));
    ASSERT_NE(freeze, nullptr);
    EXPECT_TRUE(freeze->isChecked());
    Key(Qt::Key_1);

    const int y = m_grid.center().y();
    const QPoint coarse((m_middle + m_grid.right()) / 2 - 15, y), fine((m_grid.left() + m_middle) / 2 - 15, y);
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen);
        freeze->setChecked(frozen);
        EXPECT_EQ(m_window->GetPreferences()->FreezeInactive, frozen);
        const std::vector<General::Vector> before = Positions(grid), fineBefore = Positions(*grid.m_pNext);
        Stroke(coarse, coarse + QPoint(30, 0));
        EXPECT_EQ(Positions(grid) == before, frozen);
        Stroke(fine, fine + QPoint(30, 0));
        EXPECT_NE(Positions(*grid.m_pNext), fineBefore);
    }
    freeze->setChecked(true);
}

// Half a grid subdivided twice: a stroke over the other half, on level 0 and drawn in the
// inactive-level colour, changes nothing and says so on yellow, naming the level strokes work
// on and the way there; followed as written (V, a drag over those faces and Shift+D, again
// until they reach that level), the way brings them there, a stroke then sculpts them, and
// the level, holding every face again, steps back down with Page Down.
TEST_F(LevelCommandsTest, AStrokeOffAPartialLevelSaysWhereItIsAndTheWayItNamesWorks)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const QPoint left(m_grid.left() - 12, m_grid.top() - 12), middleBottom(m_middle, m_grid.bottom() + 12);
    const QPoint middleTop(m_middle, m_grid.top() - 12), right(m_grid.right() + 12, m_grid.bottom() + 12);
    Key(Qt::Key_V);
    for (int level = 1; level <= 2; ++level) {
        Rectangle(left, middleBottom);
        Key(Qt::Key_D, Qt::ShiftModifier);
    }
    ASSERT_EQ(grid.LevelCount(), 3);
    ASSERT_EQ(grid.m_pActiveLevel, grid.GetLevel(2));
    ASSERT_FALSE(grid.GetLevel(2)->m_bFull);
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_1);

    const int y = m_grid.center().y();
    const QPoint coarse((m_middle + m_grid.right()) / 2 - 15, y), fine((m_grid.left() + m_middle) / 2 - 15, y);
    const std::vector<General::Vector> before = Positions(grid);
    Stroke(coarse, coarse + QPoint(30, 0));
    EXPECT_EQ(Positions(grid), before);
    const QString said = m_window->GetStatusMessage();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Nothing sculpted: these faces are on level 0")))
        << qPrintable(said);
    for (const char *words : {"strokes work on level 2", "V, drag", "Shift+D", "Freeze Inactive",
                              "Page Down steps back down"})
        EXPECT_TRUE(said.contains(QLatin1String(words))) << words << ": " << qPrintable(said);
    EXPECT_EQ(m_window->GetStatusState(), 1);
    // A stroke on the working level says nothing of it; Page Down is refused while the level
    // holds part of the faces.
    Stroke(fine, fine + QPoint(30, 0));
    EXPECT_FALSE(m_window->GetStatusMessage().startsWith(QStringLiteral("Nothing sculpted")))
        << qPrintable(m_window->GetStatusMessage());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_window->GetStatusState(), 2) << qPrintable(m_window->GetStatusMessage());
    EXPECT_EQ(grid.m_pActiveLevel, grid.GetLevel(2));
    Key(Qt::Key_D, Qt::ControlModifier);

    // The way the words name: V, a drag over the dark faces and Shift+D, again until they reach level 2.
    Key(Qt::Key_V);
    for (int step = 0; step < 2; ++step) {
        Rectangle(middleTop, right);
        Key(Qt::Key_D, Qt::ShiftModifier);
    }
    EXPECT_EQ(grid.GetLevel(2)->m_iFaceCount - grid.GetLevel(2)->m_iHiddenFaces, grid.GetLevel(2)->m_iTotalFaceCount);
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_1);
    const std::vector<General::Vector> fineBefore = Positions(*grid.GetLevel(2));
    Stroke(coarse, coarse + QPoint(30, 0));
    EXPECT_NE(Positions(*grid.GetLevel(2)), fineBefore);
    EXPECT_FALSE(m_window->GetStatusMessage().startsWith(QStringLiteral("Nothing sculpted")));
    // Whole, the level steps back down.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(grid.m_pActiveLevel, grid.GetLevel(1)) << qPrintable(m_window->GetStatusMessage());
    EXPECT_EQ(m_window->GetStatusState(), 0) << qPrintable(m_window->GetStatusMessage());
}

// An exported OBJ read back: each face's corner positions by group, and how many corners
// name a texture coordinate.
struct ObjFile {
    std::map<QString, std::vector<std::vector<General::Vector>>> groups;
    int texCoords = 0;
    int cornersWithTexCoords = 0;
    int Faces() const
    {
        int count = 0;
        for (const auto &group : groups)
            count += int(group.second.size());
        return count;
    }
};

ObjFile ReadObj(const QString &path)
{
    ObjFile obj;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return obj;
    std::vector<General::Vector> positions;
    QString group;
    QTextStream text(&file);
    for (QString line; text.readLineInto(&line);) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words[0] == QLatin1String("v") && words.size() == 4)
            positions.emplace_back(words[1].toFloat(), words[2].toFloat(), words[3].toFloat());
        else if (words[0] == QLatin1String("vt"))
            ++obj.texCoords;
        else if (words[0] == QLatin1String("g") && words.size() > 1)
            group = words[1];
        else if (words[0] == QLatin1String("f")) {
            std::vector<General::Vector> corners;
            for (qsizetype i = 1; i < words.size(); ++i) {
                const size_t v = size_t(words[i].section(QLatin1Char('/'), 0, 0).toLongLong() - 1);
                corners.push_back(v < positions.size() ? positions[v] : General::Vector(1e9f, 1e9f, 1e9f));
                obj.cornersWithTexCoords += words[i].contains(QLatin1Char('/'));
            }
            obj.groups[group].push_back(corners);
        }
    }
    return obj;
}

class ExportSelectionTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        UseModals(m_modals);
    }
    // File > Export Selection to `name`, read back; the log gets no failed check.
    ObjFile Export(const char *name)
    {
        m_modals.save = File(QLatin1String(name));
        QFile::remove(m_modals.save);
        const QStringList log = LogLines([&] {
            RunMenu({QStringLiteral("File"), QStringLiteral("Export Selection")});
            QApplication::processEvents();
        });
        EXPECT_EQ(log.filter(QStringLiteral("Assertion failed")).size(), 0) << name;
        EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done.")) << name;
        return ReadObj(m_modals.save);
    }
    testsupport::FileAnswers m_modals;
};

// A sphere subdivided whole, then its left half once more: Ctrl+A and Export Selection
// write what the view shows, each part of the surface once, the first time as every time.
TEST_F(ExportSelectionTest, APartialLevelExportsEachPartOfTheSurfaceOnce)
{
    REQUIRE_WINDOW_GL();
    Build();
    RunMenu({QStringLiteral("Create"), QStringLiteral("Mesh"), QStringLiteral("Sphere")});
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    Object &sphere = *Scene::GetCurrent()->m_pObjects;
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(sphere.LevelCount(), 2);
    ASSERT_EQ(sphere.m_pNext->m_iFaceCount, 384u);
    FindFirstObject();
    Key(Qt::Key_V);
    Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), QPoint(m_middle, m_grid.bottom() + 12));
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(sphere.LevelCount(), 3);
    SubdivLevel &finest = *sphere.m_pNext->m_pNext;
    const unsigned replaced = finest.m_iFaceCount / 4;
    ASSERT_GT(replaced, 0u);
    ASSERT_LT(replaced, 384u);
    const int shown = int(finest.m_iFaceCount + 384u - replaced);

    Key(Qt::Key_A, Qt::ControlModifier);
    // What every command on the selected faces takes (Delete, Hide, Subdivide, exports).
    unsigned selected = 0;
    for (SubdivLevel *level = &sphere; level; level = level->m_pNext)
        selected += level->m_iSelectedFaces;
    EXPECT_EQ(int(selected), shown);
    for (const char *name : {"first.obj", "again.obj"}) {
        SCOPED_TRACE(name);
        const ObjFile obj = Export(name);
        EXPECT_EQ(obj.Faces(), shown);
        // A coarse face under finer ones has their shared face point at its centre.
        std::vector<General::Vector> finer;
        for (const auto &group : obj.groups)
            if (group.first.endsWith(QLatin1String("_2")))
                for (const auto &face : group.second)
                    finer.insert(finer.end(), face.begin(), face.end());
        int under = 0;
        for (const auto &group : obj.groups) {
            if (!group.first.endsWith(QLatin1String("_1")))
                continue;
            for (const auto &face : group.second) {
                General::Vector centre(0, 0, 0);
                for (const General::Vector &corner : face)
                    centre += corner * (1.0f / float(face.size()));
                under += std::any_of(finer.begin(), finer.end(),
                                     [&](const General::Vector &p) { return (p - centre).Length() < 1e-4f; });
            }
        }
        EXPECT_EQ(under, 0) << "coarse faces exported under finer ones";
    }
}

// A grid without texture coordinates, a quarter of it selected: the export writes those
// faces without texture numbers, and no internal check fails on the way.
TEST_F(ExportSelectionTest, PartOfAMeshWithoutTextureCoordinatesExportsQuietly)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    ASSERT_EQ(grid.m_iTCCount, 0u);
    Key(Qt::Key_V);
    Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
    ASSERT_EQ(grid.m_iSelectedFaces, 64u);
    const ObjFile obj = Export("quarter.obj");
    EXPECT_EQ(obj.Faces(), 64);
    EXPECT_EQ(obj.texCoords, 0);
    EXPECT_EQ(obj.cornersWithTexCoords, 0);
}


// Each level of the object whose count of frozen faces differs from the faces whose freeze
// is set, as "level i counts c of n"; empty when none does.
std::string FrozenCountsWrong(Object &object)
{
    std::string wrong;
    for (int i = 0; i < object.LevelCount(); ++i) {
        const SubdivLevel &level = *object.GetLevel(i);
        unsigned frozen = 0;
        level.WithFaces([&](const auto &faces) {
            for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
                frozen += (faces[f].m_iFreeze & 0xFF) != 0;
        });
        if (frozen != level.m_iFrozenFaces)
            wrong += "level " + std::to_string(i) + " counts " + std::to_string(level.m_iFrozenFaces) + " of " +
                     std::to_string(frozen) + "; ";
    }
    return wrong;
}

// Level commands that work out the normals afresh take every face's freeze off with them:
// the count each level keeps (drawn, saved, checked when the scene opens) must follow. The
// parameter picks the command from the test's table.
class FrozenCountTest : public LevelCommandsTest, public testing::WithParamInterface<int> {
protected:
    // The export's file name, and OK in the export's options.
    class Modals : public testsupport::FileAnswers {
    public:
        bool Run(QDialog &dialog) override
        {
            if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("OK")))
                ok->click();
            else
                dialog.accept();
            return dialog.result() == QDialog::Accepted;
        }
    };
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        UseModals(m_modals);
    }
    Modals m_modals;
};

TEST_P(FrozenCountTest, ALevelCommandThatClearsTheFreezeLeavesTheCountInStep)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"a step down", [&] { Key(Qt::Key_PageDown); }},
        {"a step down, then every command undone and done again",
         [&] {
             Key(Qt::Key_PageDown);
             Object &grid = *Scene::GetCurrent()->m_pObjects;
             for (const Qt::KeyboardModifier undoOrRedo : {Qt::ControlModifier, Qt::ShiftModifier})
                 for (int step = 0; step < 3; ++step) {
                     Key(Qt::Key_Z, undoOrRedo);
                     const char *what = undoOrRedo == Qt::ControlModifier ? "undo " : "redo ";
                     EXPECT_EQ(FrozenCountsWrong(grid), "") << what << step;
                 }
         }},
        {"the levels exported after a stroke on the finer one",
         [&] {
             Key(Qt::Key_1);
             const QPoint middle = m_grid.center();
             LevelCommandsTest::Stroke(middle - QPoint(30, 0), middle + QPoint(30, 0));
             m_modals.save = File(QStringLiteral("levels.bio"));
             Key(Qt::Key_A, Qt::ControlModifier);
             RunMenu({QStringLiteral("File"), QStringLiteral("Export Levels")});
             EXPECT_TRUE(QFile::exists(m_modals.save));
         }},
    };
    const auto &c = cases[GetParam()];
    SCOPED_TRACE(c.name);
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    // Every face of the base frozen, then subdivided whole.
    Key(Qt::Key_V);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_M, Qt::ShiftModifier);
    ASSERT_EQ(grid.m_iFrozenFaces, grid.m_iFaceCount);
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    ASSERT_EQ(FrozenCountsWrong(grid), "");

    c.command();
    EXPECT_EQ(FrozenCountsWrong(grid), "");
}

INSTANTIATE_TEST_SUITE_P(Commands, FrozenCountTest, testing::Values(0, 1, 2));

}  // namespace

}  // namespace apptest
