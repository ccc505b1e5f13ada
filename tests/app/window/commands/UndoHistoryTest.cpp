// The undo history as the person meets it in the running window: the Edit menu's Undo and
// Redo entries follow what their history holds, a command that empties it says so once, an
// undo or redo with nothing to take says so, and the panels show what an undo or a redo
// brought back or took away.
#include "LevelCommandsTest.h"

#include "gui/dialogs/PropertiesDialog.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "interaction/Interface.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <functional>

namespace apptest {

namespace {

class UndoHistoryTest : public LevelCommandsTest {
protected:
    // The Edit menu's entry that runs `handler`.
    QAction *EditEntry(const char *handler)
    {
        for (QAction *top : m_window->menuBar()->actions())
            if (top->menu() && top->menu()->objectName() == QLatin1String("Edit"))
                for (QAction *entry : top->menu()->actions())
                    if (entry->data().toString() == QLatin1String(handler))
                        return entry;
        ADD_FAILURE() << "no Edit entry runs " << handler;
        static QAction none;
        return &none;
    }
    // "undo on, redo off": what the two entries offer.
    QString Entries()
    {
        return QStringLiteral("undo %1, redo %2")
            .arg(QLatin1String(EditEntry("Undo")->isEnabled() ? "on" : "off"),
                 QLatin1String(EditEntry("Redo")->isEnabled() ? "on" : "off"));
    }
    QString Status() const { return m_window->GetStatusMessage(); }
    // A stroke of the first brush across the grid's middle.
    void StrokeAcross()
    {
        Key(Qt::Key_1);
        Stroke(m_grid.center() - QPoint(20, 0), m_grid.center() + QPoint(20, 0));
    }
    // The rows of the first Object List, the Layers list and what the Properties window's
    // Geometry page shows (the object's name, or its hint).
    QStringList ObjectRows()
    {
        QStringList rows;
        if (GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First())
            for (QTreeWidgetItemIterator it(list->GetTree()); *it; ++it)
                rows << (*it)->text(0);
        return rows;
    }
    QStringList LayerRows()
    {
        QApplication::processEvents();
        QStringList rows;
        if (GUI::LayerList *list = GUI::LayerList::First())
            for (QTreeWidgetItemIterator it(list->GetTree()); *it; ++it)
                rows << (*it)->text(GUI::QTvLayerList::kName);
        return rows;
    }
    QString GeometryPage()
    {
        GUI::PropertiesDialog *window = GUI::PropertiesDialog::First();
        if (!window)
            return QStringLiteral("no Properties window");
        if (window->GetNode())
            return window->GetTypeName() + QStringLiteral(": ") + window->GetNode()->GetName().section(QStringLiteral(" ("), 0, 0);
        const QLabel *hint = window->findChild<QLabel *>(QStringLiteral("hint"));
        return window->GetTypeName() + QStringLiteral(": ") + (hint ? hint->text() : QStringLiteral("nothing"));
    }
};

// Each command that empties the history (it changes what the records number) turns both
// entries off and says, once, that earlier changes can no longer be undone; Ctrl+Z and
// Shift+Z after it change nothing and say that there is nothing to take back or repeat.
TEST_F(UndoHistoryTest, ACommandThatEmptiesTheHistoryTurnsTheEntriesOffAndEachKeySaysSo)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    // An import starts the history afresh.
    EXPECT_EQ(Entries(), QStringLiteral("undo off, redo off"));
    // A level to step down from.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ShiftModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(grid.LevelCount(), 2);
    const auto active = [&grid]() -> const Mesh & {
        return grid.m_pActiveLevel ? *grid.m_pActiveLevel : static_cast<const Mesh &>(grid);
    };

    const struct {
        const char *command;
        std::function<void()> run;
    } cases[] = {
        {"a subdivision",
         [&] {
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_D, Qt::ShiftModifier);
         }},
        {"a level step", [&] { Key(Qt::Key_PageDown); }},
        {"a removal of faces",
         [&] {
             Key(Qt::Key_D, Qt::ControlModifier);
             Key(Qt::Key_V);
             Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
             Menu("Edit", "Remove Selected");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        StrokeAcross();
        EXPECT_EQ(Entries(), QStringLiteral("undo on, redo off"));
        StrokeAcross();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Entries(), QStringLiteral("undo on, redo on"));
        Key(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(Entries(), QStringLiteral("undo on, redo off"));
        Key(Qt::Key_Z, Qt::ControlModifier);

        const int levels = grid.LevelCount();
        c.run();
        EXPECT_EQ(Entries(), QStringLiteral("undo off, redo off"));
        EXPECT_TRUE(Status().contains(QLatin1String("earlier changes can no longer be undone"))) << qPrintable(Status());
        const std::vector<General::Vector> shape = Positions(active());
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Status(), QStringLiteral("Nothing to undo: the undo history is empty."));
        Key(Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(Status(), QStringLiteral("Nothing to redo: the redo history is empty."));
        EXPECT_EQ(Positions(active()), shape);
        EXPECT_EQ(Entries(), QStringLiteral("undo off, redo off"));
        // A second emptying in a row has nothing to say.
        if (grid.LevelCount() == levels + 1) {
            Key(Qt::Key_PageDown);
            EXPECT_FALSE(Status().contains(QLatin1String("no longer"))) << qPrintable(Status());
        }
    }
}

// Delete with the pointer over the only object, nothing selected: the whole object goes, and
// with it its rows and its page. Its undo brings each of them back, and its redo takes them
// away again.
TEST_F(UndoHistoryTest, TheUndoOfADeletedObjectShowsItInEveryPanelAndItsRedoTakesItAway)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    Object &grid = *Scene::GetCurrent()->m_pObjects;
    const QString name = grid.GetObjectName();
    if (!GUI::SceneInfoDialog::First())
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Geometry")});
    InteractionHost().ShowInProperties(QStringLiteral("Geometry"), &grid);
    QApplication::processEvents();
    const QStringList objects = ObjectRows(), layers = LayerRows();
    ASSERT_TRUE(objects.contains(name)) << qPrintable(objects.join(QLatin1Char(',')));
    ASSERT_FALSE(layers.isEmpty());
    ASSERT_EQ(GeometryPage(), QStringLiteral("Geometry: ") + name);

    MoveTo(m_grid.center());
    Key(Qt::Key_Delete);
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 0);
    const QStringList without = ObjectRows();
    EXPECT_FALSE(without.contains(name));
    EXPECT_EQ(LayerRows(), QStringList());
    EXPECT_EQ(GeometryPage(), QStringLiteral("Geometry: Select an object to see its geometry here."));

    const struct {
        const char *step;
        Qt::KeyboardModifier modifier;
        bool present;
    } steps[] = {{"undo", Qt::ControlModifier, true}, {"redo", Qt::ShiftModifier, false},
                 {"undo again", Qt::ControlModifier, true}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        Key(Qt::Key_Z, s.modifier);
        ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), s.present ? 1 : 0);
        EXPECT_EQ(ObjectRows(), s.present ? objects : without);
        EXPECT_EQ(LayerRows(), s.present ? layers : QStringList());
        EXPECT_EQ(GeometryPage(), s.present ? QStringLiteral("Geometry: ") + name
                                            : QStringLiteral("Geometry: Select an object to see its geometry here."));
        EXPECT_EQ(StaleReferences(), QString());
    }
}

}  // namespace

}  // namespace apptest
