// Picking a tool or a falloff by a key, as a person does: a hotkey bound in Windows > Hotkeys,
// the falloff slots Ctrl+1 to Ctrl+9 and "Last falloff". The status line says once what was
// picked, or that it was picked already, naming the falloff as the tray counts it.
#include "WindowFixture.h"

#include "gui/dialogs/HotkeyEditor.h"
#include "interaction/Interface.h"
#include "scene/Brush.h"

#include <QLineEdit>
#include <QTest>

namespace apptest {
namespace {

class PickingWordsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasGL())
            Build();
    }
    // The key pressed and released on the main window; what the status line then says.
    std::pair<std::string, int> Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        Tevrin::SetStatusMessage(0, QString());
        QTest::keyClick(m_window.get(), key, modifiers);
        Settle();
        return {m_window->GetStatusMessage().toStdString(), m_window->GetStatusState()};
    }
};

TEST_F(PickingWordsTest, AHotkeyBoundInTheHotkeysWindowSaysWhatItPicked)
{
    REQUIRE_WINDOW_GL();
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Hotkeys")});
    auto *editor = m_window->findChild<GUI::HotkeyEditor *>();
    ASSERT_NE(editor, nullptr);
    QLineEdit *bulge = editor->findChild<QLineEdit *>(QStringLiteral("Bulge brush"));
    ASSERT_NE(bulge, nullptr);
    bulge->setText(QStringLiteral("J"));
    emit bulge->editingFinished();
    editor->close();

    Interface &controller = *m_window->GetInterface();
    controller.ApplyTrayItem(Brush::Find(QStringLiteral("Soft B")), true);
    Settle();
    EXPECT_EQ(Press(Qt::Key_J), std::pair(std::string("Bulge brush selected"), 0));
    ASSERT_NE(controller.m_pCurrentTool, nullptr);
    EXPECT_EQ(controller.m_pCurrentTool->m_sName, QStringLiteral("Bulge"));
    EXPECT_EQ(Press(Qt::Key_J), std::pair(std::string("Bulge is already the current tool."), 0));
}

TEST_F(PickingWordsTest, TheFalloffKeysSayWhichFalloffTheyPicked)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = *m_window->GetInterface();
    Brush *soft = Brush::Find(QStringLiteral("Soft"));
    ASSERT_NE(soft, nullptr);
    controller.ApplyTrayItem(soft, true);
    Settle();
    ASSERT_EQ(soft->m_iFinalSetting, 2) << "the third curve, in slot 3 of the Falloff tray";
    const struct {
        const char *what;
        Qt::Key key;
        const char *said;
        int state;
        int falloff;
    } kCases[] = {
        // The tray has not marked the tool's first falloff yet: the tool says it has it.
        {"Ctrl+3", Qt::Key_3, "Falloff 3 is already picked for Soft.", 0, 2},
        {"Ctrl+2", Qt::Key_2, "Falloff 2 picked for Soft.", 0, 1},
        {"Ctrl+2 again", Qt::Key_2, "Falloff 2 is already picked: slot 2 of the Falloff tray.", 0, 1},
        {"Ctrl+8", Qt::Key_8, "Falloff 8 picked for Soft.", 0, 7},
        {"Ctrl+9", Qt::Key_9, "Slot 9 of the Falloff tray is empty: nothing was picked.", 1, 7},
        {"Ctrl+\\", Qt::Key_Backslash, "Falloff 2 picked for Soft.", 0, 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Press(c.key, Qt::ControlModifier), std::pair(std::string(c.said), c.state));
        EXPECT_EQ(soft->m_iFinalSetting, c.falloff);
    }
}

}  // namespace
}  // namespace apptest
