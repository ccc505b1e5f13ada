// Ctrl+Z takes back every command by every road: each entry of the main window's menus
// (submenus too), of the Layers list's menu and of the Object List's row menus, found from the
// widgets themselves, runs right after a stroke on a fresh curved grid at level 2. Ctrl+Z until
// the history holds nothing gives back every level as it was before the stroke, bit for bit,
// and Shift+Z until nothing is left to redo every level as the history's newest step left it.
// A file window is answered with a new file in the test's folder, so that the exports write
// (Export Levels carries the stroke down to the lower levels first); every other question is
// cancelled. An entry that empties the history, or changes how many objects or levels there
// are, says it cannot be undone: it is run, and its levels are not compared.
#include "LevelsOnDiskTest.h"
#include "MenuEntries.h"

#include "gui/common/ModalDialogs.h"
#include "gui/layers/LayerList.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace apptest {
namespace {

static_assert(sizeof(General::Vector) == 3 * sizeof(float), "positions are compared as their bytes");


// A file to save to is a new file in the test's folder, of the first kind the window offers;
// our own option dialogs that follow it get OK, so that the command does its work. Every other
// question is cancelled. A pop-up menu answers with the entry `pick` names and notes the
// entries it offered.
class Answering : public GUI::ModalDialogs {
public:
    QColor GetColor(const QColor &, QWidget *) override { return {}; }
    QString GetExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        chosenFilter = filter.section(QStringLiteral(";;"), 0, 0);
        const QRegularExpressionMatch kind = QRegularExpression(QStringLiteral("\\*(\\.\\w+)")).match(chosenFilter);
        saved = QStringLiteral("%1/written%2%3")
                    .arg(folder)
                    .arg(++written)
                    .arg(kind.hasMatch() ? kind.captured(1) : QString());
        return saved;
    }
    int AskQuestion(QWidget *, const QString &, const QString &, const QStringList &, int, int escape) override
    {
        return escape;
    }
    bool AskYesNo(QWidget *, const QString &, const QString &) override { return false; }
    bool GetText(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QStringList GetOpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetFileName(QWidget *, const QString &, const QString &, const QString &, bool) override { return {}; }
    bool Run(QDialog &dialog) override
    {
        if (saved.isEmpty())
            return false;
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->objectName() == QLatin1String("OK") || button->text() == QLatin1String("OK")) {
                button->click();
                break;
            }
        return dialog.result() == QDialog::Accepted;
    }
    QAction *ExecMenu(QMenu &menu, const QPoint &) override
    {
        offered.clear();
        Leaves(menu, {}, offered);
        for (const Entry &entry : offered)
            if (entry.first == pick)
                return entry.second;
        return nullptr;
    }
    QString folder;
    QString saved;  // the file named for the entry running now, if any
    int written = 0;
    QStringList pick;
    std::vector<Entry> offered;
};

// The entries the walk leaves out (their texts), and why. (The Texture Baking window's entry
// only opens the window; its bake starts from the window's own Start button, which
// UndoAfterCarryTest presses.)
const std::pair<const char *, const char *> kLeftOut[] = {
    {"Exit", "ends the program"},
};


// An 8 x 8 cap, 2 units wide, curving away from the start-up camera, with texture coordinates:
// a Catmull-Clark step moves every vertex of it.
void WriteCap(const QString &file)
{
    constexpr int n = 8;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) / float(n) * 2.0f - 1.0f, y = float(j) / float(n) * 2.0f - 1.0f;
            text << "v " << x << ' ' << y << ' ' << -0.5f * (x * x + y * y) << '\n';
        }
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            text << "vt " << float(i) / float(n) << ' ' << float(j) / float(n) << '\n';
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            text << "f " << a << '/' << a << ' ' << a + 1 << '/' << a + 1 << ' ' << a + n + 2 << '/' << a + n + 2
                 << ' ' << a + n + 1 << '/' << a + n + 1 << '\n';
        }
}

// How many objects, and how many levels each has.
std::vector<int> Counts()
{
    std::vector<int> counts;
    for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
        counts.push_back(object->LevelCount());
    return counts;
}

}  // namespace

class UndoEveryRoadTest : public LevelsOnDiskTest {
protected:
    void SetUp() override
    {
        LevelsOnDiskTest::SetUp();
        m_modals.folder = m_dir.path();
    }

    Object &Cap() const { return *Scene::GetCurrent()->m_pObjects; }

    GUI::LayerList &Layers()
    {
        GUI::LayerList *list = GUI::LayerList::First();
        EXPECT_NE(list, nullptr);
        list->UpdateLayers(true);
        return *list;
    }

    // The scene every entry starts from: the cap alone, every face subdivided twice, the left
    // half of level 2 selected with the Faces tool's rectangle (the exports write the
    // selection, and a delete of it leaves faces on every level), a new layer on it; saved, so
    // that each entry starts from the same file with an empty history.
    void BuildStartScene()
    {
        WriteCap(File(QStringLiteral("cap.obj")));
        ImportFirst(File(QStringLiteral("cap.obj")));
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        Controller().SetActiveObject(&Cap());
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(Cap().LevelCount(), 3);
        FindFirstObject();
        Key(Qt::Key_V);
        Rect(-0.1f, -0.1f, 0.5f, 1.1f);
        const SubdivLevel &top = *Cap().GetLevel(2);
        ASSERT_GT(top.m_iSelectedFaces, 0u);
        ASSERT_LT(top.m_iSelectedFaces, top.m_iFaceCount);
        Layers().RunMenuCommand(GUI::LayerList::kNewLayer);
        ASSERT_EQ(Cap().LayerCount(), 1);
        Save(File(QStringLiteral("start.tev")));
    }

    // A fresh scene: the start scene opened in place of whatever the last entry left, the
    // sculpting brush in hand.
    void FreshScene()
    {
        m_window->GetScene()->Clear(true);
        ConsoleLines([&] { Controller().OpenFile(false, File(QStringLiteral("start.tev")), 0); });
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
        ASSERT_EQ(Cap().LevelCount(), 3);
        ASSERT_EQ(Cap().LayerCount(), 1);
        Controller().SetActiveObject(&Cap());
        Controller().ApplyTrayItem(Brush::Find(QStringLiteral("Soft")), false);
    }

    // A stroke across the cap's middle on its level 2; the box is found again when the stroke
    // missed (an earlier entry turned the camera).
    void StrokeAcross()
    {
        const Shapes before = LevelPositions(Cap());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QPoint middle = m_grid.center();
            LevelCommandsTest::Stroke(middle - QPoint(m_grid.width() / 4, 0), middle + QPoint(m_grid.width() / 4, 0));
            if (!Differences(LevelPositions(Cap()), before).empty())
                return;
            FindFirstObject();
            ASSERT_FALSE(HasFatalFailure());
        }
        FAIL() << "the stroke moved no vertex of the cap";
    }

    // The menu bar's entry of those texts, each menu filled as it opens (a menu filled so makes
    // new actions: an entry is found again each time). An entry whose text changed since the
    // walk listed it (Recent Files numbers its files as they were last opened) is found by the
    // file or handler it carries.
    QAction *FindEntry(const QStringList &path, const QVariant &data = {})
    {
        QList<QAction *> actions = m_window->menuBar()->actions();
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction *found = nullptr;
            for (QAction *action : actions)
                if (!action->isSeparator() && Text(*action) == path[i])
                    found = action;
            if (!found && i + 1 == path.size() && data.isValid() && !data.toString().isEmpty())
                for (QAction *action : actions)
                    if (!action->isSeparator() && !action->menu() && action->data() == data)
                        found = action;
            if (!found || !found->menu())
                return found;
            emit found->menu()->aboutToShow();
            actions = found->menu()->actions();
            if (auto *rows = qobject_cast<QTvMenu *>(found->menu()))
                for (QTvAction *row : rows->Actions())
                    actions << row;
        }
        return nullptr;
    }
    // Runs the entry as a click does.
    void RunEntry(const QStringList &path, const QVariant &data = {})
    {
        QAction *entry = FindEntry(path, data);
        ASSERT_NE(entry, nullptr) << qPrintable(path.join(QLatin1String(" > ")));
        // A row of the Mesh menu tells its menu itself, as a click on it does.
        if (auto *row = qobject_cast<QTvAction *>(entry))
            row->trigger();
        else
            entry->trigger();
    }

    // The Object List's row of that type for the object (or its first layer), right-clicked.
    void RightClick(const char *type, const QString &name)
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
        QTreeWidgetItem *found = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !found; ++it) {
            const auto *row = static_cast<GUI::OutlinerItem *>(*it);
            if (row->GetType().startsWith(QLatin1String(type)) && row->text(0) == name)
                found = *it;
        }
        ASSERT_NE(found, nullptr) << type << " " << qPrintable(name);
        tree->scrollToItem(found);
        const QPoint at = tree->visualItemRect(found).center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &request);
        QApplication::processEvents();
    }

    // Ctrl+Z (or Shift+Z) until the Edit menu's Undo (or Redo) is off: the history holds
    // nothing more to take back (or repeat).
    void PressUntilEmpty(Qt::KeyboardModifier modifier, const QString &what)
    {
        const auto left = modifier == Qt::ControlModifier ? &Interface::CanUndo : &Interface::CanRedo;
        for (int presses = 0; left(); ++presses) {
            ASSERT_LT(presses, 40) << qPrintable(what) << ": the history does not run out";
            Key(Qt::Key_Z, modifier);
        }
    }

    // A fresh scene, every level noted, a stroke, then `run`; Ctrl+Z until nothing is left to
    // undo must give back the levels before the stroke, and Shift+Z until nothing is left to
    // redo the levels as the history's newest state left them. Returns whether the levels were
    // compared (false: the entry said it cannot be undone).
    bool Expect(const QString &what, const std::function<void()> &run)
    {
        SCOPED_TRACE(qPrintable(what));
        FreshScene();
        if (HasFatalFailure())
            return false;
        const Shapes before = LevelPositions(Cap());
        StrokeAcross();
        if (HasFatalFailure())
            return false;
        const Shapes stroked = LevelPositions(Cap());
        const std::vector<int> counts = Counts();
        const uint64_t emptyings = Interface::HistoryEmptyings();
        m_modals.saved.clear();
        run();
        QApplication::processEvents();
        m_modals.saved.clear();
        if (Interface::HistoryEmptyings() != emptyings || Counts() != counts) {
            m_uncompared << what;
            return false;
        }
        const Shapes ran = LevelPositions(Cap());
        for (size_t level = 0; level + 1 < ran.size(); ++level)
            if (!Differences({ran[level]}, {stroked[level]}).empty()) {
                m_carriedDown << what;
                break;
            }
        if (Cap().m_bLevelsOnDisk)
            MoveLevelsData();
        // The newest state the history reaches: the entry's, or the stroke's when the entry
        // itself went back in the history.
        const Shapes newest = Interface::CanRedo() ? stroked : LevelPositions(Cap());
        PressUntilEmpty(Qt::ControlModifier, what);
        EXPECT_EQ(Differences(LevelPositions(Cap()), before), std::string())
            << qPrintable(what) << ", then Ctrl+Z until the history was empty: " << qPrintable(StatusLine());
        PressUntilEmpty(Qt::ShiftModifier, what);
        EXPECT_EQ(Differences(LevelPositions(Cap()), newest), std::string())
            << qPrintable(what) << ", then Ctrl+Z and Shift+Z until nothing was left to redo: "
            << qPrintable(StatusLine());
        return true;
    }

    Answering m_modals;
    // The entries whose levels were not compared: they emptied the history or changed the
    // objects or levels.
    QStringList m_uncompared;
    // The entries that moved a level below the stroked one: they carried the stroke down.
    QStringList m_carriedDown;
};

TEST_F(UndoEveryRoadTest, CtrlZAfterAStrokeAndAnyEntryGivesBackEveryLevel)
{
    REQUIRE_WINDOW_GL();
    Build();
    // A small window: every key, move and undo of the walk paints the view again.
    m_window->resize(640, 480);
    Settle();
    UseModals(m_modals);
    BuildStartScene();
    ASSERT_FALSE(HasFatalFailure());

    // Each entry's texts and the file or handler it carries, read before any runs: a menu
    // filled as it opens takes its actions away.
    std::vector<std::pair<QStringList, QVariant>> entries;
    {
        std::vector<Entry> listed;
        for (QAction *top : m_window->menuBar()->actions())
            if (top->menu())
                Leaves(*top->menu(), {Text(*top)}, listed);
        for (const Entry &entry : listed)
            entries.emplace_back(entry.first, entry.second->data());
    }
    ASSERT_GT(entries.size(), 20u);
    QStringList compared;
    for (const auto &entry : entries) {
        const QStringList &path = entry.first;
        const QVariant &data = entry.second;
        const QString what = path.join(QLatin1String(" > "));
        const auto leftOut = std::find_if(std::begin(kLeftOut), std::end(kLeftOut),
                                          [&](const auto &l) { return path.last() == QLatin1String(l.first); });
        if (leftOut != std::end(kLeftOut))
            continue;
        // A switch is set back afterwards: the next entry's stroke must see the cap as before.
        const auto checked = [&] {
            const QAction *action = FindEntry(path, data);
            return action && action->isCheckable() && action->isChecked();
        };
        const bool was = checked();
        if (Expect(what, [&] { RunEntry(path, data); }))
            compared << what;
        ASSERT_FALSE(HasFatalFailure()) << qPrintable(what);
        if (checked() != was)
            RunEntry(path, data);
    }
    // The exports wrote, and were compared: Export Levels carried the stroke down first.
    for (const char *road : {"File > Export Levels", "File > Export Selection"})
        EXPECT_TRUE(compared.contains(QLatin1String(road))) << road << " was not compared";
    EXPECT_TRUE(m_carriedDown.contains(QStringLiteral("File > Export Levels")))
        << "File > Export Levels did not carry the stroke down; the entries that did: "
        << qPrintable(m_carriedDown.join(QLatin1String(", ")));

    // The Layers list's menu, each entry on the stroked layer.
    FreshScene();
    std::vector<std::pair<QString, int>> layerEntries;
    {
        std::unique_ptr<QMenu> menu(Layers().BuildMenu(&Layers()));
        std::vector<Entry> entries;
        Leaves(*menu, {QStringLiteral("Layers")}, entries);
        for (const Entry &entry : entries)
            layerEntries.emplace_back(entry.first.join(QLatin1String(" > ")), entry.second->data().toInt());
    }
    ASSERT_FALSE(layerEntries.empty());
    for (const auto &entry : layerEntries) {
        const int id = entry.second;
        Expect(entry.first, [&] { Layers().RunMenuCommand(id); });
        ASSERT_FALSE(HasFatalFailure());
    }

    // The Object List's row menus: the cap's row and its layer's row.
    for (const char *type : {"Geometry", "Layer"}) {
        const auto name = [type, this] {
            return QLatin1String(type) == QLatin1String("Geometry") ? Cap().GetObjectName()
                                                                     : Cap().GetFirstLayer()->GetName();
        };
        FreshScene();
        m_modals.pick.clear();
        RightClick(type, name());
        const std::vector<Entry> offered = m_modals.offered;
        ASSERT_FALSE(offered.empty()) << type;
        for (const Entry &entry : offered) {
            const QString what =
                QStringLiteral("%1 row > %2").arg(QLatin1String(type), entry.first.join(QLatin1String(" > ")));
            Expect(what, [&] {
                m_modals.pick = entry.first;
                RightClick(type, name());
                m_modals.pick.clear();
            });
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    if (!m_uncompared.isEmpty())
        std::printf("Entries that say they cannot be undone, run and not compared:\n  %s\n",
                    qPrintable(m_uncompared.join(QLatin1String("\n  "))));
}

}  // namespace apptest
