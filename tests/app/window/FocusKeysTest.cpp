// Keys pressed after a click on a list, a panel's field or a tray, delivered as the keyboard
// delivers them: to the widget with the focus, passed on by what does not keep them. Each key
// reaches the commands once, whoever holds the focus; a field keeps what it edits with
// (typing, its own undo); a click on what takes no keys (the Layers list, a tray, a tab) gives
// them back to the window, also from a field that had them.
#include "LevelCommandsTest.h"

#include "app/startup/CommandSwitches.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/panels/Frame.h"
#include "gui/panels/TabPanel.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>

namespace apptest {

namespace {

// A click as a person's: on the widget at `at` (its middle when not given).
void Click(QWidget *widget, QPoint at = {})
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QApplication::processEvents();
}

// Brings forward, with a click on its tab, the tab of a dock frame that holds `page`.
void ClickTabOf(QWidget *page)
{
    // A tab's page sits in the tab panel's stack of pages.
    for (QWidget *up = page; up && up->parentWidget(); up = up->parentWidget())
        if (auto *panel = qobject_cast<GUI::TabPanel *>(up->parentWidget()->parentWidget());
            panel && panel->indexOf(up) >= 0) {
            const int index = panel->indexOf(up);
            Click(panel->tabBar(), panel->tabBar()->tabRect(index).center());
            ASSERT_EQ(panel->currentIndex(), index);
            return;
        }
    ADD_FAILURE() << "no tab holds " << page->objectName().toStdString();
}

struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *handler;
};

const KeyCase kKeys[] = {{"CtrlZ", Qt::Key_Z, Qt::ControlModifier, "Undo"},
                     {"CtrlS", Qt::Key_S, Qt::ControlModifier, "Save scene"},
                     {"ShiftD", Qt::Key_D, Qt::ShiftModifier, "Subdivide faces"},
                     {"ToolKey", Qt::Key_2, Qt::NoModifier, "Tool slot 2"}};

class FocusKeysTest : public LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        CommandSwitches::s_bTest = true;  // the log names each handler a key reaches
    }
    void TearDown() override
    {
        CommandSwitches::s_bTest = false;
        LevelCommandsTest::TearDown();
    }

    // A key as the keyboard gives it: to the focus widget, or the active window without one.
    // How many times its handler ran.
    int Press(const KeyCase &key)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        EXPECT_NE(to, nullptr);
        if (!to)
            return -1;
        const QString ran = QStringLiteral("Handler %1 (").arg(QLatin1String(key.handler));
        return int(LogLines([&] {
                       QTest::keyClick(to, Qt::Key(key.key), key.modifiers);
                       QApplication::processEvents();
                   }).filter(ran).size());
    }
};

// Each focus holder is reached as a person reaches it; then every key once, counting what ran.
TEST_F(FocusKeysTest, EachKeyReachesTheCommandsOnceWhoeverHoldsTheFocus)
{
    REQUIRE_WINDOW_GL();
    Build();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    const QString mesh = File(QStringLiteral("grid.obj"));
    WriteGrid(mesh, 4, 0.0f);
    ConsoleLines([&] { Controller().OpenFile(true, mesh, 0); });
    ASSERT_EQ(Scene::GetCurrent()->GetObjectCount(), 1);
    FindFirstObject();
    Scene::GetCurrent()->m_sFileName = File(QStringLiteral("keys.tev"));
    // Three strokes, so that an undo has steps to take.
    for (int i = 0; i < 3; ++i)
        Stroke(QPoint(m_grid.left() + m_grid.width() / 4, m_grid.top() + (i + 1) * m_grid.height() / 4),
               QPoint(m_grid.right() - m_grid.width() / 4, m_grid.top() + (i + 1) * m_grid.height() / 4));

    struct Holder {
        const char *name;
        // The clicks a person makes; what should then hold the focus (null: any); false when
        // the holder is not there.
        std::function<bool(QWidget *&)> reach;
        int ctrlZ, ctrlS, shiftD, tool;     // how many times each key's handler runs
    };
    const Holder holders[] = {
        {"ObjectList",
         [&](QWidget *&holds) {
             GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
             EXPECT_NE(list, nullptr);
             if (!list)
                 return false;
             ClickTabOf(list);
             QTreeWidget *tree = list->GetTree();
             for (QTreeWidgetItemIterator row(tree); *row; ++row)
                 if (static_cast<GUI::OutlinerItem *>(*row)->GetType() == QLatin1String("Geometry")) {
                     // On its name, in the first column.
                     const QRect r = tree->visualItemRect(*row);
                     const int x = std::min(r.left() + tree->columnWidth(0) / 2, tree->viewport()->width() / 2);
                     Click(tree->viewport(), QPoint(x, r.center().y()));
                 }
             holds = tree;
             return true;
         },
         1, 1, 1, 1},
        {"LayersList",
         [&](QWidget *&holds) {
             GUI::LayerList *layers = GUI::LayerList::First();
             EXPECT_NE(layers, nullptr);
             if (!layers)
                 return false;
             ClickTabOf(layers);
             GUI::QTvLayerList *tree = layers->GetTree();
             EXPECT_GT(tree->topLevelItemCount(), 0);
             if (tree->topLevelItemCount() > 0)
                 Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
             return true;
         },
         1, 1, 1, 1},
        // A field keeps what it edits with: letters and digits type, Ctrl+Z undoes the typing.
        {"PanelField",
         [&](QWidget *&holds) {
             auto *page = m_window->findChild<GUI::PropertiesDialog *>();
             EXPECT_NE(page, nullptr);
             if (!page)
                 return false;
             ClickTabOf(page);
             for (GUI::TextSlider *slider : page->findChildren<GUI::TextSlider *>())
                 if (slider->GetEdit()->isVisible()) {
                     Click(slider->GetEdit());
                     holds = slider->GetEdit();
                     return true;
                 }
             ADD_FAILURE() << "no field on the Properties page";
             return false;
         },
         0, 1, 0, 0},
        {"Tray",
         [&](QWidget *&holds) {
             GUI::MTray *tray = GUI::FindTray(QStringLiteral("My Tools"));
             EXPECT_NE(tray, nullptr);
             if (!tray)
                 return false;
             ClickTabOf(tray);
             Click(tray->GetGrid()->Buttons()[3]);
             return true;
         },
         1, 1, 1, 1},
    };
    for (const Holder &holder : holders) {
        SCOPED_TRACE(holder.name);
        QWidget *holds = nullptr;
        ASSERT_TRUE(holder.reach(holds));
        if (holds)
            ASSERT_EQ(QApplication::focusWidget(), holds)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The pointer goes back over the view, as a person's does before a key.
        MoveTo(m_grid.center());
        const int expected[] = {holder.ctrlZ, holder.ctrlS, holder.shiftD, holder.tool};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Press(kKeys[k]), expected[k]) << kKeys[k].name;
    }
}

}  // namespace

}  // namespace apptest
