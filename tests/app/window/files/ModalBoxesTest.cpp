// The boxes the menus open, with the window showing its own boxes as the program does: each
// is asked through the modal interface the tests script, by its title and words, and none
// runs a loop of its own that a person would have to close.
#include "WindowFixture.h"

#include "app/services/WindowShell.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "support/ModalWatch.h"

#include <QMessageBox>

namespace {

// Notes each box as "title: words" (a message box's text; nothing for a dialog of our own);
// questions answer as Escape does, dialogs as FileAnswers does.
class NotedModals : public testsupport::FileAnswers {
public:
    bool Run(QDialog &dialog) override
    {
        const auto *box = qobject_cast<QMessageBox *>(&dialog);
        asked << dialog.windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString());
        return FileAnswers::Run(dialog);
    }
    int AskQuestion(QWidget *, const QString &title, const QString &text, const QStringList &, int,
                    int escape) override
    {
        asked << title + QStringLiteral(": ") + text;
        return escape;
    }
    QStringList asked;
};

class ModalBoxesTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UseModals(m_modals);
    }
    void TearDown() override
    {
        // The window goes with the test's shell answering again, as every other test's does.
        WindowShell::SetModalOverride(&Recorder());
        MainWindowTest::TearDown();
    }

    NotedModals m_modals;
};

TEST_F(ModalBoxesTest, MenuEntriesAskTheirBoxesThroughTheModalInterface)
{
    REQUIRE_WINDOW_GL();
    Build();
    apptest::WriteTorus(File(QStringLiteral("torus.obj")), 6, 4);
    const Object *torus = ImportFirst(File(QStringLiteral("torus.obj")));
    ASSERT_NE(torus, nullptr);
    m_window->GetInterface()->RunCommand("Subdivide faces");
    ASSERT_EQ(torus->LevelCount(), 2);
    // The window's boxes are its own from here, as in the program.
    WindowShell::SetModalOverride(nullptr);
    m_modals.import = m_modals.open = File(QStringLiteral("notes.txt"));

    const QString unsaved = QStringLiteral("Scene was modified. Do you wish to save?");
    const struct {
        QStringList menu;
        QString asked;  // how the one box asked starts
    } cases[] = {
        {{"Help", "About Orvexa Tevrin"}, "About Orvexa Tevrin (rev. "},
        {{"File", "Import"}, "Error: Unknown file format: "},
        // Escape answers Cancel: the modified scene stays, and so does the window.
        {{"File", "Open\tCtrl+O"}, "Load Scene: " + unsaved},
        {{"File", "New Scene\tCtrl+N"}, "New scene: " + unsaved},
        {{"File", "Exit"}, "Exit: " + unsaved},
    };
    for (const auto &c : cases) {
        const QString path = c.menu.join(QLatin1String(" > "));
        m_modals.asked.clear();
        testsupport::ModalWatch watch;
        RunMenu(c.menu);
        EXPECT_TRUE(watch.shown.isEmpty()) << qPrintable(path) << ": ran a loop of its own";
        ASSERT_EQ(m_modals.asked.size(), 1) << qPrintable(path + QLatin1Char('\n') + m_modals.asked.join('\n'));
        EXPECT_TRUE(m_modals.asked[0].startsWith(c.asked)) << qPrintable(m_modals.asked[0]);
    }
    EXPECT_TRUE(m_window->isVisible());
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    EXPECT_EQ(m_window->GetScene()->GetObject(0)->LevelCount(), 2);
}

}  // namespace
