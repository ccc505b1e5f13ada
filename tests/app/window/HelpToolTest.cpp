// Help > Help Tool (Alt+F1) in the real main window: the next click on a menu entry or a
// tray button shows what it does instead of doing it, once.
#include "WindowFixture.h"
#include "gui/common/HelpTool.h"
#include "gui/menus/QTvMenu.h"
#include "gui/menus/QTvMenuItem.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace apptest {
namespace {

QAction *Named(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions)
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

// The widget a click on the entry lands on: the row of the program's own menus, else the menu.
QWidget *EntryWidget(QMenu &menu, const QString &text, QAction *&action, QPoint &at)
{
    if (auto *rows = qobject_cast<QTvMenu *>(&menu)) {
        for (QTvMenuItem *row : rows->Rows())
            if (row->Action()->text() == text) {
                action = row->Action();
                at = row->rect().center();
                return row;
            }
        return nullptr;
    }
    action = Named(menu.actions(), text);
    at = action ? menu.actionGeometry(action).center() : QPoint();
    return action ? &menu : nullptr;
}

class HelpToolTest : public MainWindowTest {
protected:
    // Enters the tool as the person does: Alt+F1, or the Help menu's entry.
    void StartTool(bool key)
    {
        CloseHelp();
        if (key)
            QTest::keyClick(m_window.get(), Qt::Key_F1, Qt::AltModifier);
        else
            RunMenu({QStringLiteral("Help"), QStringLiteral("Help Tool\tAlt+F1")});
        ASSERT_TRUE(GUI::HelpTool::IsActive());
        m_shown.clear();
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(GUI::HelpTool::Instance(), &GUI::HelpTool::helpShown,
                                        [this](const QString &text) { m_shown << text; });
    }
    // Opens a menu of the menu bar with a click and clicks one of its entries.
    void ClickMenuEntry(const QString &menu, const QString &entry)
    {
        QMenuBar *bar = m_window->menuBar();
        QAction *top = Named(bar->actions(), menu);
        ASSERT_TRUE(top && top->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu *popup = top->menu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup)) << "the click opens the menu";
        QAction *action = nullptr;
        QPoint at;
        QWidget *target = EntryWidget(*popup, entry, action, at);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
    }
    // The help shown takes the next click or key to close: closed here as that would.
    static void CloseHelp()
    {
        while (QWidget *shown = QApplication::activePopupWidget())
            if (!shown->close())
                break;
    }
    void TearDown() override
    {
        QObject::disconnect(m_connection);
        MainWindowTest::TearDown();
    }

    QStringList m_shown;
    QMetaObject::Connection m_connection;
};

TEST_F(HelpToolTest, AClickShowsWhatTheEntryOrButtonDoesInsteadOfDoingIt)
{
    REQUIRE_WINDOW_GL();
    Build();
    QStringList ran;
    for (const char *handler : {"Move Levels Data", "Hide selected"})
        Interface::Get()->m_cEventHandler.SetBody(handler, [handler, &ran](int) -> Function * {
            ran << QLatin1String(handler);
            return nullptr;
        });
    QAction *move = nullptr;
    QPoint at;
    ASSERT_TRUE(EntryWidget(*Named(m_window->menuBar()->actions(), QStringLiteral("Mesh"))->menu(),
                            QStringLiteral("Move Levels Data"), move, at));
    ASSERT_FALSE(move->whatsThis().isEmpty()) << "the entry has a help page";

    // A menu entry with a help page shows it, through either road into the tool.
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "Alt+F1" : "Help > Help Tool");
        StartTool(key);
        ClickMenuEntry(QStringLiteral("Mesh"), QStringLiteral("Move Levels Data"));
        EXPECT_EQ(m_shown, QStringList{move->whatsThis()});
        EXPECT_FALSE(GUI::HelpTool::IsActive()) << "one click, then the tool ends";
    }

    // A tray button shows its tool tip, and its tool is not picked.
    GUI::MTray *tools = GUI::FindTray(QStringLiteral("My Tools"));
    ASSERT_TRUE(tools);
    GUI::QTrayItem *button = tools->GetGrid()->ButtonAt(2);
    ASSERT_TRUE(button && !button->toolTip().isEmpty());
    const Brush *before = Interface::Get()->m_pCurrentTool;
    StartTool(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_shown, QStringList{button->toolTip()});
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(Interface::Get()->m_pCurrentTool, before);
    EXPECT_FALSE(GUI::HelpTool::IsActive());

    // An entry without a help page says so on the status line.
    StartTool(true);
    ClickMenuEntry(QStringLiteral("Display"), QStringLiteral("Hide Selected\tH"));
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("\"Hide Selected\" has no help."));
    EXPECT_FALSE(GUI::HelpTool::IsActive());

    EXPECT_TRUE(ran.isEmpty()) << qPrintable(ran.join(QLatin1String(", ")));
    // After the tool, a click acts again.
    CloseHelp();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
}

}  // namespace
}  // namespace apptest
