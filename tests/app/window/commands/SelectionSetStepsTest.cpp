// Selection sets as a person keeps them in the Object List: a set is made only from faces
// selected and under a name of its own, a rename to another set's name is refused, a delete
// from the row's menu is a step that Ctrl+Z gives back with the set's faces and Shift+Z takes
// again, each saying what it did; a set picked after its level was subdivided counts the
// faces it selected on the level shown.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/layers/LayerCommands.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "mesh/object/Layer3D.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/InteractionServices.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "scene/SelectionSet.h"
#include "support/FileAnswers.h"
#include "support/RecordingShell.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QContextMenuEvent>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace apptest {
namespace {

// The name the person types when asked; how often they were asked.
struct Naming : testsupport::FileAnswers {
    bool GetText(QWidget *, const QString &, const QString &, QString &text) override
    {
        ++asked;
        text = typed;
        return true;
    }
    QString typed = QStringLiteral("Corner");
    int asked = 0;
};

class SelectionSetStepsTest : public LevelCommandsTest {
protected:
    Object &Grid() const { return *Scene::GetCurrent()->m_pObjects; }
    QString Status() const { return m_window->GetStatusMessage(); }
    int State() const { return m_window->GetStatusState(); }
    void Give(const char *menu, const char *entry)
    {
        Tevrin::SetStatusMessage(0, QString());
        Menu(menu, entry);
    }
    // The grid with its top `rows` rows of faces selected by a rectangle (V), the Object List
    // open; the faces selected.
    unsigned GridWithRowsSelected(double rows)
    {
        BuildGrids(1);
        UseModals(m_naming);
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        Key(Qt::Key_V);
        Rectangle(m_grid.topLeft() - QPoint(12, 12),
                  QPoint(m_grid.right() + 12, m_grid.top() + int(rows / 16.0 * m_grid.height())));
        return Grid().m_iSelectedFaces;
    }
    // Create > Selection Set, the person typing `name`.
    void CreateSet(const QString &name)
    {
        m_naming.typed = name;
        Give("Create", "Selection Set");
    }
    // The names of the Object List's set rows, in the list's order.
    QStringList Rows()
    {
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        QStringList names;
        for (QTreeWidgetItemIterator it(GUI::SceneInfoDialog::First()->GetTree()); *it; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("SelectionSet"))
                names << (*it)->text(0);
        return names;
    }
    // A right click on the set row named `name`, which picks it (and its faces) as a left
    // click does.
    void PickRow(const QString &name)
    {
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
        QTreeWidgetItem *row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (static_cast<GUI::OutlinerItem *>(*it)->GetType() == QLatin1String("SelectionSet") &&
                (*it)->text(0) == name)
                row = *it;
        ASSERT_NE(row, nullptr) << "no row " << qPrintable(name);
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(row).center());
        QApplication::processEvents();
    }
    // The entry of the menu of the row picked, chosen with the keys.
    void ChooseFromRowMenu(const char *entry)
    {
        QTreeWidget *tree = GUI::SceneInfoDialog::First()->GetTree();
        ASSERT_EQ(tree->selectedItems().size(), 1);
        const QPoint at = tree->visualItemRect(tree->selectedItems().front()).center();
        Tevrin::SetStatusMessage(0, QString());
        ChooseFromMenu(entry, [&] {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &menu);
        });
    }
    // Every set in chain order with its entries' levels and faces.
    static QString Sets()
    {
        QString sets;
        for (const SelectionSet *set = Scene::GetCurrent()->m_pSelectionSets; set; set = set->m_pNext) {
            sets += set->m_sSetName + QStringLiteral(" {");
            for (const auto &entry : set->m_aEntries) {
                sets += QStringLiteral(" %1:").arg(entry->level ? entry->level->GetLevelIndex() : -1);
                for (unsigned face : entry->faces)
                    sets += QStringLiteral(" %1").arg(face);
            }
            sets += QStringLiteral(" } ");
        }
        return sets;
    }
    uint64_t UndoDepth() const { return Interface::UndoStack()->Tell(); }

    Naming m_naming;
};

// A set deleted from its row's menu goes with words; Ctrl+Z brings it back with its faces
// (its row picks them), Shift+Z deletes it again, each saying so; the stroke before the
// delete stays.
TEST_F(SelectionSetStepsTest, ADeleteFromTheRowMenuIsAStepThatUndoGivesBack)
{
    REQUIRE_WINDOW_GL();
    const unsigned corner = GridWithRowsSelected(2);
    ASSERT_EQ(corner, 32u);
    CreateSet(QStringLiteral("Corner"));
    ASSERT_EQ(Rows(), QStringList{QStringLiteral("Corner")});
    Key(Qt::Key_D, Qt::ControlModifier);
    PickRow(QStringLiteral("Corner"));
    const QString sets = Sets();
    const uint64_t depth = UndoDepth();
    ChooseFromRowMenu("Delete");
    EXPECT_EQ(Scene::GetCurrent()->m_pSelectionSets, nullptr);
    EXPECT_EQ(Rows(), QStringList());
    EXPECT_EQ(Status(), QStringLiteral("Deleted the selection set Corner."));
    EXPECT_EQ(State(), 0);
    EXPECT_GT(UndoDepth(), depth) << "the delete is no step of the history";

    for (const bool undo : {true, false, true}) {
        SCOPED_TRACE(undo ? "Ctrl+Z" : "Shift+Z");
        Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ShiftModifier);
        EXPECT_EQ(Status(), undo ? QStringLiteral("Undid a selection set's deletion.")
                                 : QStringLiteral("Redid a selection set's deletion."));
        EXPECT_EQ(Sets(), undo ? sets : QString());
        EXPECT_EQ(Rows(), undo ? QStringList{QStringLiteral("Corner")} : QStringList());
    }
    EXPECT_EQ(UndoDepth(), depth) << "the undo took back more than the delete";
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    EXPECT_EQ(Grid().m_iSelectedFaces, corner) << "the set came back without its faces";
}

// A rename to the name of another set is refused in red and changes no name, nor does an
// empty one; a free name is taken and said.
TEST_F(SelectionSetStepsTest, ARenameToANameAnotherSetHasIsRefused)
{
    REQUIRE_WINDOW_GL();
    GridWithRowsSelected(2);
    CreateSet(QStringLiteral("Set1"));
    Key(Qt::Key_A, Qt::ControlModifier);
    CreateSet(QStringLiteral("Set2"));
    ASSERT_EQ(Rows().size(), 2);
    const QString sets = Sets();
    const struct {
        const char *typed;
        const char *words;
        int state;
    } kCases[] = {
        {"Set1", "Nothing renamed: there is a selection set named Set1 already.", 2},
        {"  ", "Nothing renamed: a selection set needs a name.", 2},
        {"Set2", "Nothing renamed: the selection set is named Set2 already.", 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.typed);
        m_naming.typed = QLatin1String(c.typed);
        PickRow(QStringLiteral("Set2"));
        ChooseFromRowMenu("Rename");
        EXPECT_EQ(Status(), QLatin1String(c.words));
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(Sets(), sets);
    }
    m_naming.typed = QStringLiteral("Rim");
    PickRow(QStringLiteral("Set2"));
    ChooseFromRowMenu("Rename");
    EXPECT_EQ(Status(), QStringLiteral("Renamed the selection set Set2 to Rim."));
    EXPECT_EQ(State(), 0);
    QStringList rows = Rows();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Rim"), QStringLiteral("Set1")}));
}

// Every road by which a set gets a name keeps the names distinct as a person reads them
// (spaces at the ends do not count, and are not kept): Create and Rename refuse a taken name
// in red; a set an undo brings back, or the second of a name in an opened file, takes a free
// name with words that say which. The lists, and the file saved and opened again, never
// show two sets of one name.
TEST_F(SelectionSetStepsTest, NoRoadGivesTwoSetsOneName)
{
    REQUIRE_WINDOW_GL();
    GridWithRowsSelected(2);
    CreateSet(QStringLiteral("Set1"));
    Key(Qt::Key_A, Qt::ControlModifier);
    CreateSet(QStringLiteral("Q"));
    const auto distinct = [this](const char *road) {
        QStringList rows = Rows();
        EXPECT_EQ(rows.size(), QSet<QString>(rows.begin(), rows.end()).size()) << road << ": " << qPrintable(rows.join(", "));
        for (const QString &row : rows)
            EXPECT_EQ(row, row.trimmed()) << road;
    };
    const struct {
        const char *road;
        const char *row;  // the set renamed, or none for Create
        const char *typed;
        const char *words;
        int state;
    } kCases[] = {
        {"Create with a leading space", nullptr, " Set1", "Nothing created: there is a selection set named Set1 already.", 2},
        {"Create with a trailing space", nullptr, "Q ", "Nothing created: there is a selection set named Q already.", 2},
        {"Rename with a trailing space", "Q", "Set1 ", "Nothing renamed: there is a selection set named Set1 already.", 2},
        {"Rename to its own name, spaced", "Q", "  Q ", "Nothing renamed: the selection set is named Q already.", 1},
        {"Create, spaced, a free name", nullptr, "  Rim  ", "Created the selection set Rim.", 0},
        {"Rename, spaced, to a free name", "Rim", " Brim ", "Renamed the selection set Rim to Brim.", 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.road);
        m_naming.typed = QLatin1String(c.typed);
        if (c.row) {
            PickRow(QLatin1String(c.row));
            ChooseFromRowMenu("Rename");
        } else {
            CreateSet(QLatin1String(c.typed));
        }
        EXPECT_EQ(Status(), QLatin1String(c.words));
        EXPECT_EQ(State(), c.state);
        distinct(c.road);
    }

    // The undo of a delete: Q goes, a new set is made under its name, Ctrl+Z brings the old
    // one back under a free name and says so; Shift+Z takes that one again, not the new Q.
    PickRow(QStringLiteral("Q"));
    ChooseFromRowMenu("Delete");
    ASSERT_EQ(Status(), QStringLiteral("Deleted the selection set Q."));
    CreateSet(QStringLiteral("Q"));
    ASSERT_EQ(Status(), QStringLiteral("Created the selection set Q."));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Status(), QStringLiteral("The selection set Q came back as Q_1: another set is named Q."));
    EXPECT_EQ(State(), 1);
    QStringList rows = Rows();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Brim"), QStringLiteral("Q"), QStringLiteral("Q_1"), QStringLiteral("Set1")}));
    Key(Qt::Key_Z, Qt::ShiftModifier);
    rows = Rows();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Brim"), QStringLiteral("Q"), QStringLiteral("Set1")}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    distinct("undo of a delete");

    // A file that holds two sets of one name (saved while a name was set past the commands,
    // as an older program could): the second comes back under a free name, told; saved again,
    // the file holds each name once.
    Scene::GetCurrent()->FindSelectionSet(QStringLiteral("Brim"))->m_sSetName = QStringLiteral("Set1 ");
    const QString file = File(QStringLiteral("two of a name.tev"));
    Scene::GetCurrent()->m_sFileName = file;
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(file));
    Controller().OpenFile(false, file, 0);
    EXPECT_TRUE(Status().contains(QStringLiteral("The selection set Set1 is now Set1_1: another set is named Set1.")))
        << qPrintable(Status());
    distinct("an opened file");
    const QStringList opened = Rows();
    Key(Qt::Key_S, Qt::ControlModifier);
    Controller().OpenFile(false, file, 0);
    EXPECT_FALSE(Status().contains(QStringLiteral("is now"))) << qPrintable(Status());
    EXPECT_EQ(Rows(), opened);
}

// A layer's name given in the Layers list is refused in red when another layer of the mesh
// bears it as a person reads it, or when it is empty; a free one is taken without its end
// spaces. A file with two layers of one name opens with the second under a free name, told.
TEST_F(SelectionSetStepsTest, NoRoadGivesTwoLayersOneName)
{
    REQUIRE_WINDOW_GL();
    GridWithRowsSelected(1);
    Object &grid = Grid();
    ASSERT_NE(GUI::LayerCommands::AddLayer(grid, nullptr), nullptr);
    ASSERT_NE(GUI::LayerCommands::AddLayer(grid, grid.m_pActiveLayer), nullptr);
    ASSERT_EQ(grid.LayerCount(), 2);
    Layer3D *renamed = grid.GetLayerByIndex(1);
    const QString other = grid.GetLayerByIndex(0)->GetName();
    ASSERT_NE(GUI::LayerList::First(), nullptr);
    const auto rename = [&](const QString &typed) {
        Tevrin::SetStatusMessage(0, QString());
        GUI::LayerList::First()->UpdateLayers(true);
        GUI::QTvLayerList *tree = GUI::LayerList::First()->GetTree();
        const QList<QTreeWidgetItem *> rows =
            tree->findItems(renamed->GetName(), Qt::MatchExactly | Qt::MatchRecursive, GUI::QTvLayerList::kName);
        ASSERT_EQ(rows.size(), 1);
        rows.front()->setData(GUI::QTvLayerList::kName, Qt::EditRole, typed);
        QApplication::processEvents();
    };
    const struct {
        QString typed, name, words;
        int state;
    } kCases[] = {
        {other, QString(), QStringLiteral("Nothing renamed: %1 holds a layer named %2 already.").arg(grid.GetObjectName(), other), 2},
        {QStringLiteral("  ") + other + QStringLiteral(" "), QString(),
         QStringLiteral("Nothing renamed: %1 holds a layer named %2 already.").arg(grid.GetObjectName(), other), 2},
        {QStringLiteral("   "), QString(), QStringLiteral("Nothing renamed: a layer needs a name."), 2},
        {grid.GetObjectName() + QStringLiteral(" "), QString(),
         QStringLiteral("Nothing renamed: %1 is the name of the mesh itself, whose row the layers sit under.")
             .arg(grid.GetObjectName()),
         2},
        {QStringLiteral(" Wrinkles "), QStringLiteral("Wrinkles"),
         QStringLiteral("Renamed %1 of %2 to Wrinkles.").arg(renamed->GetName(), grid.GetObjectName()), 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = renamed->GetName();
        ASSERT_NO_FATAL_FAILURE(rename(c.typed));
        EXPECT_EQ(renamed->GetName(), c.name.isEmpty() ? before : c.name);
        EXPECT_EQ(Status(), c.words);
        EXPECT_EQ(State(), c.state);
    }

    // Set past the commands, as a file of an older program may hold it.
    renamed->SetName(other);
    const QString file = File(QStringLiteral("two layers.tev"));
    Scene::GetCurrent()->m_sFileName = file;
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(file));
    Controller().OpenFile(false, file, 0);
    Object *opened = Scene::GetCurrent()->m_pObjects;
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->LayerCount(), 2);
    const QString first = opened->GetLayerByIndex(0)->GetName(), second = opened->GetLayerByIndex(1)->GetName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(Status().contains(QStringLiteral("another layer is named %1.").arg(other))) << qPrintable(Status());
}

// Create > Selection Set with no face selected asks no name, makes no set and says so on
// yellow.
TEST_F(SelectionSetStepsTest, ASetFromNothingSelectedIsRefused)
{
    REQUIRE_WINDOW_GL();
    GridWithRowsSelected(2);
    Key(Qt::Key_D, Qt::ControlModifier);
    const uint64_t depth = UndoDepth();
    CreateSet(QStringLiteral("Empty"));
    EXPECT_EQ(m_naming.asked, 0);
    EXPECT_EQ(Scene::GetCurrent()->m_pSelectionSets, nullptr);
    EXPECT_EQ(Rows(), QStringList());
    EXPECT_EQ(Status(), QStringLiteral("Nothing created: no face is selected; a selection set keeps the faces selected."));
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(UndoDepth(), depth);
}

// A set of 32 faces made on level 0, picked after Ctrl+A and Shift+D, selects their 128 finer
// faces on level 1 and says so plainly.
TEST_F(SelectionSetStepsTest, ASetPickedAfterASubdivisionCountsTheFacesItSelectedOnTheLevelShown)
{
    REQUIRE_WINDOW_GL();
    ASSERT_EQ(GridWithRowsSelected(2), 32u);
    CreateSet(QStringLiteral("Set1"));
    Key(Qt::Key_A, Qt::ControlModifier);
    MoveTo(QPoint(3, 3));
    Key(Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(Grid().LevelCount(), 2);
    ASSERT_EQ(Grid().m_pActiveLevel, Grid().GetLevel(1));
    Key(Qt::Key_D, Qt::ControlModifier);
    Tevrin::SetStatusMessage(0, QString());
    ASSERT_NE(ClickRow("SelectionSet"), nullptr);
    EXPECT_EQ(Grid().GetLevel(1)->m_iSelectedFaces, 128u);
    EXPECT_EQ(Status(), QStringLiteral("Selected 128 faces of the selection set Set1."));
    EXPECT_EQ(State(), 0);
}

}  // namespace
}  // namespace apptest
