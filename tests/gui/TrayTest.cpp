/*
 * Drives real MTray widgets with clicks, drags, renames and resizes, and follows their items into
 * the tray files. A tray reads the file of its name when it is opened and writes it when it is
 * destroyed, so several tests keep the tray in an inner block and look at the file after it.
 * Dialogs, drags, the scene camera and image folders are replaced through Install calls on shared
 * hooks, which a test sets before the tray needs them. The fixture gives each test its own trays
 * folder and items that count how often they are applied.
 */
#include "GuiApplication.h"
#include "TrayFixtures.h"
#include "gui/common/Trays.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayButton.h"
#include "gui/trays/TrayFile.h"
#include "gui/trays/TrayItem.h"
#include "gui/trays/TrayItemList.h"
#include "interaction/TrayTargets.h"
#include "scene/Brush.h"
#include "scene/SceneServices.h"
#include "scene/camera/Camera.h"
#include "support/RecordingShell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

#include <set>

#include <unistd.h>

namespace {

using guitest::ScriptedDrag;
using guitest::ScriptedModals;

// An item that counts how often it was applied.
class CountingItem : public GUI::TrayItem {
public:
    // The name doubles as the label. The counter is held by reference because the tray owns the
    // item and may delete it before the test reads the count, so the counter must outlive the
    // item.
    CountingItem(const QString &name, int &count) : GUI::TrayItem(name, QString(), name), m_rCount(count)
    {
        // Set by hand since this class is not made by the factory; the tray file and the lookup by
        // kind and name both go by the type.
        SetType(QStringLiteral("Tool"));
    }
    void Activate() override { ++m_rCount; }

private:
    int &m_rCount;
};

// The view camera the bookmarks capture and restore.
class CameraScene : public SceneServices::Quiet {
public:
    // Takes the one shared slot. The destructor empties the slot instead of bringing back an
    // earlier scene, so two of these must not overlap.
    CameraScene() { Install(this); }
    ~CameraScene() override { Install(nullptr); }
    // The query is const but callers move the camera it returns. Casting const away is sound as
    // long as the scene object itself is not declared const.
    Camera *GetViewCamera() const override { return const_cast<Camera *>(&camera); }
    Camera camera;
};

// A new fixture is built for each test, so the folder and the counter start fresh. The tool and
// falloff lists are global and do not, which is why tests that add to them take the entry off
// again.
class TrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because no widget can be made without a QApplication.
        guitest::Application();
        GUI::InitTrayItemTypes();
        CreateDefaultFalloffs();
    }

    // A shown tray wide enough for one row of `names`.
    std::unique_ptr<GUI::MTray> Tray(const QString &name, const QStringList &names = {})
    {
        auto tray = std::make_unique<GUI::MTray>(nullptr, name);
        for (const QString &item : names)
            tray->AddItem(std::make_unique<CountingItem>(item, m_iApplied));
        // Size, show and one pass of the event loop come before a test asks for button positions;
        // until then the layout has not settled.
        tray->resize(600, 120);
        tray->show();
        QApplication::processEvents();
        return tray;
    }

    static QStringList Names(const GUI::MTray &tray)
    {
        QStringList names;
        for (const GUI::TrayItem *item : tray.GetItems())
            names << item->GetName();
        return names;
    }

    // Grid positions follow the order of GetItems(), which is what lets the tests use one index
    // for both.
    static GUI::QTrayItem *Button(const GUI::MTray &tray, int index) { return tray.GetGrid()->ButtonAt(index); }

    // Drags button `index` of `from` to `at` in the grid of `to` (a cancelled drag with drop off).
    static void Drag(ScriptedDrag &drag, GUI::MTray &from, int index, GUI::MTray &to, QPoint at)
    {
        // Target and point have to be set before the press. The middle button starts the drag, and
        // the scripted runner sends its enter, move and drop events from inside that press, so the
        // drag is over when mousePress returns.
        drag.target = to.GetGrid();
        drag.at = at;
        QTest::mousePress(Button(from, index), Qt::MiddleButton, {}, QPoint(5, 5));
    }

    // Outlives the trays that are local to a test body, so the files they write when destroyed
    // still go to this folder.
    guitest::TrayFolder m_folder;
    // Shared by all items the helper makes, so it counts across buttons and trays, not for each
    // item.
    int m_iApplied = 0;
};

TEST_F(TrayTest, TheFactoryMakesEachKindAndRefusesOthers)
{
    auto stamp = GUI::CreateTrayItem(QStringLiteral("Stamp"), QStringLiteral("/s/a.png"), QStringLiteral("/s/a.png"),
                                     QStringLiteral("a"));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->GetType(), QStringLiteral("Stamp"));
    // The label "a" passed in is dropped: a stamp shows no label.
    EXPECT_TRUE(stamp->GetLabel().isEmpty());
    EXPECT_TRUE(stamp->GetExtra().isEmpty());
    auto bookmark = GUI::CreateTrayItem(QStringLiteral("Camera Bookmark"), QStringLiteral("Front"),
                                        QStringLiteral("x.png"), QString());
    // The icon passed in is ignored in favour of the one all bookmarks made here should share.
    EXPECT_EQ(bookmark->GetIcon(), QStringLiteral("Icons/object_camera.png"));
    const int curves = int(Brush::Falloffs().size());
    auto last = GUI::CreateTrayItem(QStringLiteral("Falloff"), QString(), QString(), QString());
    // An empty name stands for the last curve: with 10 curves the index would be 9 and the name
    // "9". The cast relies on the factory having made a FalloffItem for this kind.
    EXPECT_EQ(static_cast<GUI::FalloffItem &>(*last).GetIndex(), curves - 1);
    EXPECT_EQ(last->GetName(), QString::number(curves - 1));
    EXPECT_TRUE(last->GetLabel().isEmpty());
    auto third = GUI::CreateTrayItem(QStringLiteral("Falloff"), QStringLiteral("3"), QString(), QString());
    EXPECT_EQ(static_cast<GUI::FalloffItem &>(*third).GetIndex(), 3);
    // A number given without a label is used as the label too, unlike the unnamed item above,
    // which stays unlabelled.
    EXPECT_EQ(third->GetLabel(), QStringLiteral("3"));

    // The two refusals below assert on purpose, and the recorder has to be told before they
    // happen.
    Recorder().ExpectAssertionFailures();
    EXPECT_FALSE(GUI::CreateTrayItem(QStringLiteral("Brush"), QStringLiteral("x"), QString(), QString()));
    // Kinds are matched exactly. A type ending in a line feed is what the plain file form yields
    // for a line without separators.
    EXPECT_FALSE(GUI::CreateTrayItem(QStringLiteral("Stamp\n"), QStringLiteral("x"), QString(), QString()));
    EXPECT_EQ(Recorder().AssertionFailures(), 2);
}

TEST_F(TrayTest, AToolItemOfAnUnknownNameAddsOneUserTool)
{
    const size_t tools = Brush::Tools().size();
    // Making the item is enough to add the tool; the second item finds it by name and adds no
    // other.
    GUI::BrushItem first(QStringLiteral("My Own Tool"), QString(), QString(), QString());
    GUI::BrushItem second(QStringLiteral("My Own Tool"), QString(), QString(), QString());
    ASSERT_EQ(Brush::Tools().size(), tools + 1);
    EXPECT_TRUE(Brush::Tools().back()->m_bHidden);
    // The tool list lives on after this test, so the added entry is taken off to leave its length
    // as it was.
    Brush::Tools().pop_back();
}

TEST_F(TrayTest, DuplicateNamesAreRefusedWithAMessageButEmptyNamesNever)
{
    auto tray = Tray(QStringLiteral("t"), {QStringLiteral("Soft")});
    EXPECT_FALSE(tray->AddItem(std::make_unique<CountingItem>(QStringLiteral("Soft"), m_iApplied)));
    EXPECT_EQ(tray->GetItems().size(), 1u);
    EXPECT_TRUE(Recorder().statusMessages.contains(QStringLiteral("The tray already has an item with this name")));
    // Two items with the same empty name are both taken, which brings the count from 1 to 3.
    EXPECT_TRUE(tray->AddItem(std::make_unique<CountingItem>(QString(), m_iApplied)));
    EXPECT_TRUE(tray->AddItem(std::make_unique<CountingItem>(QString(), m_iApplied)));
    EXPECT_EQ(tray->GetItems().size(), 3u);
}

TEST_F(TrayTest, ClicksKeepOneCheckedButtonAndReapplyTheCheckedOne)
{
    auto tray = Tray(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Nothing is checked yet, so there is nothing for either action to work on.
    EXPECT_FALSE(tray->GetDeleteAction()->isEnabled());
    EXPECT_FALSE(tray->GetRenameAction()->isEnabled());
    QTest::mouseClick(Button(*tray, 0), Qt::LeftButton);
    QTest::mouseClick(Button(*tray, 2), Qt::LeftButton);
    EXPECT_EQ(m_iApplied, 2);
    EXPECT_FALSE(Button(*tray, 0)->isChecked());
    EXPECT_TRUE(Button(*tray, 2)->isChecked());
    EXPECT_EQ(tray->GetCurrentButton(), Button(*tray, 2));
    // A click on the checked button does not uncheck it but applies the item again, taking the
    // count from 2 to 3.
    QTest::mouseClick(Button(*tray, 2), Qt::LeftButton);
    EXPECT_TRUE(Button(*tray, 2)->isChecked());
    EXPECT_EQ(m_iApplied, 3);
    EXPECT_TRUE(tray->GetDeleteAction()->isEnabled());
    EXPECT_TRUE(tray->GetRenameAction()->isEnabled());
}

TEST_F(TrayTest, ASelectionMarkedTemporaryIsRestoredOnce)
{
    auto tray = Tray(QStringLiteral("My Tools"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Positions count from 1 here while Button counts from 0: selecting 1 presses button 0 and
    // selecting 3 presses button 2.
    GUI::SelectTrayItem(QStringLiteral("My Tools"), 1);
    GUI::SelectTrayItem(QStringLiteral("My Tools"), 3);
    EXPECT_TRUE(Button(*tray, 2)->isDown());
    EXPECT_FALSE(Button(*tray, 0)->isDown());
    GUI::RestoreTraySelection(QStringLiteral("My Tools"));
    EXPECT_TRUE(Button(*tray, 2)->isDown()) << "no mark, no return";
    // The mark makes the current selection (3) temporary, so the restore goes back to the one
    // before it (1, button 0).
    GUI::MarkTraySelectionTemporary(QStringLiteral("My Tools"));
    GUI::RestoreTraySelection(QStringLiteral("My Tools"));
    EXPECT_TRUE(Button(*tray, 0)->isDown());
    EXPECT_TRUE(Button(*tray, 0)->isChecked());
    EXPECT_FALSE(Button(*tray, 2)->isChecked());
    // The restore above used up the mark, so this selection of button 1 stays when a restore is
    // asked for again.
    GUI::SelectTrayItem(QStringLiteral("My Tools"), 2);
    GUI::RestoreTraySelection(QStringLiteral("My Tools"));
    EXPECT_TRUE(Button(*tray, 1)->isDown()) << "a second restore without a new mark does nothing";
}

TEST_F(TrayTest, CheckingByNameMarksTheItemInEveryTray)
{
    // Names are unique only within one tray, so a lookup by name can match a button in several.
    auto one = Tray(QStringLiteral("one"), {QStringLiteral("a"), QStringLiteral("b")});
    auto two = Tray(QStringLiteral("two"), {QStringLiteral("b")});
    GUI::CheckTrayItemByName(QStringLiteral("Tool"), QStringLiteral("b"));
    EXPECT_TRUE(Button(*one, 1)->isChecked());
    EXPECT_TRUE(Button(*two, 0)->isChecked());
    EXPECT_FALSE(Button(*one, 0)->isDown());
}

TEST_F(TrayTest, RenameChecksTheNameAndKeepsTheNewLabel)
{
    ScriptedModals modals;
    {
        auto tray = Tray(QStringLiteral("Renamed"), {QStringLiteral("a"), QStringLiteral("b")});
        QTest::mouseClick(Button(*tray, 0), Qt::LeftButton);
        // b belongs to the other item, so the rename is refused with the same message as adding a
        // duplicate.
        modals.texts = {QStringLiteral("b")};
        tray->slotRename();
        EXPECT_EQ(Names(*tray), QStringList({"a", "b"}));
        EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("The tray already has an item with this name"));
        // Each answer leaves the queue when it is used, so the rename after this one finds none
        // and counts as cancelled.
        modals.texts = {QStringLiteral("z")};
        tray->slotRename();
        EXPECT_EQ(Button(*tray, 0)->text(), QStringLiteral("z"));
        EXPECT_EQ(Button(*tray, 0)->objectName(), QStringLiteral("z"));
        tray->slotRename();  // cancelled
        EXPECT_EQ(Names(*tray), QStringList({"z", "b"}));
    }
    // Read only now, because the file is written when the tray in the block above is destroyed.
    const std::vector<GUI::TrayLine> lines =
        GUI::ReadTrayFile(GUI::TrayFilePath(m_folder.Path(), QStringLiteral("Renamed")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, QStringLiteral("z"));
    // The rename changes the label along with the name, and both reach the file.
    EXPECT_EQ(lines[0].label, QStringLiteral("z"));
}

TEST_F(TrayTest, DeleteTakesTheCheckedItem)
{
    auto tray = Tray(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")});
    // With no checked button the delete has no item to take and leaves both.
    tray->slotDelete();
    EXPECT_EQ(tray->GetItems().size(), 2u);
    QTest::mouseClick(Button(*tray, 1), Qt::LeftButton);
    tray->slotDelete();
    EXPECT_EQ(Names(*tray), QStringList({"a"}));
    // The deleted button must not stay the current one, or the next rename or delete would work on
    // a button that is gone.
    EXPECT_FALSE(tray->GetCurrentButton());
    EXPECT_FALSE(tray->GetDeleteAction()->isEnabled());
}

TEST_F(TrayTest, AddingImagesKeepsTheFolderOfTheChosenFile)
{
    // Answers with a folder made from the kind and notes what is stored as "kind:folder", so one
    // string shows both arguments.
    struct Folders : GUI::TrayServices::Quiet {
        QString GetImageFolder(const QString &kind) const override { return kind + QStringLiteral("-folder"); }
        void SetImageFolder(const QString &kind, const QString &folder) override { set << kind + ":" + folder; }
        QStringList set;
    } folders;
    GUI::TrayServices::Install(&folders);
    ScriptedModals modals;
    TempDir stamps;
    const QString ring = stamps.File("ring.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(ring));
    modals.files = {ring};
    auto tray = Tray(QStringLiteral("Stamp"));
    tray->slotAdd(QStringLiteral("Stamp"));
    // Taken out before the checks below, so that an ASSERT leaving the test there cannot leave the
    // hook pointing at this local object.
    GUI::TrayServices::Install(nullptr);
    // The dialog opens in the folder remembered for the kind, and afterwards the folder of the
    // chosen file is remembered in its place.
    EXPECT_EQ(modals.folders, QStringList({"Stamp-folder"}));
    EXPECT_EQ(folders.set, QStringList({"Stamp:" + stamps.Path()}));
    ASSERT_EQ(tray->GetItems().size(), 1u);
    // An added stamp is named by the full path of its image, not by the bare file name.
    EXPECT_EQ(tray->GetItems()[0]->GetName(), ring);
    // Without a controller the click reaches no stamp, and nothing breaks.
    QTest::mouseClick(Button(*tray, 0), Qt::LeftButton);
    EXPECT_TRUE(TrayTargets::CurrentStamp().isEmpty());
}

TEST_F(TrayTest, TheAddMenuMakesEachKind)
{
    ScriptedModals modals;
    auto tray = Tray(QStringLiteral("t"));
    const size_t curves = Brush::Falloffs().size();
    // Adding a falloff asks for no text: it appends a curve and names the item by the new index,
    // which equals the old number of curves.
    tray->slotAdd(QStringLiteral("Falloff"));
    ASSERT_EQ(Brush::Falloffs().size(), curves + 1);
    modals.texts = {QStringLiteral("Soft")};
    tray->slotAdd(QStringLiteral("Tool"));
    // The only scripted text went to the tool, so this dialog is cancelled and no item is added;
    // its title is still recorded.
    tray->slotAdd(QStringLiteral("Camera Bookmark"));  // cancelled
    EXPECT_EQ(modals.titles.last(), QStringLiteral("Camera Bookmark Name"));
    ASSERT_EQ(Names(*tray), QStringList({QString::number(curves), "Soft"}));
    EXPECT_TRUE(tray->GetItems()[0]->GetLabel().isEmpty());
    EXPECT_EQ(tray->GetItems()[1]->GetLabel(), QStringLiteral("Soft"));
    // The tray goes first, as its falloff item refers to the curve removed on the next line.
    // Removing it restores the global list.
    tray.reset();
    Brush::Falloffs().pop_back();
}

TEST_F(TrayTest, FilesComeBackInOrderAndSkipBookmarks)
{
    // Installed before any bookmark is made, since bookmarks work on the view camera.
    CameraScene scene;
    {
        auto tray = Tray(QStringLiteral("Mixed"));
        tray->AddItem(GUI::CreateTrayItem(QStringLiteral("Stamp"), QStringLiteral("OFF"), GUI::OffIcon(), QString()));
        tray->AddItem(GUI::CreateTrayItem(QStringLiteral("Camera Bookmark"), QStringLiteral("Front"), QString(),
                                          QString()));
        tray->AddItem(GUI::CreateTrayItem(QStringLiteral("Falloff"), QStringLiteral("2"), QString(),
                                          QStringLiteral("a;b\nc")));
        auto only = Tray(QStringLiteral("Views"));
        only->AddItem(std::make_unique<GUI::BookmarkItem>(QStringLiteral("Top"), QString()));
    }
    const std::vector<GUI::TrayLine> lines =
        GUI::ReadTrayFile(GUI::TrayFilePath(m_folder.Path(), QStringLiteral("Mixed")));
    // Three items were added, but the bookmark is left out of the file, so the falloff moves up to
    // the second line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].icon, QStringLiteral("Icons/Off.png"));
    EXPECT_EQ(lines[1].label, QStringLiteral("a;b\nc"));
    // A tray with nothing to store still writes a file, holding just the marker line.
    EXPECT_EQ(TempDir::Read(GUI::TrayFilePath(m_folder.Path(), QStringLiteral("Views"))),
              QByteArray(GUI::TrayFileMarker()) + '\n');
    // Opening a tray of the same name reads the file back. The bookmark is gone, and the label
    // kept its separator and line feed.
    auto again = Tray(QStringLiteral("Mixed"));
    EXPECT_EQ(Names(*again), QStringList({"OFF", "2"}));
    EXPECT_EQ(again->GetItems()[1]->GetLabel(), QStringLiteral("a;b\nc"));
}

TEST_F(TrayTest, ARefusedTrayFileIsToldAndNotReplacedAtClose)
{
    const QString path = GUI::TrayFilePath(m_folder.Path(), QStringLiteral("Big"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Valid apart from its size: growing it to 2 GiB is what gets it refused, and the one good
    // item must not show up in the tray.
    TempDir::Write(path, QByteArray(GUI::TrayFileMarker()) + "\nTool;Soft;;Soft\n");
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 2LL << 30), 0);
    // Drops earlier messages so that the count of boxes below is this tray's alone.
    Recorder().Clear();
    {
        auto tray = Tray(QStringLiteral("Big"));
        EXPECT_TRUE(tray->GetItems().empty());
        ASSERT_EQ(Recorder().boxes.size(), 1);
        EXPECT_TRUE(Recorder().boxes.front().contains(path));
    }
    // Checked after the block, when the closing tray has had its chance to write.
    EXPECT_EQ(QFileInfo(path).size(), 2LL << 30) << "the empty tray shown did not replace the file";
}

// A tray file as a text editor saves it after a person's change: the last line without its
// line feed, a byte-order mark before the marker line, carriage returns. The tray reads
// every item, sets nothing aside, and no check fails.
TEST_F(TrayTest, ATrayFileSavedByAnEditorIsReadWhole)
{
    // Falloffs with plain index names refer to existing curves, so reading them adds nothing to
    // the global lists, as unknown tool names would.
    const QByteArray body = QByteArray(GUI::TrayFileMarker()) + "\nFalloff;2;;two\nFalloff;5;;five\n";
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // chopped(1) takes off the last line feed; after the replacement the line ending is two bytes,
    // hence chopped(2).
    const Case cases[] = {
        {"no line feed after the last line", body.chopped(1)},
        {"a byte-order mark before the marker", "\xEF\xBB\xBF" + body},
        {"both, with carriage returns", "\xEF\xBB\xBF" + QByteArray(body).replace("\n", "\r\n").chopped(2)},
    };
    const QString path = GUI::TrayFilePath(m_folder.Path(), QStringLiteral("Edited"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::Write(path, c.bytes);
        // Clears away what an earlier case may have left, so a .kept file found below was made by
        // this case.
        QFile::remove(path + QStringLiteral(".kept"));
        Recorder().Clear();
        // The count is compared with its value at this point, so the check does not depend on
        // Clear() resetting it.
        const int assertions = Recorder().AssertionFailures();
        {
            auto tray = Tray(QStringLiteral("Edited"));
            EXPECT_EQ(Names(*tray), QStringList({"2", "5"}));
            // A plain if guards the index without leaving the test, so the remaining cases still
            // run when one reads the wrong number of items.
            if (tray->GetItems().size() == 2)
                EXPECT_EQ(tray->GetItems()[1]->GetLabel(), QStringLiteral("five"));
        }
        EXPECT_TRUE(Recorder().boxes.empty()) << qPrintable(Recorder().boxes.join(QLatin1Char('|')));
        EXPECT_EQ(Recorder().AssertionFailures(), assertions);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".kept")));
        // Closing the tray wrote it back in the program's own form.
        EXPECT_EQ(TempDir::Read(path), body);
    }
}

TEST_F(TrayTest, ATrayWhoseNameCannotNameAFileWritesNone)
{
    { auto tray = Tray(QStringLiteral("../evil"), {QStringLiteral("a")}); }
    // "trays/../evil.txt" leads to evil.txt beside the trays folder, which is where an unchecked
    // name would have put it.
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path() + QStringLiteral("/evil.txt")));
    EXPECT_TRUE(QDir(m_folder.Path() + QStringLiteral("/trays")).entryList(QDir::Files).isEmpty());
}

// --- drag and drop -------------------------------------------------------------------

TEST_F(TrayTest, DropsInsideOneTrayLandWhereTheyPoint)
{
    ScriptedDrag drag;
    const QStringList abcd = {"a", "b", "c", "d"};
    struct Case {
        const char *what;
        int from;
        int onto;       // button under the drop; -1: left of the first button
        bool rightHalf;
        QStringList expected;
    };
    // Places are counted with the moved item taken out. Dropping a (0) on the right half of c (2)
    // means slot 3 of the old row, which is slot 2 once a has left: b c a d. Moving d (3) before b
    // (1) needs no such shift, as d stood behind the slot.
    const Case cases[] = {
        {"right half inserts after", 0, 2, true, {"b", "c", "a", "d"}},
        {"left half inserts before", 3, 1, false, {"a", "d", "b", "c"}},
        {"left of the first button inserts first", 2, -1, false, {"c", "a", "b", "d"}},
        {"onto itself changes nothing", 1, 1, false, {"a", "b", "c", "d"}},
    };
    int run = 0;
    for (const Case &c : cases) {
        // Each case needs a name of its own: a reused one would read the file the previous tray
        // wrote and start with that order.
        auto tray = Tray(QStringLiteral("drops %1").arg(++run), abcd);
        // Kept to show below that the same object changes place, not a copy made from its fields.
        GUI::TrayItem *moved = tray->GetItems()[size_t(c.from)];
        const QRect onto = c.onto >= 0 ? Button(*tray, c.onto)->geometry() : QRect();
        // Two pixels inside the edge is well within the half meant. Left of the first button the
        // point is taken from its x, and only its side matters.
        QPoint at = c.onto < 0 ? QPoint(Button(*tray, 0)->x() - 1, 10)
                               : QPoint(c.rightHalf ? onto.right() - 2 : onto.left() + 2, onto.center().y());
        // With the first button at x = 0 the point would be -1, outside the grid. A margin of 4
        // shifts the buttons right, activate() applies it at once, and x = 1 then lies in the grid
        // but left of the button.
        if (c.onto < 0 && at.x() < 0) {
            // The grid starts at its first button: drop a pixel left of it inside a wider grid.
            tray->GetGrid()->layout()->setContentsMargins(4, 0, 0, 0);
            tray->GetGrid()->layout()->activate();
            at = QPoint(1, Button(*tray, 0)->geometry().center().y());
        }
        Drag(drag, *tray, c.from, *tray, at);
        EXPECT_EQ(Names(*tray), c.expected) << c.what;
        EXPECT_NE(std::find(tray->GetItems().begin(), tray->GetItems().end(), moved), tray->GetItems().end())
            << c.what << ": the item itself moves";
        // Still four buttons in the grid: the drag left neither a second copy nor a gap.
        EXPECT_EQ(tray->GetGrid()->Count(), 4) << c.what;
    }
}

TEST_F(TrayTest, ACancelledOrRefusedDragLeavesBothTraysAsTheyWere)
{
    ScriptedDrag drag;
    auto from = Tray(QStringLiteral("from"), {QStringLiteral("a"), QStringLiteral("b")});
    auto to = Tray(QStringLiteral("to"), {QStringLiteral("b")});
    // The drag enters and moves over the target but ends without a drop event.
    drag.drop = false;
    Drag(drag, *from, 0, *to, Button(*to, 0)->geometry().center());
    drag.drop = true;
    Drag(drag, *from, 1, *to, Button(*to, 0)->geometry().center());  // "b" is there already
    drag.target = nullptr;
    // Pressed directly because the Drag helper would set a target again, and this drag has to end
    // over nothing.
    QTest::mousePress(Button(*from, 0), Qt::MiddleButton, {}, QPoint(5, 5));
    // All three drags reached the runner, so the unchanged trays below are not due to a drag that
    // never started.
    EXPECT_EQ(drag.runs, 3);
    EXPECT_EQ(Names(*from), QStringList({"a", "b"}));
    EXPECT_EQ(Names(*to), QStringList({"b"}));
    // Button a was dragged twice without landing and has to be on show in its old tray.
    EXPECT_TRUE(Button(*from, 0)->isVisible());
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("The tray already has an item with this name"));
}

TEST_F(TrayTest, ABookmarkMovedToAnotherTrayKeepsItsCamera)
{
    CameraScene scene;
    ScriptedDrag drag;
    scene.camera.SetTranslate(General::Vector(1, 2, 3));
    auto from = Tray(QStringLiteral("from"));
    auto to = Tray(QStringLiteral("to"), {QStringLiteral("x")});
    from->AddItem(std::make_unique<GUI::BookmarkItem>(QStringLiteral("Saved"), QString()));
    // Makes the bookmark the current button of its tray, so that the check after the move has
    // something to find cleared.
    QTest::mouseClick(Button(*from, 0), Qt::LeftButton);
    GUI::TrayItem *bookmark = from->GetItems()[0];
    // Moves the view away from the saved place; otherwise the restore at the end would pass
    // without doing anything.
    scene.camera.SetTranslate(General::Vector(9, 9, 9));
    // The right half of x, so the bookmark lands after it.
    Drag(drag, *from, 0, *to, QPoint(Button(*to, 0)->geometry().right() - 2, 10));
    ASSERT_EQ(Names(*to), QStringList({"x", "Saved"}));
    EXPECT_TRUE(from->GetItems().empty());
    EXPECT_FALSE(from->GetCurrentButton()) << "the moved button is no longer the old tray's";
    EXPECT_EQ(to->GetItems()[1], bookmark);
    // The moved button answers its new tray: applying it restores the saved view.
    QTest::mouseClick(Button(*to, 1), Qt::LeftButton);
    EXPECT_EQ(to->GetCurrentButton(), Button(*to, 1));
    EXPECT_FLOAT_EQ(scene.camera.m_aTranslate.GetValue().x, 1.0f);
    EXPECT_FLOAT_EQ(scene.camera.m_aTranslate.GetValue().z, 3.0f);
}

TEST_F(TrayTest, ATrayWithoutButtonsTakesTheDropAsItsOnlyButton)
{
    ScriptedDrag drag;
    auto from = Tray(QStringLiteral("from"), {QStringLiteral("a")});
    auto to = Tray(QStringLiteral("to"));
    // No button is there whose left or right half could choose a place, so the item simply becomes
    // the first.
    Drag(drag, *from, 0, *to, QPoint(20, 20));
    EXPECT_EQ(Names(*to), QStringList({"a"}));
    EXPECT_TRUE(from->GetItems().empty());
}

// How many columns the tray's buttons stand in, and how many would fit its scroll area.
std::pair<int, int> Columns(const GUI::MTray &tray)
{
    // Buttons in one column share their x, so the number of different x values is the number of
    // columns.
    std::set<int> xs;
    for (int i = 0; i < int(tray.GetItems().size()); ++i)
        xs.insert(tray.GetGrid()->ButtonAt(i)->x());
    const int spacing = tray.GetGrid()->layout()->spacing();
    const int room = tray.findChild<QScrollArea *>()->viewport()->width();
    // n buttons need n * width + (n - 1) * spacing pixels, so spacing is added to the room before
    // dividing. With room 600, width 50 and spacing 5, 605 / 55 = 11 fit, where 600 / 55 would
    // give 10. The tray must hold at least one button.
    return {int(xs.size()), (room + spacing) / (tray.GetGrid()->ButtonAt(0)->width() + spacing)};
}

TEST_F(TrayTest, ButtonsWrapIntoAsManyColumnsAsTheTrayIsWide)
{
    // A tray on a tab shown after start, as the dock's second page, and one on the first page.
    QTabWidget tabs;
    QStringList names;
    // There must be more buttons than fit one row at the widest size, or the columns would be
    // limited by the items and not by the width.
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("t%1").arg(i);
    // Made with new and no parent because addTab hands them to the tab widget, which deletes them.
    auto *first = new GUI::MTray(nullptr, QStringLiteral("first"));
    auto *later = new GUI::MTray(nullptr, QStringLiteral("later"));
    for (GUI::MTray *tray : {first, later}) {
        for (const QString &name : names)
            tray->AddItem(std::make_unique<CountingItem>(name, m_iApplied));
        tabs.addTab(tray, tray->objectName());
    }
    tabs.resize(620, 160);
    tabs.show();
    QApplication::processEvents();
    // Goes wider and then narrower, so the buttons have to wrap again in both directions.
    for (const int width : {620, 900, 400})
        for (GUI::MTray *tray : {first, later}) {
            SCOPED_TRACE(testing::Message() << tray->objectName().toStdString() << " at " << width);
            tabs.resize(width, 160);
            // A page that is not shown is not laid out to the new size, so the tray is brought to
            // the front and events are handled before the columns are counted.
            tabs.setCurrentWidget(tray);
            QApplication::processEvents();
            const auto [columns, fit] = Columns(*tray);
            // Keeps the comparison below from passing trivially with one or two columns.
            EXPECT_GT(fit, 2);
            EXPECT_EQ(columns, fit);
        }
}

// A tray held at its smallest (a dock shrunk to its minimum) shows two whole rows of
// buttons, not a row and a half.
TEST_F(TrayTest, ATrayAtItsSmallestShowsTwoWholeRows)
{
    GUI::MTray tray(nullptr, QStringLiteral("rows"));
    for (int i = 0; i < 30; ++i)
        tray.AddItem(std::make_unique<CountingItem>(QStringLiteral("t%1").arg(i), m_iApplied));
    // Laid out at a roomy height first, so that the smallest height asked for below comes from
    // real buttons.
    tray.resize(620, 300);
    tray.show();
    QApplication::processEvents();
    tray.resize(620, tray.minimumSizeHint().height());
    QApplication::processEvents();
    auto *scroll = tray.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The rows by their tops: the second row's lowest edge must be in view.
    std::map<int, int> rowBottoms;
    // Direct children only, so that widgets inside a button do not count as rows. The map sorts by
    // top edge and keeps the lowest bottom of each row.
    for (QWidget *button : scroll->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        rowBottoms[button->y()] = std::max(rowBottoms[button->y()], button->y() + button->height());
    // With fewer than three rows the whole grid could fit, and the check would say nothing about
    // where the view is cut.
    ASSERT_GE(rowBottoms.size(), 3u) << "the buttons take fewer than three rows";
    const int secondRowBottom = std::next(rowBottoms.begin())->second;
    EXPECT_GE(scroll->viewport()->height(), secondRowBottom);
}

}  // namespace
