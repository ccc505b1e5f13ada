// The trays of the real main window over a person's restarts: pictures added to the stamp
// and stencil trays, and a tray saved under a name of its own. Each restart is a second
// window on the same settings folder, as the program's next start is.
#include "WindowFixture.h"
#include "gui/TrayFixtures.h"
#include "gui/panels/Frame.h"
#include "gui/panels/TabPanel.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayFile.h"
#include "gui/trays/TrayItem.h"
#include "foundation/Globals.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

namespace apptest {
namespace {

class TrayRoadsTest : public MainWindowTest {
protected:
    // Exit and start again on the same settings.
    void Restart()
    {
        ConsoleLines([this] { m_window->Quit(); });
        m_window.reset();
        Build();
    }
    static QStringList Names(const GUI::MTray &tray)
    {
        QStringList names;
        for (const GUI::TrayItem *item : tray.GetItems())
            names << item->GetName();
        return names;
    }
    QByteArray TrayFile(const QString &tray) const
    {
        QFile file(GUI::TrayFilePath(General::TraysFolder(), tray));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A picture the program reads, and the same bytes cut in half.
    QString Picture(const char *name) const
    {
        const QString path = File(QLatin1String(name));
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString Cut(const QString &from, const char *name) const
    {
        QFile whole(from);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString path = File(QLatin1String(name));
        QFile cut(path);
        EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
        return path;
    }
    QMenu *TraysMenu()
    {
        for (QAction *top : m_window->menuBar()->actions())
            if (top->text() == QLatin1String("Windows"))
                for (QAction *entry : top->menu()->actions())
                    if (entry->text() == QLatin1String("Trays"))
                        return entry->menu();
        return nullptr;
    }
    // The Trays menu as it opens: its entries' texts.
    QStringList OpenTraysMenu()
    {
        QMenu *menu = TraysMenu();
        if (!menu)
            return {};
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }
    int TraysNamed(const QString &name) const
    {
        int count = 0;
        for (GUI::MTray *tray : GUI::AllTrays())
            count += tray->objectName() == name;
        return count;
    }
};

// A cut picture chosen in the Stamp or Stencil tray's "&Add" is refused with a box that names
// the file and the reason, and nothing is added: the tray and its file stay as they were.
// A good picture chosen with it is added.
TEST_F(TrayRoadsTest, APictureThatCannotBeReadIsRefusedWithABoxAndNothingIsAdded)
{
    REQUIRE_WINDOW_GL();
    const QString png = Picture("good.png");
    const QString tiff = File("good.tif");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/tiff/rgb8.tif"), tiff));
    const struct {
        const char *kind;
        QString file;
    } cases[] = {{"Stamp", Cut(png, "cut.png")},
                 {"Stamp", Cut(tiff, "cut.tif")},
                 {"Stencil", Cut(tiff, "cut stencil.tif")},
                 {"Stamp", File("missing.png")}};
    Build();
    Restart();  // the trays' files as a start leaves them
    for (const auto &c : cases) {
        const QString kind = QLatin1String(c.kind);
        SCOPED_TRACE(c.file.toStdString());
        GUI::MTray *tray = GUI::FindTray(kind);
        ASSERT_TRUE(tray);
        const QStringList before = Names(*tray);
        guitest::ScriptedModals modals;
        modals.files = {c.file};
        Recorder().Clear();
        tray->slotAdd(kind);
        EXPECT_EQ(Names(*tray), before);
        ASSERT_EQ(Recorder().messages.size(), 1);
        const QString box = Recorder().messages[0];
        EXPECT_TRUE(box.startsWith(QStringLiteral("The picture %1 cannot be read: ").arg(c.file))) << qPrintable(box);
        EXPECT_TRUE(box.endsWith(QStringLiteral(" It is not added to the tray \"%1\".").arg(kind))) << qPrintable(box);
    }
    const QByteArray stamps = TrayFile(QStringLiteral("Stamp")), stencils = TrayFile(QStringLiteral("Stencil"));
    Restart();
    EXPECT_EQ(TrayFile(QStringLiteral("Stamp")), stamps);
    EXPECT_EQ(TrayFile(QStringLiteral("Stencil")), stencils);

    // A good picture beside a cut one: the good one is added, the cut one said.
    GUI::MTray *stamp = GUI::FindTray(QStringLiteral("Stamp"));
    guitest::ScriptedModals modals;
    modals.files = {cases[0].file, tiff};
    Recorder().Clear();
    stamp->slotAdd(QStringLiteral("Stamp"));
    EXPECT_EQ(Names(*stamp).last(), tiff);
    EXPECT_FALSE(Names(*stamp).contains(cases[0].file));
    EXPECT_EQ(Recorder().messages.size(), 1);
}

// A picture kept in a tray that cannot be read at a start (moved away, on a drive not
// mounted yet, or damaged) is left out of that start with one question naming it. Kept, it
// stays in the tray file at its place and is back in the tray at the start that reads it
// again; removed, the file no longer lists it and no later start asks.
TEST_F(TrayRoadsTest, APictureAwayForOneStartIsKeptUnlessThePersonRemovesIt)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *away;  // how the picture is not there at the middle start
        int answer;        // 0 Keep, 1 Remove
    } cases[] = {{"moved away", 0}, {"cut in half", 0}, {"moved away", 1}};
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.away << ", answer " << c.answer);
        // This case's pictures, apart from the earlier cases' in the tray.
        const QByteArray tag = "case" + QByteArray::number(++number) + "-";
        const QString before = Picture((tag + "before.png").constData());
        const QString picture = Picture((tag + "ring.png").constData());
        const QString after = Picture((tag + "after.png").constData());
        const QString aside = File(QString::fromLatin1(tag + "aside.png"));
        const auto ours = [&](const GUI::MTray &tray) { return Names(tray).filter(QString::fromLatin1(tag)); };
        const bool cut = QByteArray(c.away) == "cut in half";
        Build();
        GUI::MTray *tray = GUI::FindTray(QStringLiteral("Stamp"));
        for (const QString &path : {before, picture, after}) {
            guitest::ScriptedModals modals;
            modals.files = {path};
            tray->slotAdd(QStringLiteral("Stamp"));
        }
        const QStringList three = ours(*tray);
        ASSERT_EQ(three, (QStringList{before, picture, after}));

        // The middle start: the picture cannot be read.
        ConsoleLines([this] { m_window->Quit(); });
        m_window.reset();
        ASSERT_TRUE(QFile::rename(picture, aside));
        if (cut)
            ASSERT_TRUE(QFile::rename(Cut(aside, (tag + "cut.png").constData()), picture));
        Recorder().Clear();
        Recorder().answers = {c.answer};
        Build();
        EXPECT_EQ(ours(*GUI::FindTray(QStringLiteral("Stamp"))), (QStringList{before, after}));
        ASSERT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));
        EXPECT_TRUE(Recorder().boxes[0].contains(QStringLiteral("The tray \"Stamp\" leaves out")));
        EXPECT_TRUE(Recorder().boxes[0].contains(QStringLiteral("The picture %1 cannot be read: ").arg(picture)));
        EXPECT_EQ(Recorder().escapeLabels.value(0), QStringLiteral("Keep")) << "a box closed keeps them";
        ConsoleLines([this] { m_window->Quit(); });
        m_window.reset();
        EXPECT_EQ(TrayFile(QStringLiteral("Stamp")).contains(picture.toUtf8()), c.answer == 0);

        // The third start: the picture is back.
        QFile::remove(picture);
        ASSERT_TRUE(QFile::rename(aside, picture));
        Recorder().Clear();
        Build();
        EXPECT_EQ(ours(*GUI::FindTray(QStringLiteral("Stamp"))),
                  c.answer == 0 ? three : (QStringList{before, after}));
        EXPECT_TRUE(Recorder().boxes.isEmpty()) << qPrintable(Recorder().boxes.join(QLatin1Char('\n')));

        ConsoleLines([this] { m_window->Quit(); });
        m_window.reset();
    }
}

// Windows > Trays > Custom, a stamp and a tool added, exit, a new start: the tray is back as
// a tab, listed once in Windows > Trays, and its entry opens it with its items, also after
// its tab was closed; the entry that makes a new tray names a free name.
TEST_F(TrayRoadsTest, ATraySavedByNameComesBackThroughItsMenuEntry)
{
    REQUIRE_WINDOW_GL();
    const QString picture = Picture("dots.png");
    Build();
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Trays"), QStringLiteral("Custom")});
    GUI::MTray *custom = GUI::FindTray(QStringLiteral("Custom"));
    ASSERT_TRUE(custom);
    {
        guitest::ScriptedModals modals;
        modals.files = {picture};
        modals.texts = {QStringLiteral("Soft")};
        custom->slotAdd(QStringLiteral("Stamp"));
        custom->slotAdd(QStringLiteral("Tool"));
    }
    const QStringList items = {picture, QStringLiteral("Soft")};
    ASSERT_EQ(Names(*custom), items);
    Restart();

    GUI::TabPanel *south = m_window->GetFrame(QStringLiteral("South"))->GetPanel();
    const auto current = [south] { return south->tabText(south->currentIndex()); };
    for (const char *step : {"as a tab", "after its tab was closed"}) {
        SCOPED_TRACE(step);
        const QStringList entries = OpenTraysMenu();
        EXPECT_EQ(entries.count(QStringLiteral("Custom")), 1) << qPrintable(entries.join(QLatin1String(", ")));
        EXPECT_EQ(entries.last(), QStringLiteral("Custom 2"));
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Trays"), QStringLiteral("Custom")});
        EXPECT_EQ(TraysNamed(QStringLiteral("Custom")), 1);
        EXPECT_EQ(TraysNamed(QStringLiteral("Custom 2")), 0);
        ASSERT_TRUE(GUI::FindTray(QStringLiteral("Custom")));
        EXPECT_EQ(Names(*GUI::FindTray(QStringLiteral("Custom"))), items);
        if (QLatin1String(step) != QLatin1String("as a tab"))
            break;
        EXPECT_EQ(current(), QStringLiteral("Custom"));
        south->CloseTab();
        ASSERT_EQ(GUI::FindTray(QStringLiteral("Custom")), nullptr);
    }
    // The new tray's entry makes one under the name it shows, empty.
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Trays"), QStringLiteral("Custom 2")});
    ASSERT_TRUE(GUI::FindTray(QStringLiteral("Custom 2")));
    EXPECT_TRUE(GUI::FindTray(QStringLiteral("Custom 2"))->GetItems().empty());
    EXPECT_EQ(OpenTraysMenu().last(), QStringLiteral("Custom 3"));
}

}  // namespace
}  // namespace apptest
