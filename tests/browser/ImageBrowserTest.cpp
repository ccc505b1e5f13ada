// The image browser driven as a person does: folders, history, thumbnails, keys, the info
// line, bookmarks and handing an image on.

#include "BrowserFixtures.h"
#include "GuiApplication.h"

#include "browser/BrowserText.h"
#include "browser/ComboBoxModify.h"
#include "browser/ImageBrowser.h"
#include "browser/ImageBrowserDialog.h"
#include "browser/scanner/ImgDirThread.h"
#include "browser/scanner/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailItem.h"
#include "browser/thumbnails/ThumbnailList.h"
#include "browser/viewer/ImageArea.h"
#include "browser/viewer/ImageWidget.h"
#include "foundation/Globals.h"
#include "foundation/images/QTvImage.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/DialogFactory.h"
#include "interaction/Interface.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using browsertest::MakeImage;
using browsertest::WaitFor;

namespace {

// Counts the events it receives.
class Counter : public QObject {
public:
    bool event(QEvent *event) override
    {
        // Other kinds of event reach the base class uncounted, so the count holds nothing but what
        // a test posted on purpose.
        if (event->type() == QEvent::User)
            ++received;
        return QObject::event(event);
    }
    int received = 0;
};

// Gives each test a picture folder and a settings folder of its own. The browser does not exist
// until Open, so a test can first prepare pictures and the bookmarks file it will read. Go and
// Filled wait until the tiles are made; Settle also waits for the scanner, which a test needs
// before it counts tiles or hands the browser records itself.
class ImageBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(guitest::Application(), nullptr);
        // The browser reads its bookmarks file from this folder when it opens and writes it there
        // when it is destroyed, so the folder has to be set before Open.
        General::BookmarksFolder() = m_settings.Path();
        QDir root(m_dir.Path());
        // The folders are made out of order and the pictures named in mixed case, so that the
        // order of the tiles tells a sort from the order of creation: capital C comes before a
        // small a.
        root.mkdir(QStringLiteral("zeta"));
        root.mkdir(QStringLiteral("alpha"));
        ASSERT_TRUE(MakeImage(m_dir.File("b.png"), 8, 4));
        ASSERT_TRUE(MakeImage(m_dir.File("a.tif"), 16, 16));
        ASSERT_TRUE(MakeImage(m_dir.File("C.JPG"), 4, 4));
        // Not a picture: the captions the tests expect leave it out.
        TempDir::Write(m_dir.File("notes.txt"), "text");
        ASSERT_TRUE(MakeImage(m_dir.File("alpha/inner.png"), 4, 4));
    }
    void TearDown() override
    {
        // The browser goes first, because destroying it saves the bookmarks; with the folder name
        // cleared before that, the save would no longer go to the test's folder.
        m_browser.reset();
        General::BookmarksFolder().clear();
    }
    ImageBrowser &Open()
    {
        // make_unique builds the new browser before the assignment destroys an old one. A test
        // that opens twice therefore resets m_browser in between, so that the first one's save
        // comes before the second one's read.
        m_browser = std::make_unique<ImageBrowser>(true, nullptr, 0, QColor(131, 163, 176, 255));
        m_browser->resize(1000, 600);
        m_browser->show();
        return *m_browser;
    }
    // Chooses a folder in the path box as a person typing it and pressing Enter would, and
    // lets the event loop make its tiles.
    void Go(const QString &path)
    {
        // In a QComboBox an entry inserted above the current one pushes that one down, so choosing
        // index 0 is a change even when the text is the same as before. This is how a test can
        // read the same folder twice.
        ComboBoxModify *box = m_browser->GetPathBox();
        box->insertItem(0, path);
        box->setCurrentIndex(0);
        Filled();
    }
    // A failed ASSERT leaves this helper, not the test that called it: the failure is recorded and
    // the test goes on. The same holds for Settle.
    void Filled()
    {
        ASSERT_TRUE(WaitFor([&] { return !m_browser->IsFilling(); }));
    }
    // Walks the tiles in list order, with Any taking in folders as well as images, until Next
    // gives null.
    QStringList Captions() const
    {
        QStringList names;
        ThumbnailList *list = m_browser->GetThumbnailList();
        for (ThumbnailItem *item = list->First(ThumbnailList::Any); item; item = list->Next(item, ThumbnailList::Any))
            names << item->GetCaption();
        return names;
    }
    QString Path(const char *name) const { return QDir(m_dir.Path()).absoluteFilePath(QLatin1String(name)); }
    // Gives null while the path has no tile, which the waiting conditions rely on.
    ThumbnailItem *Item(const char *name) const { return m_browser->ItemForPath(Path(name)); }
    // The name must be that of an existing label, since the result of findChild is used at once.
    // Button hands its result on as it is, null included.
    QString Label(const char *name) const { return m_browser->findChild<QLabel *>(QLatin1String(name))->text(); }
    QToolButton *Button(const char *name) const { return m_browser->findChild<QToolButton *>(QLatin1String(name)); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent straight to the viewer's viewport, so it does not matter which widget has the
        // focus.
        QTest::keyClick(m_browser->GetImageArea()->viewport(), Qt::Key(key), modifiers);
    }
    // Waits until the scanner has posted the whole folder and its records are in.
    void Settle()
    {
        // Once the scanner watches, its records are posted but perhaps not yet handled. Sending
        // the browser's posted events hands them over, and as they can bring new tiles, the
        // filling is waited for once more.
        ASSERT_TRUE(WaitFor([&] { return m_browser->GetScanner()->GetCommand() == ImgDirThread::Watch; }));
        QCoreApplication::sendPostedEvents(m_browser.get());
        Filled();
    }
    // Asks after the three pictures of the top folder, so it fits no other folder. A tile that is
    // still missing counts as not arrived, which lets a test poll this from the start.
    bool AllThumbnailsArrived() const
    {
        for (const char *name : {"a.tif", "b.png", "C.JPG"})
            if (!Item(name) || Item(name)->pixmap().isNull())
                return false;
        return true;
    }

    TempDir m_dir;
    TempDir m_settings;
    std::unique_ptr<ImageBrowser> m_browser;
};

TEST_F(ImageBrowserTest, AFolderShowsItsFoldersThenItsImagesWithThumbnails)
{
    Open();
    Go(m_dir.Path());
    EXPECT_EQ(Captions(), (QStringList{"alpha", "zeta", "C.JPG", "a.tif", "b.png"}));
    ASSERT_TRUE(WaitFor([&] { return AllThumbnailsArrived(); }));
    // The tile's pixmap is four pixels larger each way than the 8 x 4 picture.
    EXPECT_EQ(Item("b.png")->pixmap().size(), QSize(12, 8));
    // The picture is loaded within the click, so the grab that follows needs no waiting. A TIFF
    // keeps its colour exactly, where a JPEG could shift it.
    QTest::mouseClick(Item("a.tif"), Qt::LeftButton);
    const QImage shot = m_browser->grab().toImage();
    shot.save(QStringLiteral(TEVRIN_SCREENSHOTS "/image_browser.png"));
    // The chosen image in the viewer, in its colour.
    const QPoint centre = m_browser->GetImageWidget()->mapTo(m_browser.get(), m_browser->GetImageWidget()->rect().center());
    EXPECT_EQ(shot.pixelColor(centre), QColor(200, 40, 10));

    // A folder without images shows its folders only; a missing one shows nothing.
    QDir(m_dir.Path()).mkpath(QStringLiteral("zeta/deeper"));
    // The picture folder holds no image here, just the subfolder made above, so one caption is
    // expected.
    Go(Path("zeta"));
    EXPECT_EQ(Captions(), QStringList{"deeper"});
    Go(Path("missing"));
    EXPECT_TRUE(Captions().isEmpty());
}

// Counts the paints of a widget and of everything inside it.
class PaintCounter : public QObject {
public:
    // A filter on the application sees the events of every object in its thread, so widgets made
    // after the counter are counted too. The ancestor test narrows them to the browser.
    explicit PaintCounter(QWidget &root) : m_rRoot(root) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The cast gives null for objects that are no widgets. isAncestorOf looks within one
        // window, so a separate window opened by the browser would not count.
        if (event->type() == QEvent::Paint && widget && (widget == &m_rRoot || m_rRoot.isAncestorOf(widget)))
            ++paints;
        // False lets the event go on to its receiver; true would swallow it and stop the painting
        // that is being counted.
        return false;
    }
    int paints = 0;

private:
    QWidget &m_rRoot;
};

// Shown on a folder with a picture in the viewer and left alone, the browser rests: its
// scanner re-lists the folder only now and then (no pass follows on the heels of the last
// one), nothing is painted, and a file copied in is still seen at once.
TEST_F(ImageBrowserTest, AStillBrowserRestsAndStillSeesANewFile)
{
    Open();
    Go(m_dir.Path());
    // The scanner must have finished its first listing before its passes are counted.
    Settle();
    QTest::mouseClick(Item("a.tif"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return AllThumbnailsArrived(); }));
    // The click and the arriving thumbnails ask for repaints. They are carried out here, before
    // the counter exists, so that any paint counted later comes from a browser left alone.
    QApplication::processEvents();
    const ImgDirThread &scanner = *m_browser->GetScanner();
    const int passes = scanner.WatchPasses();
    PaintCounter counter(*m_browser);
    // Well within the scanner's watch interval: the pass under way and one the folder's last
    // change (the thumbnail cache's folder) may have asked for, no more.
    QTest::qWait(300);
    EXPECT_LE(scanner.WatchPasses() - passes, 2);
    EXPECT_EQ(counter.paints, 0);

    ASSERT_TRUE(QFile::copy(m_dir.File("b.png"), m_dir.File("new.png")));
    // Ten seconds instead of the usual minute: a scanner that noticed the file much later would
    // fail.
    EXPECT_TRUE(WaitFor([&] { return Item("new.png") != nullptr; }, 10000));
}

// A large folder's tiles are made a slice at a time from the event loop while its
// thumbnails come in: every file gets exactly one tile, in folder order, with its thumbnail.
TEST_F(ImageBrowserTest, ALargeFolderFillsInSlicesWithOneTileAFileInOrder)
{
    QDir(m_dir.Path()).mkdir(QStringLiteral("many"));
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        // Three digits with leading zeros make the order of names that of the numbers: m009 comes
        // before m010, whereas m10 would come before m9. The list of names can then be compared
        // with the captions directly.
        names << QStringLiteral("m%1.png").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(m_dir.File("b.png"), Path("many/") + names.last()));
    }
    Open();
    // The box is set by hand, because Go would wait for the filling to end and the half-filled
    // state could not be seen.
    ComboBoxModify *box = m_browser->GetPathBox();
    box->insertItem(0, Path("many"));
    box->setCurrentIndex(0);
    // No event has been processed since the folder was chosen, so tiles must still be outstanding.
    EXPECT_TRUE(m_browser->IsFilling());
    EXPECT_LT(m_browser->GetThumbnailList()->Count(), 400);
    Filled();
    ASSERT_TRUE(WaitFor([&] { return m_browser->GetScanner()->GetCommand() == ImgDirThread::Watch; }));
    // Records that came in while waiting for the scanner can start the filling again, hence the
    // second wait. The next condition uses each file's tile without a null check, so all tiles
    // must exist by then.
    Filled();
    ASSERT_TRUE(WaitFor([&] {
        for (const QString &name : names)
            if (m_browser->ItemForPath(Path("many/") + name)->pixmap().isNull())
                return false;
        return !m_browser->IsFilling();
    }));
    EXPECT_EQ(Captions(), names);
}

TEST_F(ImageBrowserTest, GoingBackThenReadingAFolderCutsTheHistory)
{
    Open();
    QToolButton *back = Button("PrevBookmark");
    QToolButton *forward = Button("NextBookmark");
    EXPECT_FALSE(back->isEnabled());
    Go(m_dir.Path());
    Go(m_dir.Path());
    // Reading the same folder again adds an entry: equal neighbours are not merged.
    EXPECT_EQ(m_browser->GetHistory().size(), 2u);
    Go(Path("alpha"));
    Go(Path("zeta"));
    ASSERT_EQ(m_browser->GetHistory().size(), 4u);
    EXPECT_TRUE(back->isEnabled());

    // The history is now top, top, alpha, zeta with the index at 3. Two steps back lead to index
    // 1, the second of the equal entries. Stepping moves the index and leaves the entries alone.
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetFolder(), QDir(m_dir.Path()).absolutePath());
    EXPECT_EQ(m_browser->GetHistoryIndex(), 1);
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetFolder(), Path("alpha"));
    EXPECT_EQ(m_browser->GetHistory().size(), 4u);

    // Reading a new folder from the middle drops the entries after it.
    QTest::mouseClick(back, Qt::LeftButton);
    Go(Path("zeta"));
    const std::vector<QString> expected = {QDir(m_dir.Path()).absolutePath(), QDir(m_dir.Path()).absolutePath(),
                                           Path("zeta")};
    EXPECT_EQ(m_browser->GetHistory(), expected);
    EXPECT_FALSE(forward->isEnabled());
}

TEST_F(ImageBrowserTest, TheParentFolderButtonGoesUpToTheRoot)
{
    Open();
    QToolButton *up = Button("ParentDirectory");
    Go(Path("alpha"));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetFolder(), QDir(m_dir.Path()).absolutePath());

    Go(QStringLiteral("/tmp"));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetPathBox()->currentText(), QStringLiteral("/"));
    EXPECT_EQ(m_browser->GetFolder(), QStringLiteral("/"));
    // ParentFolder gives an empty text for the root as it does for "C:", so the button has nowhere
    // to go. An unchanged history shows that no folder was read, not even the same one again.
    const size_t history = m_browser->GetHistory().size();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetHistory().size(), history);

    // A drive root stays where it is.
    m_browser->GetPathBox()->setEditText(QStringLiteral("C:"));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(m_browser->GetHistory().size(), history);
}

TEST_F(ImageBrowserTest, LateThumbnailsOfThePreviousFolderAreDroppedAndNoEventsArePumped)
{
    Open();
    Go(Path("alpha"));
    Go(m_dir.Path());
    // With the scanner settled, the tiles counted next change through the records handed over
    // below and not through late ones of its own.
    Settle();
    const int tiles = int(Captions().size());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A record of the folder read before arrives late: no tile for it here.
    m_browser->slotGetThumbnail(ImgInfo{Path("alpha/inner.png"), 32, 4, 4, picture});
    EXPECT_EQ(Captions().size(), tiles);
    EXPECT_EQ(m_browser->ItemForPath(Path("alpha/inner.png")), nullptr);

    // A record of this folder that has no tile (a file that just appeared) gets one, and
    // handling it delivers no other event.
    Counter counter;
    // The event waits in the queue. If the slot ran the event loop while making the tile, the
    // event would be delivered and the count would already be 1 on return.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // No such file is on disk: the tile is made from the record alone.
    m_browser->slotGetThumbnail(ImgInfo{Path("new.png"), 32, 4, 4, picture});
    EXPECT_EQ(counter.received, 0);
    ASSERT_NE(Item("new.png"), nullptr);
    EXPECT_EQ(Captions().size(), tiles + 1);
    // Proves that the event was pending all along, so that the zero above means something.
    QCoreApplication::sendPostedEvents(&counter);
    EXPECT_EQ(counter.received, 1);
}

TEST_F(ImageBrowserTest, DeletingTheCurrentImageSelectsItsNeighbour)
{
    Open();
    Go(m_dir.Path());
    Settle();
    Item("a.tif")->SetSelected(true);
    ASSERT_EQ(m_browser->GetThumbnailList()->Current(), Item("a.tif"));
    // The slot is told of the deletion; the file itself stays on disk. The image after the deleted
    // one becomes current, here b.png after a.tif.
    m_browser->slotItemDeleted(Path("a.tif"));
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), Item("b.png"));
    EXPECT_EQ(Label("FileName"), QStringLiteral("b.png"));
    // b.png is the last image, so the one before it is taken.
    m_browser->slotItemDeleted(Path("b.png"));
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), Item("C.JPG"));
    m_browser->slotItemDeleted(Path("C.JPG"));
    // With no image left nothing is current, although two folder tiles remain: a folder is not
    // chosen as the neighbour.
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), nullptr);
    // Folder tiles stay; a path without a tile changes nothing.
    m_browser->slotItemDeleted(Path("nothing.png"));
    EXPECT_EQ(Captions(), (QStringList{"alpha", "zeta"}));
    m_browser->slotItemDeleted(Path("zeta"));
    EXPECT_EQ(Captions(), QStringList{"alpha"});
}

TEST_F(ImageBrowserTest, TheInfoLineShowsSizeDepthAndFileSize)
{
    ASSERT_TRUE(MakeImage(m_dir.File("big.png"), 8, 4));
    QFile big(m_dir.File("big.png"));
    // Growing the file adds zeros after the end of the PNG data, so the picture still reads as 8 x
    // 4 while the file has 2000000 bytes. That is 1.907 megabytes, shown as 1.91M.
    ASSERT_TRUE(big.resize(2000000));
    Open();
    Go(m_dir.Path());
    // The widget's scaled signal serves as the count of loads: one for the first click, and no
    // further one for the second.
    QSignalSpy loads(m_browser->GetImageWidget(), &ImageWidget::scaled);
    QTest::mouseClick(Item("big.png"), Qt::LeftButton);
    EXPECT_EQ(Label("FileName"), QStringLiteral("big.png"));
    // Size, depth and file size are separated by tabs. The start and the end are compared; the
    // number of bits between them is left open.
    EXPECT_TRUE(Label("Param").startsWith(QStringLiteral("8x4\t"))) << Label("Param").toStdString();
    EXPECT_TRUE(Label("Param").endsWith(QStringLiteral("bit\t  1.91M"))) << Label("Param").toStdString();
    EXPECT_EQ(m_browser->GetZoomBox()->currentText(), QStringLiteral("100.00"));
    EXPECT_EQ(loads.count(), 1);
    // The same tile again does not load the image again.
    QTest::mouseClick(Item("big.png"), Qt::LeftButton);
    EXPECT_EQ(loads.count(), 1);
}

// A picture cut short (a copy or a download that stopped) is told with its name and the
// reason; the picture shown before stays, and so does its line, rather than the old size
// under the new name. The same for 8-bit grey and RGB TIFFs that lost their last strips,
// which libtiff's picture reader would otherwise hand back with black where they were.
TEST_F(ImageBrowserTest, APictureThatCannotBeReadIsToldAndThePictureBeforeStays)
{
    QImage picture(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            picture.setPixel(x, y, qRgba(x * 2, y * 2, 50, 200));
    ASSERT_TRUE(picture.save(m_dir.File("p100.png")));
    for (const char *name : {"strips_grey8.tif", "strips_rgb8.tif"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/tiff/") + QLatin1String(name), m_dir.File(name)));
    for (const char *name : {"p100.png", "strips_grey8.tif", "strips_rgb8.tif"}) {
        QFile cut(m_dir.File(name));
        // QFile::copy also copies the permissions. If the test data is read-only, the copy is too,
        // and cutting it would fail without this.
        ASSERT_TRUE(cut.setPermissions(cut.permissions() | QFileDevice::WriteOwner));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    Open();
    Go(m_dir.Path());
    QTest::mouseClick(Item("b.png"), Qt::LeftButton);
    const QString param = Label("Param");
    // QImage shares its pixels until one side changes them, so this copy keeps the picture as it
    // is now whatever the widget does later.
    const QImage shown = *m_browser->GetImageWidget()->GetImage().GetImage();
    for (const char *name : {"p100.png", "strips_grey8.tif", "strips_rgb8.tif"}) {
        SCOPED_TRACE(name);
        // Cleared for each file, so that the one box expected is the one about this picture.
        Recorder().Clear();
        ASSERT_NE(Item(name), nullptr);
        QTest::mouseClick(Item(name), Qt::LeftButton);
        ASSERT_EQ(Recorder().boxes.size(), 1) << qPrintable(Recorder().boxes.join('\n'));
        // The text is compared up to the colon, as the reason after it depends on the reader.
        EXPECT_TRUE(Recorder().boxes[0].contains(QStringLiteral("The picture %1 cannot be read: ").arg(Path(name))))
            << qPrintable(Recorder().boxes[0]);
        EXPECT_EQ(Label("FileName"), QStringLiteral("b.png"));
        EXPECT_EQ(Label("Param"), param);
        EXPECT_EQ(*m_browser->GetImageWidget()->GetImage().GetImage(), shown);
    }
}

TEST_F(ImageBrowserTest, KeysStepTheZoomBrowseImagesAndToggleChannels)
{
    Open();
    Go(m_dir.Path());
    ComboBoxModify *zoom = m_browser->GetZoomBox();
    ImageWidget *widget = m_browser->GetImageWidget();
    // Space with nothing current shows the first image, then the next ones.
    Key(Qt::Key_Space);
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), Item("C.JPG"));
    Key(Qt::Key_Space);
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), Item("a.tif"));
    // The images stand in the order C.JPG, a.tif, b.png. The first step back from a.tif gives
    // C.JPG and the second wraps round to the last image; folder tiles are passed over.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(m_browser->GetThumbnailList()->Current(), Item("b.png"));

    // A higher index in the zoom box is a smaller zoom: 2 is 3.0, 3 is 2.0 and 4 is 1.0, where the
    // test starts. The steps go up two and down two, once with the main keys and once with the
    // keypad, and each builds on the one before.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int index;
        double zoom;
    } steps[] = {{Qt::Key_Equal, Qt::ControlModifier, 3, 2.0},
                 {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 2, 3.0},
                 {Qt::Key_Minus, Qt::ControlModifier, 3, 2.0},
                 {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 4, 1.0}};
    for (const auto &s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(zoom->currentIndex(), s.index);
        EXPECT_DOUBLE_EQ(widget->GetZoom(), s.zoom);
    }
    // At either end of the list, 0 and 11, a further step leaves the index where it is instead of
    // wrapping round.
    zoom->setCurrentIndex(0);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(zoom->currentIndex(), 0);
    zoom->setCurrentIndex(11);
    EXPECT_NEAR(widget->GetZoom(), 0.0833, 1e-9);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(zoom->currentIndex(), 11);

    Key(Qt::Key_1);
    EXPECT_FALSE(widget->Channel(0));
    Key(Qt::Key_1);
    EXPECT_TRUE(widget->Channel(0));
    // Without Ctrl the plus key raises the exposure, not the zoom, and 0 puts it back to none.
    Key(Qt::Key_Plus);
    EXPECT_FLOAT_EQ(widget->GetImage().GetExposure(), 1.0f);
    EXPECT_TRUE(Label("ExposureInfo").contains(QStringLiteral("1.00")));
    Key(Qt::Key_0);
    EXPECT_FLOAT_EQ(widget->GetImage().GetExposure(), 0.0f);
}

TEST_F(ImageBrowserTest, AltWithTheRightButtonDraggedDownRightZooms)
{
    Open();
    Go(m_dir.Path());
    QTest::mouseClick(Item("a.tif"), Qt::LeftButton);
    ImageWidget *widget = m_browser->GetImageWidget();
    // Pressed and not released, so that Alt counts as held during the moves below.
    QTest::keyPress(m_browser->GetImageArea()->viewport(), Qt::Key_Alt, Qt::AltModifier);
    // The position within the widget stays the same and the global one varies, so the zoom must
    // follow the global position. That matters as the widget itself changes size when it zooms.
    const auto move = [widget](QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(global), Qt::NoButton, buttons, Qt::AltModifier);
        QApplication::sendEvent(widget, &event);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(100, 100), Qt::RightButton, Qt::RightButton,
                      Qt::AltModifier);
    QApplication::sendEvent(widget, &press);
    // From 100,100 to 103,102 both coordinates grow: one step of 0.02, however far the move goes.
    move(QPoint(103, 102), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.02, 1e-9);
    // Here y stays at 102, and in the next move x falls while y rises. Neither zooms, but both
    // become the point the following move is measured from.
    move(QPoint(106, 102), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.02, 1e-9);
    move(QPoint(103, 106), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.02, 1e-9);
    // Both grow from 103,106, which gives 1.04; the next move lowers both and takes one step away
    // again.
    move(QPoint(110, 110), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.04, 1e-9);
    move(QPoint(100, 100), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.02, 1e-9);
    QTest::keyRelease(m_browser->GetImageArea()->viewport(), Qt::Key_Alt);
    // The event still carries the Alt modifier, yet nothing zooms: the release of the key is what
    // counts.
    move(QPoint(120, 120), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 1.02, 1e-9);

    // At a small zoom the step is smaller.
    m_browser->GetZoomBox()->setCurrentIndex(11);
    QTest::keyPress(m_browser->GetImageArea()->viewport(), Qt::Key_Alt, Qt::AltModifier);
    // A new press puts the starting point back to 100,100. The last move ended at 120,120, so
    // without it the move to 101,101 would run backwards.
    QApplication::sendEvent(widget, &press);
    move(QPoint(101, 101), Qt::RightButton);
    EXPECT_NEAR(widget->GetZoom(), 0.0833 + 0.011, 1e-9);
    QTest::keyRelease(m_browser->GetImageArea()->viewport(), Qt::Key_Alt);
}

TEST_F(ImageBrowserTest, BookmarksAndTheLastFolderSurviveARun)
{
    const QString f1 = Path("alpha"), f2 = Path("zeta"), f3 = QDir(m_dir.Path()).absolutePath();
    // The first line is the last folder, the others are bookmarks in menu order; "gone" was never
    // made.
    TempDir::Write(m_settings.File("ImageBrowser.txt"),
                   (f3 + "\n" + f1 + "\n/\n" + Path("gone") + "\n" + f2 + "\n").toLocal8Bit());
    Open();
    // Opening has already begun to read the last folder, so its tiles are waited for without Go.
    Filled();
    EXPECT_EQ(m_browser->GetFolder(), f3);
    EXPECT_EQ(Captions().size(), 5);
    // The root stays a bookmark; a missing folder is dropped.
    EXPECT_EQ(m_browser->BookmarkPaths(), (QStringList{f1, "/", f2}));
    EXPECT_TRUE(m_browser->GetRemoveBookmarkAction()->isEnabled());
    m_browser->RemoveBookmarkAction(QStringLiteral("/"));
    m_browser.reset();
    // Destroying the browser wrote the file: the folder shown first, then the bookmarks in their
    // old order, without the root just removed and without the missing folder dropped at the
    // start.
    EXPECT_EQ(TempDir::Read(m_settings.File("ImageBrowser.txt")), (f3 + "\n" + f1 + "\n" + f2 + "\n").toLocal8Bit());

    // A file whose first line is empty loads nothing.
    TempDir::Write(m_settings.File("ImageBrowser.txt"), ("\n" + f1 + "\n").toLocal8Bit());
    Open();
    EXPECT_TRUE(m_browser->BookmarkPaths().isEmpty());
    EXPECT_TRUE(m_browser->GetFolder().isEmpty());
}

TEST_F(ImageBrowserTest, ABookmarksFileThatIsNoRegularFileOrTooLargeIsRefusedAndLeftAlone)
{
    const QString file = m_settings.File("ImageBrowser.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
    Recorder().Clear();
    Open();  // with a FIFO and no writer, an unbounded read would wait here for ever
    EXPECT_TRUE(m_browser->BookmarkPaths().isEmpty());
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes.front().contains(file));
    m_browser.reset();  // the save at close refuses the FIFO
    struct stat info {};
    // lstat looks at the entry itself and does not open it, so the check cannot block. A save that
    // had put a new file in its place would show here.
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    QFile::remove(file);
    // The first line names a folder that exists. A reader that took the start of the file
    // regardless of its size would show that folder, so the empty folder below proves the refusal.
    TempDir::Write(file, (m_dir.Path() + QLatin1Char('\n')).toLocal8Bit());
    // Lengthens the file to 2 GiB without writing data; on a file system with sparse files it
    // takes up hardly any space.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 2LL << 30), 0);
    Recorder().Clear();
    Open();
    EXPECT_TRUE(m_browser->GetFolder().isEmpty());
    EXPECT_EQ(Recorder().boxes.size(), 1);
    m_browser.reset();
    EXPECT_EQ(QFileInfo(file).size(), 2LL << 30) << "the empty list shown did not replace the file";
}

TEST_F(ImageBrowserTest, TheThumbnailOfAPictureBombIsRefusedFromItsHeader)
{
    // 5000 x 5000 grey zeros: some 25 kB of PNG that Qt alone would decode whole.
    const QString bomb = Path("bomb.png");
    // One byte a pixel makes 25 million bytes once decoded.
    QImage zeros(5000, 5000, QImage::Format_Grayscale8);
    zeros.fill(0);
    // Quality 0 asks Qt's PNG writer for its strongest compression.
    ASSERT_TRUE(zeros.save(bomb, "PNG", 0));
    zeros = QImage();
    ImgInfo record;
    EXPECT_FALSE(Thumbnails::MakeRecord(QFileInfo(bomb), 64, 64, record));
    // A picture within the bound keeps its own size in the record and a thumbnail's in the tile.
    QImage large(3000, 1500, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(Path("large.png")));
    ASSERT_TRUE(Thumbnails::MakeRecord(QFileInfo(Path("large.png")), 64, 64, record));
    EXPECT_EQ(QSize(record.width, record.height), QSize(3000, 1500));
    // Fitted into 64 x 64 with its shape kept: 3000 to 1500 is two to one, so 64 x 32.
    EXPECT_EQ(record.thumbnail.size(), QSize(64, 32));
}

TEST_F(ImageBrowserTest, TheThumbnailCacheIsWrittenOnlyOverARegularFile)
{
    const QFileInfo image(Path("b.png"));
    const QString cache = Thumbnails::CacheFilePath(image);
    // The cache folder has to exist before the FIFO can be made in it.
    ASSERT_TRUE(QDir(m_dir.Path()).mkpath(QStringLiteral(".thumbs")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(cache).constData(), 0666), 0);
    QImage thumbnail(4, 4, QImage::Format_RGB32);
    thumbnail.fill(Qt::blue);
    QImage read;
    // With no writer at the other end, a plain blocking open would hang here; the read has to come
    // back with false.
    EXPECT_FALSE(Thumbnails::ReadCache(image, read));
    EXPECT_FALSE(Thumbnails::WriteCache(image, thumbnail));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(cache).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    QFile::remove(cache);
    {
        // The limit lasts for this block, as the last write has to succeed. A write that fails
        // under it must leave no part of a cache file behind, for the next read to take as whole.
        const FileSizeLimit full(16);
        EXPECT_FALSE(Thumbnails::WriteCache(image, thumbnail));
    }
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(Thumbnails::WriteCache(image, thumbnail));
    EXPECT_TRUE(Thumbnails::ReadCache(image, read));
}

TEST_F(ImageBrowserTest, TheBookmarksMenuAddsRemovesAndRefusesMissingFolders)
{
    Open();
    QAction *add = m_browser->GetAddBookmarkAction();
    QAction *remove = m_browser->GetRemoveBookmarkAction();
    // No folder has been read yet, so there is nothing to add or to remove.
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    Go(Path("alpha"));
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    // Adding the same folder a second time changes nothing.
    add->trigger();
    EXPECT_EQ(m_browser->BookmarkPaths(), QStringList{Path("alpha")});
    EXPECT_TRUE(remove->isEnabled());
    // Takes out the bookmark of the folder shown and, with none left, disables itself.
    remove->trigger();
    EXPECT_TRUE(m_browser->BookmarkPaths().isEmpty());
    EXPECT_FALSE(remove->isEnabled());

    Recorder().Clear();
    m_browser->AddBookmarkAction(Path("missing"));
    EXPECT_EQ(Recorder().boxes, QStringList{"Warning: Invalid path"});
    EXPECT_TRUE(m_browser->BookmarkPaths().isEmpty());

    // A bookmark whose folder went away meanwhile: a warning, and the folder shown stays.
    QDir(m_dir.Path()).mkdir(QStringLiteral("brief"));
    m_browser->AddBookmarkAction(Path("brief"));
    Go(Path("zeta"));
    QDir(m_dir.Path()).rmdir(QStringLiteral("brief"));
    Recorder().Clear();
    // A bookmark's menu entry has the folder's path as its text, which is how the test finds it
    // among all the browser's actions.
    QList<QAction *> actions = m_browser->findChildren<QAction *>();
    for (QAction *action : actions)
        if (action->text() == Path("brief"))
            action->trigger();
    EXPECT_EQ(Recorder().boxes, QStringList{"Warning: Invalid path"});
    EXPECT_EQ(m_browser->GetFolder(), Path("zeta"));
    // A bookmark that exists reads its folder.
    m_browser->AddBookmarkAction(Path("alpha"));
    for (QAction *action : m_browser->findChildren<QAction *>())
        if (action->text() == Path("alpha"))
            action->trigger();
    EXPECT_EQ(m_browser->GetFolder(), Path("alpha"));
}

TEST_F(ImageBrowserTest, TheChosenImageBecomesTheStencilAndTheImagePlane)
{
    QTemporaryDir temp;
    Recorder().tempFolder = temp.path();
    // The scene and its cameras come first: the image plane set below is kept in the scene's
    // active camera.
    Scene scene;
    scene.CreateDefaultCameras();
    // The open pages of the stencil and the image plane are told.
    struct Pages : InteractionServices::Quiet {
        // Notes which page was asked for, so the order of the two requests can be checked as well
        // as their number.
        void ShowInProperties(const QString &page, Object *) override { shown << page; }
        QStringList shown;
    } pages;
    InteractionServices::Install(&pages);
    Interface controller;
    Open();
    Go(m_dir.Path());
    // Nothing chosen: nothing handed on.
    Recorder().Clear();
    QTest::mouseClick(Button("SetStencil"), Qt::LeftButton);
    EXPECT_FALSE(Recorder().LogContains(QStringLiteral("Stencil set to")));

    QTest::mouseClick(Item("b.png"), Qt::LeftButton);
    QTest::mouseClick(Button("SetStencil"), Qt::LeftButton);
    EXPECT_TRUE(Recorder().LogContains(QStringLiteral("Stencil set to ") + Path("b.png")));
    EXPECT_TRUE(controller.m_cStencil.m_bState);
    QTest::mouseClick(Button("SetPlane"), Qt::LeftButton);
    EXPECT_TRUE(Recorder().LogContains(QStringLiteral("Image plane set to ") + Path("b.png")));
    EXPECT_EQ(pages.shown, QStringList({"Stencil", "ImagePlane"}));
    EXPECT_EQ(scene.m_pActiveCamera->m_cImagePlane.m_sFileName, Path("b.png"));
    // The browser is destroyed while the scene and the controller still live. The services are
    // then uninstalled because pages is a local object, and the recorder, which outlives the test,
    // must not keep the path of a folder about to be deleted.
    m_browser.reset();
    InteractionServices::Install(nullptr);
    Recorder().tempFolder.clear();
}

// Answers the folder question with a fixed folder.
class FolderAnswer : public GUI::ModalDialogs {
public:
    // Returns at once without opening a window, so the click that asks does not wait for a person.
    // The caption is kept for the test to compare.
    QString GetExistingDirectory(QWidget *, const QString &caption, const QString &start) override
    {
        asked << caption;
        return answer;
    }
    QString answer;
    QStringList asked;
};

TEST_F(ImageBrowserTest, TheBookmarksButtonShowsItsWholeTextInAWindowOfItsOwn)
{
    // The browser's window from the Windows menu, made as narrow as a person can make it.
    GUI::ImageBrowserDialog window(nullptr, "Image Browser");
    window.show();
    window.resize(400, 300);
    QApplication::processEvents();
    const auto *button = window.findChild<QPushButton *>(QStringLiteral("BookmarksButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Bookmarks"));
    // The button may not be narrower than its text needs, with 150 as the most it can ask for. A
    // hint of 90 allows 90 to 150; a hint of 170 leaves exactly 150.
    EXPECT_GE(button->width(), std::min(button->sizeHint().width(), 150));
    EXPECT_LE(button->width(), 150);
}

TEST_F(ImageBrowserTest, TheToolRowOpensFoldersFitsRotatesAndMovesTheInfoLine)
{
    FolderAnswer folders;
    folders.answer = Path("alpha");
    GUI::ModalDialogs::Install(&folders);
    Open();
    QTest::mouseClick(Button("OpenDirectory"), Qt::LeftButton);
    // Uninstalled as soon as the question is answered, since folders is a local object.
    GUI::ModalDialogs::Install(nullptr);
    Filled();
    EXPECT_EQ(folders.asked, QStringList{"Select a directory"});
    EXPECT_EQ(m_browser->GetFolder(), Path("alpha"));
    EXPECT_EQ(Captions(), QStringList{"inner.png"});

    Go(m_dir.Path());
    QTest::mouseClick(Item("a.tif"), Qt::LeftButton);
    ImageWidget *widget = m_browser->GetImageWidget();
    QTest::mouseClick(Button("RotateLeft"), Qt::LeftButton);
    // A quarter turn left from 0 is given as 270, not as -90.
    EXPECT_EQ(widget->GetRotation(), 270);
    QTest::mouseClick(Button("RotateRight"), Qt::LeftButton);
    EXPECT_EQ(widget->GetRotation(), 0);
    QTest::mouseClick(Button("ScaleToFit"), Qt::LeftButton);
    const QSize view = m_browser->GetImageArea()->viewport()->size();
    // The expected zoom is worked out from the 16 x 16 picture, unrotated, and the viewport as it
    // is now. The box then shows that zoom as text even though it need not be one of its entries.
    EXPECT_DOUBLE_EQ(widget->GetZoom(), ImageWidget::FitScale(16, 16, 0, view.width(), view.height()));
    EXPECT_EQ(m_browser->GetZoomBox()->currentText(), Browser::ZoomText(widget->GetZoom()));
    // Choosing a zoom leaves fit mode.
    m_browser->GetZoomBox()->setCurrentIndex(6);
    EXPECT_FALSE(Button("ScaleToFit")->isChecked());
    EXPECT_DOUBLE_EQ(widget->GetZoom(), 0.5);

    QTest::mouseClick(Button("HideShow"), Qt::LeftButton);
    EXPECT_FALSE(m_browser->GetThumbnailList()->isVisible());
    QTest::mouseClick(Button("HideShow"), Qt::LeftButton);
    EXPECT_TRUE(m_browser->GetThumbnailList()->isVisible());
    auto *top = m_browser->findChild<QFrame *>(QStringLiteral("InfoFrame"))->parentWidget();
    // The row's place within its parent: moved below the viewer it has a larger y, and a second
    // click brings back the old one. The events are processed before each reading because a layout
    // moves its widgets when the loop runs.
    const int above = top->y();
    QTest::mouseClick(Button("UpDown"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_GT(top->y(), above);
    QTest::mouseClick(Button("UpDown"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(top->y(), above);
}

TEST(ImageBrowserDialog, TheRegistryMakesThePanelByItsClassName)
{
    ASSERT_NE(guitest::Application(), nullptr);
    // Emptied first, so that the dialog registered next has index 0.
    GUI::DialogFactory::Clear();
    GUI::ImageBrowserDialog::Register();
    EXPECT_EQ(GUI::DialogFactory::GetTitle(0), QStringLiteral("Image Browser"));
    std::unique_ptr<QWidget> panel(GUI::DialogFactory::CreateByName(QStringLiteral("ImageBrowserDialog"), nullptr, "p"));
    auto *dialog = qobject_cast<GUI::ImageBrowserDialog *>(panel.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GUI::ImageBrowserDialog::First(), dialog);
    EXPECT_EQ(dialog->GetBrowser()->objectName(), QStringLiteral("ImageBrowser"));
    // Destroying the panel also takes it out of what First finds. The registry is emptied again
    // afterwards, as it is shared by the whole test program.
    panel.reset();
    EXPECT_EQ(GUI::ImageBrowserDialog::First(), nullptr);
    GUI::DialogFactory::Clear();
}

}  // namespace
