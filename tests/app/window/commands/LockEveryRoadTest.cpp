// A lock holds by every road: each entry of the main window's menus (submenus too), of the Layers
// list's menu and of the Object List's row menus, found from the widgets themselves, runs on a
// scene of two grids, the locked one sculpted in a layer, subdivided, partly frozen and active,
// beside an unlocked one; what the lock holds of the locked grid (its levels, faces, vertices,
// masks, freeze and layers) stays byte-equal. The Layers list's cells: the transparency of a
// locked grid's layer is refused, and its padlock is the lock Lock Selected sets, undone and
// redone as one step.
#include "LevelsOnDiskTest.h"
#include "MenuEntries.h"

#include "foundation/Stream.h"
#include "gui/common/ModalDialogs.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/menus/QTvAction.h"
#include "gui/menus/QTvMenu.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/editors/TextSlider.h"
#include "interaction/InteractionServices.h"
#include "mapping/displacement/DisplaceOperation.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Scene.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace apptest {
namespace {


// Every question answered as Cancel; a pop-up menu answers with the entry `pick` names, and
// notes the entries it offered.
class Cancelling : public GUI::ModalDialogs {
public:
    QColor GetColor(const QColor &, QWidget *) override { return {}; }
    QString GetExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString &) override
    {
        return {};
    }
    int AskQuestion(QWidget *, const QString &, const QString &, const QStringList &, int, int escape) override
    {
        return escape;
    }
    bool AskYesNo(QWidget *, const QString &, const QString &) override { return false; }
    bool GetText(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QStringList GetOpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetFileName(QWidget *, const QString &, const QString &, const QString &, bool) override { return {}; }
    bool Run(QDialog &) override { return false; }
    QAction *ExecMenu(QMenu &menu, const QPoint &) override
    {
        offered.clear();
        Leaves(menu, {}, offered);
        for (const Entry &entry : offered)
            if (entry.first == pick)
                return entry.second;
        return nullptr;
    }
    QStringList pick;
    std::vector<Entry> offered;
};

// The entries the walk leaves out (their texts), and why.
const std::pair<const char *, const char *> kLeftOut[] = {
    {"Exit", "ends the program"},
    {"Texture Baking Window", "its bake is a long run of its own, and changes no object"},
};

}  // namespace

class LockEveryRoadTest : public LevelsOnDiskTest {
protected:
    Object &Locked() const { return *Scene::GetCurrent()->m_pObjects; }

    // Two grids, both at level 1; the first with a layer a stroke sculpted, locked and active.
    void BuildScene()
    {
        BuildGrids(2);
        UseModals(m_modals);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ShiftModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        Controller().SetActiveObject(&Locked());
        Layers().RunMenuCommand(GUI::LayerList::kNewLayer);
        FindFirstObject();
        Stroke(m_grid.center() - QPoint(m_grid.width() / 4, 0), m_grid.center() + QPoint(m_grid.width() / 4, 0));
        ASSERT_NE(Locked().GetFirstLayer(), nullptr);
        // Every other face of the first grid frozen, so that a change to the freeze either way
        // shows; then Shift+F on its faces.
        SubdivLevel &level = Locked().m_pActiveLevel ? *Locked().m_pActiveLevel : Locked();
        level.WithFaces([&](auto &records) {
            for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
                records[f].m_iFreeze = f % 2 ? 0xFFFF : 0;
                LevelBits::SetSelected(records[f], level.IsFaceVisible(f));
            }
        });
        level.RecountMarks();
        Key(Qt::Key_F, Qt::ShiftModifier);
        ASSERT_TRUE(Locked().m_bLocked);
        ASSERT_FALSE(Locked().m_pNextObject->m_bLocked);
        Controller().SetActiveObject(&Locked());
    }

    GUI::LayerList &Layers()
    {
        GUI::LayerList *list = GUI::LayerList::First();
        EXPECT_NE(list, nullptr);
        list->UpdateLayers(true);
        return *list;
    }

    // What a lock holds of the object, as bytes: each level's counts, vertices (position, mask,
    // freeze), faces' corners and freeze levels, the active level, and each layer's record.
    std::string Held(Object &object)
    {
        std::string held;
        const auto put = [&held](const auto &value) {
            held.append(reinterpret_cast<const char *>(&value), sizeof value);
        };
        for (const SubdivLevel *level = &object; level; level = level->m_pNext) {
            put(level->m_iFaceCount), put(level->m_iTotalFaceCount), put(level->m_iVertexCount);
            put(level->m_bFacesRemoved);
            for (unsigned v = 0; v < level->m_iVertexCount; ++v) {
                const Vertex &vertex = level->m_pVertices[v];
                put(vertex.m_vPosition), put(vertex.m_cMask), put(vertex.m_cFreeze);
            }
            for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                for (unsigned c = 0; c < level->Corners(); ++c)
                    put(level->FaceVertexIndex(f, c));
            level->WithFaces([&](const auto &faces) {
                for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                    put(faces[f].m_iFreeze);
            });
        }
        put(object.m_pActiveLevel ? object.m_pActiveLevel->GetLevelIndex() : 0);
        for (Layer3D *layer = object.GetFirstLayer(); layer; layer = layer->GetNextInTree()) {
            const QString file = File(QStringLiteral("layer.bytes"));
            {
                Stream stream(file, true);
                EXPECT_TRUE(layer->Serialize(stream) && stream.Flush());
            }
            QFile in(file);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            held += in.readAll().toStdString();
        }
        return held;
    }

    // Runs `run`, the lock set again first (an undo may have taken it back) and the locked grid
    // made active; a failure names `what` when the locked grid changed.
    void Expect(const QString &what, const std::function<void()> &run)
    {
        Object *locked = &Locked();
        Controller().SetActiveObject(locked);
        if (!locked->m_bLocked) {
            Key(Qt::Key_D, Qt::ControlModifier);
            Key(Qt::Key_F, Qt::ShiftModifier);
        }
        ASSERT_TRUE(locked->m_bLocked) << qPrintable(what);
        const std::string before = Held(*locked);
        run();
        QApplication::processEvents();
        ASSERT_EQ(Scene::GetCurrent()->m_pObjects, locked) << qPrintable(what) << ": the locked grid is gone";
        EXPECT_TRUE(Held(*locked) == before)
            << qPrintable(what) << " changed the locked grid: " << qPrintable(StatusLine());
    }

    // Runs the menu bar's entry of those texts as a click does, each menu filled as it opens.
    void RunEntry(const QStringList &path)
    {
        QList<QAction *> actions = m_window->menuBar()->actions();
        for (const QString &text : path) {
            QAction *found = nullptr;
            for (QAction *action : actions)
                if (!action->isSeparator() && Text(*action) == text)
                    found = action;
            ASSERT_NE(found, nullptr) << qPrintable(path.join(QLatin1String(" > ")));
            if (!found->menu()) {
                // A row of the Mesh menu tells its menu itself, as a click on it does.
                if (auto *row = qobject_cast<QTvAction *>(found))
                    row->trigger();
                else
                    found->trigger();
                return;
            }
            emit found->menu()->aboutToShow();
            actions = found->menu()->actions();
            if (auto *rows = qobject_cast<QTvMenu *>(found->menu()))
                for (QTvAction *row : rows->Actions())
                    actions << row;
        }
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

    Cancelling m_modals;
};

TEST_F(LockEveryRoadTest, NoMenuEntryChangesALockedObject)
{
    REQUIRE_WINDOW_GL();
    BuildScene();
    std::vector<Entry> entries;
    for (QAction *top : m_window->menuBar()->actions())
        if (top->menu())
            Leaves(*top->menu(), {Text(*top)}, entries);
    ASSERT_GT(entries.size(), 20u);
    for (const Entry &entry : entries) {
        const QString what = entry.first.join(QLatin1String(" > "));
        const auto leftOut = std::find_if(std::begin(kLeftOut), std::end(kLeftOut),
                                          [&](const auto &l) { return entry.first.last() == QLatin1String(l.first); });
        if (leftOut != std::end(kLeftOut))
            continue;
        SCOPED_TRACE(qPrintable(what));
        // Each entry is found again by its texts: a menu filled as it opens makes new actions.
        Expect(what, [&] { RunEntry(entry.first); });
    }

    // The Layers list's menu, each entry on the locked grid.
    QMenu *menu = Layers().BuildMenu(&Layers());
    std::vector<Entry> layerEntries;
    Leaves(*menu, {QStringLiteral("Layers")}, layerEntries);
    for (const Entry &entry : layerEntries) {
        const QString what = entry.first.join(QLatin1String(" > "));
        SCOPED_TRACE(qPrintable(what));
        const int id = entry.second->data().toInt();
        Expect(what, [&] { Layers().RunMenuCommand(id); });
        EXPECT_EQ(m_window->GetStatusState(), 2) << qPrintable(what) << ": " << qPrintable(StatusLine());
    }
    delete menu;

    // The Object List's row menus: the grid's row and its layer's row.
    for (const auto &[type, name] : {std::pair("Geometry", Locked().GetObjectName()),
                                     std::pair("Layer", Locked().GetFirstLayer()->GetName())}) {
        m_modals.pick.clear();
        RightClick(type, name);
        const std::vector<Entry> offered = m_modals.offered;
        ASSERT_FALSE(offered.empty()) << type;
        for (const Entry &entry : offered) {
            const QString what = QStringLiteral("%1 row > %2").arg(QLatin1String(type), entry.first.join(QLatin1String(" > ")));
            SCOPED_TRACE(qPrintable(what));
            m_modals.pick = entry.first;
            Expect(what, [&, t = type, n = name] { RightClick(t, n); });
        }
    }
    m_modals.pick.clear();
}

// Object List > the grid's row > Delete Object on the locked grid says what the Delete key says.
TEST_F(LockEveryRoadTest, DeleteObjectFromTheRowMenuIsRefusedInRed)
{
    REQUIRE_WINDOW_GL();
    BuildScene();
    const QString name = Locked().GetObjectName();
    m_modals.pick = {QStringLiteral("Delete Object")};
    Expect(QStringLiteral("Delete Object"), [&] { RightClick("Geometry", name); });
    EXPECT_EQ(Scene::GetCurrent()->GetObjectCount(), 2);
    EXPECT_EQ(StatusLine(), QStringLiteral("Nothing deleted: %1 is locked (Edit > Unlock All unlocks it).").arg(name));
    EXPECT_EQ(m_window->GetStatusState(), 2);
}

// Utilities > Mesh Displacement > New Operation on the locked grid, run: refused in red, with no
// level, layer or vertex made, and nothing for Ctrl+Z to take back of it.
TEST_F(LockEveryRoadTest, MeshDisplacementRefusesALockedTarget)
{
    REQUIRE_WINDOW_GL();
    BuildScene();
    Displacement::DisplaceOperation *operation = nullptr;
    Expect(QStringLiteral("Mesh Displacement"), [&] {
        RunEntry({QStringLiteral("Utilities"), QStringLiteral("Mesh Displacement"), QStringLiteral("New Operation")});
        for (General::Node *node = General::Node::GetHead(); node && !operation; node = node->GetNext())
            operation = dynamic_cast<Displacement::DisplaceOperation *>(node);
        ASSERT_NE(operation, nullptr);
        operation->m_aTargetMesh.SetValue(&Locked());
        operation->m_aStart.SetValue(1);
    });
    EXPECT_EQ(StatusLine(), QStringLiteral("Nothing displaced: %1 is locked (Edit > Unlock All unlocks it).")
                                .arg(Locked().GetObjectName()));
    EXPECT_EQ(m_window->GetStatusState(), 2);
}

// The transparency cell of the locked grid's layer is refused and keeps its value; Ctrl+Z and
// Shift+Z after it leave the grid as it was. The base row's padlock unlocks and locks as Lock
// Selected does: Ctrl+Z says it undid a lock, Shift+Z redoes it, and no earlier stroke comes back.
TEST_F(LockEveryRoadTest, TheLayersCellsHoldTheLockAndThePadlockIsOneUndoStep)
{
    REQUIRE_WINDOW_GL();
    BuildScene();
    Object &grid = Locked();
    Layer3D *layer = grid.GetFirstLayer();
    const float strength = layer->GetStrength();
    const std::string before = Held(grid);
    auto *slider = qobject_cast<GUI::TextSlider *>(
        Layers().GetTree()->itemWidget(Layers().FindRow(layer), GUI::QTvLayerList::kTransparency));
    ASSERT_NE(slider, nullptr);
    TypeInto(slider->GetEdit(), QStringLiteral("40"));
    QApplication::processEvents();
    EXPECT_EQ(layer->GetStrength(), strength);
    EXPECT_EQ(StatusLine(), QStringLiteral("Transparency not set: %1 is locked (Edit > Unlock All unlocks it).")
                                .arg(grid.GetObjectName()));
    EXPECT_EQ(m_window->GetStatusState(), 2);
    // Ctrl+Z takes back the lock, the last step; Shift+Z sets it again.
    for (const auto modifier : {Qt::ControlModifier, Qt::ShiftModifier}) {
        Key(Qt::Key_Z, modifier);
        EXPECT_TRUE(Held(grid) == before) << qPrintable(StatusLine());
    }
    ASSERT_TRUE(grid.m_bLocked);

    const auto padlock = [&] {
        auto *button = qobject_cast<QToolButton *>(
            Layers().GetTree()->itemWidget(Layers().FindRow(nullptr), GUI::QTvLayerList::kLocked));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    };
    const std::string locked = Held(grid);
    // Unlocking, then locking again: each one step that Ctrl+Z takes back and Shift+Z repeats.
    for (const bool lock : {false, true}) {
        SCOPED_TRACE(lock ? "lock" : "unlock");
        padlock();
        EXPECT_EQ(grid.m_bLocked, lock);
        EXPECT_EQ(StatusLine(), QString(lock ? "Locked %1." : "Unlocked %1.").arg(grid.GetObjectName()));
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(grid.m_bLocked, !lock);
        EXPECT_EQ(StatusLine(), QStringLiteral("Undid a lock."));
        EXPECT_TRUE(Held(grid) == locked) << "an undo reached past the lock";
        Key(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(grid.m_bLocked, lock);
    }
    EXPECT_TRUE(Held(grid) == locked);
}

}  // namespace apptest
