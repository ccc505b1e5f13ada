// A list row's menu is the menu of the row under the pointer: a right click in the Object List
// or the Layers list picks that row alone and opens its own menu, whatever rows were selected
// before it; a set's row never offers the mesh's entries, even when the set holds every face.
#include "LevelCommandsTest.h"

#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/InteractionServices.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"
#include "support/FileAnswers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace apptest {
namespace {

// The name the person types when asked.
struct Naming : testsupport::FileAnswers {
    bool GetText(QWidget *, const QString &, const QString &, QString &text) override
    {
        text = typed;
        return true;
    }
    QString typed;
};

const QStringList kSetMenu{QStringLiteral("Activate"), QStringLiteral("Rename"), QStringLiteral("Delete")};

class RowMenusTest : public LevelCommandsTest {
protected:
    Object &Grid() const { return *Scene::GetCurrent()->m_pObjects; }
    QTreeWidget *ObjectList()
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        return GUI::SceneInfoDialog::First()->GetTree();
    }
    // The row of that type and name in the tree; null when there is none.
    static QTreeWidgetItem *Row(QTreeWidget *tree, const char *type, const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const auto *row = static_cast<GUI::OutlinerItem *>(*it);
            if (row->GetType() == QLatin1String(type) && row->text(0) == name)
                return *it;
        }
        return nullptr;
    }
    // The entry of the menu of the object's row in the Object List.
    void ChooseOnObjectRow(const Object &object, const char *entry)
    {
        QTreeWidget *tree = ObjectList();
        QTreeWidgetItem *row = Row(tree, "Geometry", object.GetObjectName());
        ASSERT_NE(row, nullptr);
        tree->scrollToItem(row);
        const QPoint at = tree->visualItemRect(row).center();
        ChooseFromMenu(entry, [&] {
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &request);
        });
    }
    // Rename Object on the object's row menu, the person typing `typed`.
    void RenameObject(const Object &object, const QString &typed)
    {
        m_naming.typed = typed;
        ChooseOnObjectRow(object, "Rename Object");
    }
    // Create > Selection Set of the faces selected, the person typing `name`.
    void CreateSet(const QString &name)
    {
        m_naming.typed = name;
        Menu("Create", "Selection Set");
    }
    // A right click on the row as the platform gives it: the button's press and release, then
    // the request for a menu there. The texts of the menu it opened (closed by Escape).
    static QStringList RightClick(QTreeWidget *tree, QTreeWidgetItem *row)
    {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        RightClickRow(tree, row);
        return texts;
    }
    // The rows the Object List shows selected, as it stands.
    static QStringList SelectedRows()
    {
        QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
        QStringList names;
        for (QTreeWidgetItem *row : tree->selectedItems())
            names << row->text(0);
        return names;
    }

    Naming m_naming;
};

// Set1 of every face and Set2 of a few, nothing selected or the grid's row selected before: a
// right click on a set's row opens the set's menu with that row alone selected; on the grid's
// row, the mesh's menu.
TEST_F(RowMenusTest, ASetRowOpensTheSetsMenuWithThatRowAloneSelected)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    UseModals(m_naming);
    const QString grid = Grid().GetObjectName();
    Key(Qt::Key_A, Qt::ControlModifier);
    CreateSet(QStringLiteral("Set1"));
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_V);
    Rectangle(m_grid.topLeft() - QPoint(12, 12), QPoint(m_grid.right() + 12, m_grid.top() + m_grid.height() / 8));
    ASSERT_GT(Grid().m_iSelectedFaces, 0u);
    ASSERT_LT(Grid().m_iSelectedFaces, Grid().m_iFaceCount);
    CreateSet(QStringLiteral("Set2"));
    ASSERT_NE(Scene::GetCurrent()->m_pSelectionSets, nullptr);

    for (const bool gridRowFirst : {false, true})
        for (const char *name : {"Set1", "Set2"}) {
            SCOPED_TRACE(testing::Message() << name << (gridRowFirst ? " after the grid's row" : ""));
            Key(Qt::Key_D, Qt::ControlModifier);
            QTreeWidget *tree = ObjectList();
            if (gridRowFirst) {
                ASSERT_NE(ClickRow("Geometry"), nullptr);
                tree = ObjectList();
                ASSERT_TRUE(SelectedRows().contains(grid));
            }
            QTreeWidgetItem *row = Row(tree, "SelectionSet", QLatin1String(name));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(RightClick(tree, row), kSetMenu);
            EXPECT_EQ(SelectedRows(), QStringList{QLatin1String(name)});
            EXPECT_NE(Scene::GetCurrent()->m_pObjects, nullptr) << "the grid went";
        }

    QTreeWidget *tree = ObjectList();
    const QStringList menu = RightClick(tree, Row(tree, "Geometry", grid));
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first(), QStringLiteral("Assign New Material"));
    EXPECT_TRUE(menu.contains(QStringLiteral("Delete Object")));
    EXPECT_EQ(SelectedRows(), QStringList{grid});
}

// With two layers: a right click on a layer's row in the Object List opens the layer's menu
// with that row alone selected; in the Layers list it picks the row under the pointer, making
// its layer the active one, and opens the layer commands.
TEST_F(RowMenusTest, ALayerRowOpensTheLayersMenuInBothLists)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Menu("Windows", "Layers");
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    layers->UpdateLayers(true);
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    ASSERT_EQ(Grid().LayerCount(), 2);
    Layer3D *first = Grid().GetFirstLayer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Grid().GetActiveLayer(), first) << "the second layer is not the active one";

    ASSERT_NE(ClickRow("Geometry"), nullptr);
    QTreeWidget *tree = ObjectList();
    QTreeWidgetItem *row = Row(tree, "Layer", first->GetName());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(RightClick(tree, row), QStringList{QStringLiteral("Properties")});
    EXPECT_EQ(SelectedRows(), QStringList{first->GetName()});

    layers->UpdateLayers(true);
    GUI::QTvLayerList *layerTree = layers->GetTree();
    QTreeWidgetItem *layerRow = layers->FindRow(first);
    ASSERT_NE(layerRow, nullptr);
    const QStringList menu = RightClick(layerTree, layerRow);
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first(), QStringLiteral("New Layer"));
    EXPECT_TRUE(menu.contains(QStringLiteral("Delete Layer")));
    EXPECT_EQ(Grid().GetActiveLayer(), first) << "the row's layer is not the one the menu acts on";
    ASSERT_EQ(layerTree->selectedItems().size(), 1);
    EXPECT_EQ(static_cast<GUI::QTvLayerListItem *>(layerTree->selectedItems().front())->GetLayer(), first);
}

// A set of a few faces picked, then the grid's row, then the set's again, each by a right click:
// the status line tells each time what is selected now, never the words of the earlier pick.
TEST_F(RowMenusTest, TheWordsOfAPickedRowFollowTheSelection)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    UseModals(m_naming);
    const QString grid = Grid().GetObjectName();
    Key(Qt::Key_V);
    Rectangle(m_grid.topLeft() - QPoint(12, 12), QPoint(m_grid.right() + 12, m_grid.top() + m_grid.height() / 8));
    const unsigned few = Grid().m_iSelectedFaces;
    ASSERT_GT(few, 0u);
    CreateSet(QStringLiteral("Left tube"));
    Key(Qt::Key_D, Qt::ControlModifier);
    const struct {
        const char *type;
        QString name;
        unsigned faces;
        QString words;
    } kPicks[] = {
        {"SelectionSet", QStringLiteral("Left tube"), few,
         QStringLiteral("Selected %1 faces of the selection set Left tube.").arg(few)},
        {"Geometry", grid, Grid().m_iFaceCount, QStringLiteral("Selected %1 faces of %2.").arg(Grid().m_iFaceCount).arg(grid)},
        {"SelectionSet", QStringLiteral("Left tube"), few,
         QStringLiteral("Selected %1 faces of the selection set Left tube.").arg(few)},
    };
    for (const auto &pick : kPicks) {
        SCOPED_TRACE(pick.name.toStdString());
        QTreeWidget *tree = ObjectList();
        QTreeWidgetItem *row = Row(tree, pick.type, pick.name);
        ASSERT_NE(row, nullptr);
        RightClick(tree, row);
        EXPECT_EQ(Grid().m_iSelectedFaces, pick.faces);
        EXPECT_EQ(m_window->GetStatusMessage(), pick.words);
        EXPECT_EQ(m_window->GetStatusState(), 0);
    }
}

// A mesh cannot take the name one of its layers bears, by Rename Object on its row's menu nor
// by an edit of its row in the Layers list: refused in red, as a layer cannot take the mesh's
// name. A free name is taken, without its end spaces.
TEST_F(RowMenusTest, AMeshCannotTakeTheNameOfOneOfItsLayers)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    UseModals(m_naming);
    Menu("Windows", "Layers");
    GUI::LayerList *layers = GUI::LayerList::First();
    ASSERT_NE(layers, nullptr);
    layers->UpdateLayers(true);
    layers->RunMenuCommand(GUI::LayerList::kNewLayer);
    ASSERT_EQ(Grid().LayerCount(), 1);
    const QString layer = Grid().GetFirstLayer()->GetName();
    const auto byMenu = [&](const QString &typed) { RenameObject(Grid(), typed); };
    const auto byLayersList = [&](const QString &typed) {
        layers->UpdateLayers(true);
        const QList<QTreeWidgetItem *> rows = layers->GetTree()->findItems(
            Grid().GetObjectName(), Qt::MatchExactly | Qt::MatchRecursive, GUI::QTvLayerList::kName);
        ASSERT_EQ(rows.size(), 1);
        rows.front()->setData(GUI::QTvLayerList::kName, Qt::EditRole, typed);
        QApplication::processEvents();
    };
    const QString refusal = QStringLiteral("Nothing renamed: %1 holds a layer named %2; a mesh and its layers take "
                                           "names of their own.");
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "Rename Object" : "the Layers list");
        const auto rename = [&](const QString &typed) { menu ? byMenu(typed) : byLayersList(typed); };
        for (const QString &typed : {layer, layer + QStringLiteral("  ")}) {
            const QString before = Grid().GetObjectName();
            Tevrin::SetStatusMessage(0, QStringLiteral("done."));
            ASSERT_NO_FATAL_FAILURE(rename(typed));
            EXPECT_EQ(Grid().GetObjectName(), before);
            EXPECT_EQ(m_window->GetStatusMessage(), refusal.arg(before, layer));
            EXPECT_EQ(m_window->GetStatusState(), 2);
        }
        const QString free = menu ? QStringLiteral("Tube") : QStringLiteral("Knot");
        ASSERT_NO_FATAL_FAILURE(rename(QStringLiteral(" ") + free + QStringLiteral(" ")));
        EXPECT_EQ(Grid().GetObjectName(), free);
    }
}

// Nor another mesh's name, however it is typed: refused in red, both names kept; a name no
// mesh bears is taken.
TEST_F(RowMenusTest, AMeshCannotTakeAnotherMeshsName)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(2);
    UseModals(m_naming);
    Object &first = Grid(), &second = *first.m_pNextObject;
    const QString taken = first.GetObjectName();
    const QString own = second.GetObjectName();
    ASSERT_NE(taken, own);
    for (const QString &typed : {taken, QStringLiteral("  ") + taken + QStringLiteral(" ")}) {
        Tevrin::SetStatusMessage(0, QStringLiteral("done."));
        ASSERT_NO_FATAL_FAILURE(RenameObject(second, typed));
        EXPECT_EQ(second.GetObjectName(), own);
        EXPECT_EQ(first.GetObjectName(), taken);
        EXPECT_EQ(m_window->GetStatusMessage(),
                  QStringLiteral("Nothing renamed: another mesh is named %1 already.").arg(taken));
        EXPECT_EQ(m_window->GetStatusState(), 2);
    }
    ASSERT_NO_FATAL_FAILURE(RenameObject(second, taken + QStringLiteral(" (2)")));
    EXPECT_EQ(second.GetObjectName(), taken + QStringLiteral(" (2)"));
}

// A deleted mesh whose name another took meanwhile comes back under a free name, which the
// status line names on yellow; the other keeps the name.
TEST_F(RowMenusTest, AMeshAnUndoBringsBackUnderATakenNameTakesAFreeOne)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(2);
    UseModals(m_naming);
    Scene &scene = *Scene::GetCurrent();
    const QString name = Grid().GetObjectName();
    ASSERT_NO_FATAL_FAILURE(ChooseOnObjectRow(Grid(), "Delete Object"));
    ASSERT_EQ(scene.GetObjectCount(), 1);
    ASSERT_NO_FATAL_FAILURE(RenameObject(Grid(), name));
    ASSERT_EQ(Grid().GetObjectName(), name);
    // The right click for Rename Object selected the row's mesh: that step comes off first.
    for (int step = 0; step < 3 && scene.GetObjectCount() == 1; ++step)
        Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(scene.GetObjectCount(), 2) << qPrintable(m_window->GetStatusMessage());
    const QString free = name + QStringLiteral(" (2)");
    EXPECT_EQ(Grid().GetObjectName(), free) << "the mesh came back under a taken name";
    EXPECT_EQ(Grid().m_pNextObject->GetObjectName(), name);
    EXPECT_EQ(m_window->GetStatusMessage(),
              QStringLiteral("The mesh %1 came back as %2: another mesh is named %1.").arg(name, free));
    EXPECT_EQ(m_window->GetStatusState(), 1);
}

}  // namespace
}  // namespace apptest
