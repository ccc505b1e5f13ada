// Help > Help Tool (Alt+F1) in the real main window: the next click on a menu entry or a
// tray button shows what it does instead of doing it, once.
#include "WindowFixture.h"
#include "app/dialogs/PreferencesDialog.h"
#include "gui/common/HelpTool.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/CurveEditor.h"
#include "gui/editors/TextSlider.h"
#include "gui/layers/LayerList.h"
#include "gui/properties/BrushProperties.h"
#include "gui/menus/QTvMenu.h"
#include "gui/menus/QTvMenuItem.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayItem.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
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

    // An entry without a help page says so at the pointer and on the status line.
    StartTool(true);
    ClickMenuEntry(QStringLiteral("Display"), QStringLiteral("Hide Selected\tH"));
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("\"Hide Selected\" has no help.")});
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("\"Hide Selected\" has no help."));
    EXPECT_FALSE(GUI::HelpTool::IsActive());

    EXPECT_TRUE(ran.isEmpty()) << qPrintable(ran.join(QLatin1String(", ")));
    // After the tool, a click acts again.
    CloseHelp();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
}

// Inside the Preferences window (Alt+F1 there) the answer shows at the click, over the
// window, not only on the main window's status line behind it.
TEST_F(HelpToolTest, TheToolInADialogAnswersWhereTheClickWas)
{
    REQUIRE_WINDOW_GL();
    Build();
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Preferences")});
    GUI::PreferencesDialog *preferences = GUI::PreferencesDialog::First();
    ASSERT_TRUE(preferences);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences));
    // A control of the window with no help of its own or around it.
    QWidget *bare = nullptr;
    for (QCheckBox *box : preferences->findChildren<QCheckBox *>())
        if (box->isVisible() && GUI::HelpTool::HelpOf(*box).isEmpty()) {
            bare = box;
            break;
        }
    ASSERT_TRUE(bare);
    for (bool help : {false, true}) {
        SCOPED_TRACE(help ? "with help" : "without help");
        if (help)
            bare->setToolTip(QStringLiteral("What the box does."));
        CloseHelp();
        QTest::keyClick(preferences, Qt::Key_F1, Qt::AltModifier);
        ASSERT_TRUE(GUI::HelpTool::IsActive());
        m_shown.clear();
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(GUI::HelpTool::Instance(), &GUI::HelpTool::helpShown,
                                        [this](const QString &text) { m_shown << text; });
        const bool before = static_cast<QCheckBox *>(bare)->isChecked();
        const QPoint at = bare->rect().center();
        QTest::mouseClick(bare, Qt::LeftButton, {}, at);
        const QString answer = help ? QStringLiteral("What the box does.")
                                    : QStringLiteral("This part of the window has no help.");
        EXPECT_EQ(m_shown, QStringList{answer});
        EXPECT_EQ(static_cast<QCheckBox *>(bare)->isChecked(), before) << "the click asked, it did not act";
        // The note stands at the click.
        QWidget *note = QApplication::activePopupWidget();
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->geometry().adjusted(-40, -40, 40, 40).contains(bare->mapToGlobal(at)))
            << note->geometry().x() << "," << note->geometry().y() << " against " << bare->mapToGlobal(at).x() << ","
            << bare->mapToGlobal(at).y();
        CloseHelp();
    }
    bare->setToolTip(QString());
}

// Every control of the brush page and every tool of the tool trays says in a sentence what it
// does, beyond its own name.
TEST_F(HelpToolTest, EveryBrushControlAndTrayToolHasASentenceOfHelp)
{
    REQUIRE_WINDOW_GL();
    Build();
    auto *page = PropertiesPage<GUI::BrushProperties>("Brush");
    ASSERT_TRUE(page);
    ASSERT_TRUE(GUI::HelpTool::HelpOf(*page).isEmpty()) << "the page itself answers for none of its controls";
    const auto sentence = [](const QString &help, const QString &name) {
        const QString plain = QString(help).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
        return plain.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 5 && plain != name;
    };
    int controls = 0;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
                             qobject_cast<GUI::TextSlider *>(widget) || qobject_cast<QLineEdit *>(widget) ||
                             qobject_cast<GUI::CurveEditor *>(widget);
        if (!control || qobject_cast<GUI::TextSlider *>(widget->parentWidget()))
            continue;
        ++controls;
        EXPECT_TRUE(sentence(GUI::HelpTool::HelpOf(*widget), widget->objectName()))
            << qPrintable(widget->objectName()) << ": " << qPrintable(GUI::HelpTool::HelpOf(*widget));
    }
    EXPECT_GT(controls, 0);

    QStringList tools;
    for (const char *name :
         {"My Tools", "Sculpting Tools", "Selection Tools", "Value Paint Tools", "Texture Paint Tools"}) {
        GUI::MTray *tray = GUI::FindTray(QLatin1String(name));
        if (!tray)
            continue;
        for (GUI::QTrayItem *button : tray->GetGrid()->Buttons()) {
            if (button->GetItem()->GetType() != QLatin1String("Tool"))
                continue;
            tools << button->GetItem()->GetName();
            EXPECT_TRUE(sentence(button->toolTip(), button->GetItem()->GetName()))
                << name << " " << qPrintable(button->GetItem()->GetName()) << ": " << qPrintable(button->toolTip());
            EXPECT_EQ(GUI::HelpTool::HelpOf(*button), button->toolTip());
        }
    }
    for (const auto &tool : Brush::Tools())
        if (!tool->m_bHidden)
            EXPECT_TRUE(tools.contains(tool->m_sName)) << qPrintable(tool->m_sName) << " is in no tool tray";
    // The Layers window's menu button, too.
    QWidget *layers = m_window->findChild<GUI::LayerList *>();
    ASSERT_TRUE(layers);
    QWidget *menu = layers->findChild<QToolButton *>(QStringLiteral("Menu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(sentence(GUI::HelpTool::HelpOf(*menu), QString())) << qPrintable(GUI::HelpTool::HelpOf(*menu));
}

}  // namespace
}  // namespace apptest
