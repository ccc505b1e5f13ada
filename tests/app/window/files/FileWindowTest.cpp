// The file and window commands through the real main window, with Qt's file dialogs
// replaced by scripted answers.
#include "WindowFixture.h"

#include "app/settings/Preferences.h"
#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/FileAnswers.h"
#include "support/FileSizeLimit.h"
#include "platform/ZipArchive.h"
#include "foundation/ShellServices.h"
#include "gui/dialogs/PropertiesDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace {

class FileWindowTest : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UseModals(m_modals);
    }
    // Builds the window and opens a torus of `rings` x `sides` quads from torus.obj.
    Interface &OpenTorus(int rings, int sides)
    {
        Build();
        apptest::WriteTorus(File(QStringLiteral("torus.obj")), rings, sides);
        Interface &controller = *m_window->GetInterface();
        controller.OpenFile(false, File(QStringLiteral("torus.obj")), 0);
        return controller;
    }

    testsupport::FileAnswers m_modals;
};

TEST_F(FileWindowTest, SaveAsAndOpenNameTheWindowAndJoinTheRecentFiles)
{
    REQUIRE_WINDOW_GL();
    Build();
    apptest::WriteTorus(File(QStringLiteral("torus.obj")), 6, 4);
    m_window->GetInterface()->OpenFile(false, File(QStringLiteral("torus.obj")), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    m_modals.save = File(QStringLiteral("saved scene"));
    m_window->GetInterface()->RunCommand("Save scene as");
    const QString saved = File(QStringLiteral("saved scene.tev"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral(" - ") + saved)) << qPrintable(m_window->windowTitle());
    EXPECT_EQ(m_window->GetRecentFiles().Files().front(), saved);

    m_window->GetInterface()->RunCommand("New scene");
    EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 0);
    EXPECT_FALSE(m_window->windowTitle().contains(QLatin1String(" - ")));

    m_modals.open = saved;
    m_window->GetInterface()->RunCommand("Open");
    EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    EXPECT_TRUE(m_window->windowTitle().endsWith(saved));
    m_window->GetRecentFiles().Clear();
}

// A save, an export, an open and an import that fail each tell why in a box, of the critical
// or the warning kind, and leave the box's words on the status line, red, in place of an
// earlier command's: a folder that cannot be written (its parent is a regular file; the tests
// run as root, who may write into any folder), a file that is no scene, a file of an unknown
// format and an .obj that holds a letter or a picture. The failed save and export leave the
// scene unsaved, so Exit still asks; the refusals leave it as it was.
TEST_F(FileWindowTest, ASaveAnExportAndAnOpenThatFailSaySoInRed)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    controller.RunCommand("Select all");
    m_modals.accept = true;
    const QString blocker = File(QStringLiteral("a file")), zeros = File(QStringLiteral("zeros.tev"));
    const QString stl = File(QStringLiteral("part.stl")), letter = File(QStringLiteral("letter.obj")),
                  picture = File(QStringLiteral("picture.obj"));
    for (const auto &[path, bytes] :
         {std::pair{blocker, QByteArray("not a folder")}, std::pair{zeros, QByteArray(64, '\0')},
          std::pair{stl, QByteArray("solid part\nendsolid part\n")},
          std::pair{letter, QByteArray("Dear reader,\nthese lines are a letter, not a mesh.\n")},
          std::pair{picture, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02", 24)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    m_window->GetScene()->Unsaved().Mark();
    const struct {
        const char *command;
        QString save, open, import;
    } kCases[] = {
        {"Save scene as", blocker + QStringLiteral("/scene"), QString(), QString()},
        {"Export faces", blocker + QStringLiteral("/faces.obj"), QString(), QString()},
        {"Open", QString(), zeros, QString()},
        {"Import", QString(), QString(), stl},
        {"Import", QString(), QString(), letter},
        {"Import", QString(), QString(), picture},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.command), c.save + c.open + c.import).toStdString());
        Recorder().Clear();
        Tevrin::SetStatusMessage(0, QStringLiteral("done."));
        m_modals.save = c.save;
        m_modals.open = c.open;
        m_modals.import = c.import;
        // The open asks nothing first: the failed save and export left changes to save.
        if (!c.open.isEmpty())
            m_window->GetScene()->MatchesFile();
        controller.RunCommand(c.command);
        // One box, critical or of another kind (recorded as "title: words").
        const QStringList boxes = Recorder().messages + Recorder().boxes;
        ASSERT_EQ(boxes.size(), 1) << qPrintable(boxes.join(QLatin1Char('|')));
        const QString box =
            Recorder().messages.isEmpty() ? Recorder().boxes.front().section(QStringLiteral(": "), 1) : boxes.front();
        EXPECT_EQ(m_window->GetStatusState(), 2) << qPrintable(m_window->GetStatusMessage());
        EXPECT_EQ(QString(m_window->GetStatusMessage()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                  QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 1);
        if (!c.save.isEmpty())
            EXPECT_TRUE(m_window->GetScene()->Unsaved().Marked()) << "the scene reads as saved";
    }
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

// Export Selection with nothing selected is refused in red; an import of a file of an unknown
// format after it fails in a box, whose words then hold the line in red, not the refusal before.
TEST_F(FileWindowTest, ABoxsWordsReplaceAnEarlierCommandsRedLine)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    const QString stl = File(QStringLiteral("part.stl"));
    {
        QFile file(stl);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("solid part\nendsolid part\n");
    }
    Recorder().Clear();
    m_modals.accept = true;
    m_modals.save = File(QStringLiteral("faces.obj"));
    controller.RunCommand("Export faces");
    ASSERT_EQ(m_window->GetStatusState(), 2);
    ASSERT_TRUE(m_window->GetStatusMessage().startsWith(QStringLiteral("ERROR: Nothing is selected!")))
        << qPrintable(m_window->GetStatusMessage());
    ASSERT_TRUE(Recorder().messages.isEmpty() && Recorder().boxes.isEmpty());

    m_modals.import = stl;
    controller.RunCommand("Import");
    const QStringList boxes = Recorder().messages + Recorder().boxes;
    ASSERT_EQ(boxes.size(), 1) << qPrintable(boxes.join(QLatin1Char('|')));
    const QString box =
        Recorder().messages.isEmpty() ? Recorder().boxes.front().section(QStringLiteral(": "), 1) : boxes.front();
    EXPECT_EQ(m_window->GetStatusState(), 2);
    EXPECT_EQ(QString(m_window->GetStatusMessage()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
              QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

TEST_F(FileWindowTest, FullScreenTogglesWithMaximisedAndTextureBakeShowsItsWindow)
{
    REQUIRE_WINDOW_GL();
    Build();
    m_window->GetInterface()->RunCommand("Full screen");
    EXPECT_TRUE(m_window->isFullScreen());
    m_window->GetInterface()->RunCommand("Full screen");
    EXPECT_FALSE(m_window->isFullScreen());
    EXPECT_TRUE(m_window->isMaximized());

    m_window->GetInterface()->RunCommand("Texture bake");
    bool shown = false;
    for (QWidget *widget : m_window->findChildren<QWidget *>())
        shown = shown || (widget->windowTitle() == QLatin1String("Texture Baking") && widget->isVisible());
    EXPECT_TRUE(shown);
}

TEST_F(FileWindowTest, LayerImportsAndLevelExportsAskTheirOptionsAndACancelDoesNothing)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    const QString torus = File(QStringLiteral("torus.obj"));
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    const Object *object = m_window->GetScene()->GetObject(0);
    const int layers = object->LayerCount();

    controller.OpenFile(true, torus, 1);
    EXPECT_EQ(m_modals.ran, QStringList({"Import Options"}));
    EXPECT_EQ(object->LayerCount(), layers);
    m_modals.accept = true;
    controller.OpenFile(true, torus, 1);
    EXPECT_EQ(object->LayerCount(), layers + 1);

    controller.RunCommand("Select all");
    m_modals.ran.clear();
    m_modals.accept = false;
    m_modals.save = File(QStringLiteral("levels.bio"));
    controller.RunCommand("Export levels");
    EXPECT_EQ(m_modals.ran, QStringList({"Export Options"}));
    EXPECT_FALSE(QFileInfo::exists(m_modals.save));
    m_modals.accept = true;
    controller.RunCommand("Export levels");
    EXPECT_TRUE(QFileInfo::exists(m_modals.save));
}

// The files in `folder`, hidden ones too.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(FileWindowTest, ExportsOnAFullDiskKeepTheOldFileAndNameItOnce)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(24, 16);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    controller.RunCommand("Select all");
    m_modals.accept = true;
    const QByteArray old = QByteArray("# the person's earlier export\n").repeated(50);
    const struct {
        const char *command;
        const char *file;
        bool exists;
    } cases[] = {
        {"Export faces", "faces.obj", true},   {"Export faces", "new faces.obj", false},
        {"Export levels", "levels.obj", true}, {"Export levels", "levels.bio", true},
        {"Export levels", "new levels.bio", false},
    };
    for (const auto &c : cases) {
        const QString folder = File(QStringLiteral("out"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + QLatin1String(c.file);
        if (c.exists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        Recorder().Clear();
        Recorder().answers = {0, 0};  // yes, write over the file
        m_modals.save = target;
        {
            // Writes past 1 KB fail as on a full disk; the export needs more.
            FileSizeLimit full(1024);
            controller.RunCommand(c.command);
        }
        const QStringList messages = Recorder().messages;
        EXPECT_EQ(QFileInfo(target).size(), c.exists ? old.size() : 0) << c.file;
        EXPECT_EQ(messages.size(), 1) << c.file << ": " << qPrintable(messages.join(QLatin1Char('|')));
        for (const QString &message : messages) {
            EXPECT_TRUE(message.contains(target)) << qPrintable(message);
            EXPECT_FALSE(message.contains(QLatin1String("/."))) << qPrintable(message);
        }
        // The old bytes stay whole; a new name is not left as a partial file; nothing hidden stays.
        EXPECT_EQ(FilesIn(folder), c.exists ? QStringList{QLatin1String(c.file)} : QStringList()) << c.file;
        if (c.exists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old) << c.file;
        }
        // With room again the same export replaces the file.
        Recorder().Clear();
        Recorder().answers = {0};
        controller.RunCommand(c.command);
        EXPECT_TRUE(Recorder().messages.isEmpty()) << c.file;
        EXPECT_EQ(FilesIn(folder), QStringList{QLatin1String(c.file)}) << c.file;
        EXPECT_GT(QFileInfo(target).size(), 1024) << c.file;
    }
}

// Export Selection: a typed extension it can write chooses the format whatever filter the
// dialog shows, and the question before writing over a file names it.
TEST_F(FileWindowTest, ExportSelectionKeepsATypedFormatAndNamesTheFileItWouldOverwrite)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(8, 6);
    controller.RunCommand("Select all");
    const struct {
        const char *typed, *written;
        bool zip;
    } cases[] = {{"part.tev", "part.tev", true}, {"part.obj", "part.obj", false}, {"part.txt", "part.obj", false}};
    for (const auto &c : cases) {
        const QString folder = File(QStringLiteral("sel"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        m_modals.save = folder + QLatin1Char('/') + QLatin1String(c.typed);
        controller.RunCommand("Export faces");
        const QString written = folder + QLatin1Char('/') + QLatin1String(c.written);
        EXPECT_EQ(FilesIn(folder), QStringList{QLatin1String(c.written)}) << c.typed;
        EXPECT_EQ(ZipArchive::LooksLikeZip(written), c.zip) << c.typed;

        // The same export again asks before writing over the file, by its name; No keeps it.
        Recorder().Clear();
        Recorder().answers = {1};
        m_modals.save = written;
        const qint64 size = QFileInfo(written).size();
        controller.RunCommand("Export faces");
        ASSERT_FALSE(Recorder().boxes.isEmpty()) << c.typed;
        EXPECT_EQ(Recorder().boxes[0],
                  QStringLiteral("Overwrite: ") + written + QStringLiteral(" already exists. Do you want to overwrite it?"));
        EXPECT_EQ(QFileInfo(written).size(), size) << c.typed;
    }
}

TEST_F(FileWindowTest, ExportLevelsThatCannotMakeAFileSaysWhichAndThatItStopped)
{
    REQUIRE_WINDOW_GL();
    Build();
    Interface &controller = *m_window->GetInterface();
    for (const char *name : {"a.obj", "b.obj", "c.obj"}) {
        apptest::WriteTorus(File(QLatin1String(name)), 6, 4);
        controller.OpenFile(true, File(QLatin1String(name)), 0);
    }
    Scene &scene = *m_window->GetScene();
    ASSERT_EQ(scene.GetObjectCount(), 3);
    // The second object's file name is longer than a file system takes.
    scene.GetObject(0)->SetObjectName(QStringLiteral("first"));
    scene.GetObject(1)->SetObjectName(QString(300, QLatin1Char('x')));
    scene.GetObject(2)->SetObjectName(QStringLiteral("third"));
    controller.RunCommand("Select all");
    m_modals.accept = true;
    m_modals.tick = QStringList{QStringLiteral("separate")};
    const QString folder = File(QStringLiteral("levels"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_modals.save = folder + QStringLiteral("/out.obj");
    Recorder().Clear();
    controller.RunCommand("Export levels");
    // What was written stays; the person is told which file failed and that the export stopped.
    EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("out_first_0.obj")});
    const QStringList messages = Recorder().messages;
    ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join(QLatin1Char('|')));
    EXPECT_TRUE(messages.front().contains(folder + QStringLiteral("/out_") + QString(300, QLatin1Char('x'))))
        << qPrintable(messages.front());
    // The box gives the reason and says how far the export got, not only the status line a
    // narrow window cuts.
    EXPECT_TRUE(messages.front().contains(QLatin1String("the name is longer than a file system takes")))
        << qPrintable(messages.front());
    EXPECT_TRUE(messages.front().contains(QLatin1String("1 of 3 files written"))) << qPrintable(messages.front());
    EXPECT_TRUE(m_window->GetStatusMessage().contains(QLatin1String("Export stopped")))
        << qPrintable(m_window->GetStatusMessage());
}

// `bytes` zero bytes in `path` (sparse: nothing is written).
bool WriteZeros(const QString &path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

// An archive at `path` whose one entry is `bytes` zero bytes.
bool WriteZippedZeros(const QString &path, qint64 bytes)
{
    const QString plain = path + QStringLiteral(".plain");
    ZipArchive zip;
    const bool ok = WriteZeros(plain, bytes) && zip.Create(path) && zip.AddFile(plain, QStringLiteral("scene")) &&
                    zip.Compress(1) && zip.Close();
    QFile::remove(plain);
    return ok;
}

TEST_F(FileWindowTest, FilesOfZerosAndArchivesThatUnpackPastAnySceneAreRefusedAndTheSceneStays)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    m_modals.save = File(QStringLiteral("kept"));
    controller.RunCommand("Save scene as");
    const QString title = m_window->windowTitle();
    ASSERT_TRUE(title.endsWith(File(QStringLiteral("kept.tev")))) << qPrintable(title);
    const QString temp = General::Shell().TempFolder();

    const QString zeros = File(QStringLiteral("zeros.tev")), zipped = File(QStringLiteral("zipped zeros.tev")),
                  bomb = File(QStringLiteral("bomb.tev"));
    ASSERT_TRUE(WriteZeros(zeros, 1 << 20));
    ASSERT_TRUE(WriteZippedZeros(zipped, 1 << 20));
    // 256 MB of zeros in well under 2 MB: no scene packs like that.
    ASSERT_TRUE(WriteZippedZeros(bomb, qint64(256) << 20));
    ASSERT_LT(QFileInfo(bomb).size(), 2 << 20);
    const QStringList tempBefore = QDir(temp).entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : {zeros, zipped, bomb})
        for (const bool fromMenu : {false, true}) {
            SCOPED_TRACE(qPrintable(file + (fromMenu ? QStringLiteral(" from File > Open") : QStringLiteral(" as the "
                                                                                                          "start's file"))));
            Recorder().Clear();
            if (fromMenu) {
                m_modals.open = file;
                controller.RunCommand("Open");
            } else {
                controller.OpenFile(false, file, 0);  // what the start does with the file it is given
            }
            const QStringList shown = Recorder().messages + Recorder().boxes;
            ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join(QLatin1Char('|')));
            EXPECT_TRUE(shown.front().contains(file)) << qPrintable(shown.front());
            EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 1);
            EXPECT_EQ(m_window->windowTitle(), title);
            EXPECT_NE(m_window->GetStatusMessage(), QStringLiteral("done."));
            EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden), tempBefore);
        }
}

// Each refusal of a save, an open or an export names the file and the reason, says only what
// is true, and reaches the person in a box (the save's also in the log); the scene stays.
TEST_F(FileWindowTest, RefusedFilesAreNamedWithTheirReason)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    const QString cut = File(QStringLiteral("cut.tev")), empty = File(QStringLiteral("empty.tev")),
                  zeros = File(QStringLiteral("zeros.tev"));
    {
        // An archive cut short: the first half of a scene saved small.
        m_window->GetPreferences()->SmallFileSize = true;
        m_modals.save = File(QStringLiteral("whole"));
        controller.RunCommand("Save scene as");
        m_window->GetPreferences()->SmallFileSize = false;
        QFile whole(File(QStringLiteral("whole.tev")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        ASSERT_TRUE(ZipArchive::LooksLikeZip(whole.fileName()));
        QFile half(cut);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(bytes.left(bytes.size() / 2));
        QFile none(empty);
        ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(WriteZeros(zeros, 4096));
    const QString missingFolder = File(QStringLiteral("no such folder"));
    const QString exported = File(QStringLiteral("new export.obj"));
    const auto open = [&](const QString &file) {
        return [&, file] {
            m_modals.open = file;
            controller.RunCommand("Open");
        };
    };
    const struct {
        const char *name;
        std::function<void()> act;
        QString file;
        QStringList says;
        QStringList never;
        bool logged;
    } cases[] = {
        {"save into a missing folder",
         [&] {
             m_modals.save = missingFolder + QStringLiteral("/scene");
             controller.RunCommand("Save scene as");
         },
         missingFolder + QStringLiteral("/scene.tev"),
         {QStringLiteral("Cannot open file for output!"), QStringLiteral("the folder %1 does not exist").arg(missingFolder)},
         {},
         true},
        {"open an empty file", open(empty), empty,
         {QStringLiteral("Cannot open file for input!"), QStringLiteral("the file is empty")}, {}, false},
        {"open an archive cut short", open(cut), cut,
         {QStringLiteral("Cannot open file for input!"), QStringLiteral("the archive is damaged or cut short")}, {}, false},
        {"open a file of zeros", open(zeros), zeros, {QStringLiteral("version 0")}, {QStringLiteral("too new")}, false},
        {"export the selection to a new name on a full disk",
         [&] {
             controller.RunCommand("Select all");
             m_modals.accept = true;
             m_modals.save = exported;
             FileSizeLimit full(64);
             controller.RunCommand("Export faces");
         },
         exported, {QStringLiteral("File too large"), QStringLiteral("no file was made")},
         {QStringLiteral("old file stays")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        const qint64 mark = apptest::LogLength();
        c.act();
        const QStringList shown = Recorder().messages + Recorder().boxes;
        ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join(QLatin1Char('|')));
        const QString &text = shown.front();
        EXPECT_TRUE(text.contains(c.file)) << qPrintable(text);
        for (const QString &part : c.says)
            EXPECT_TRUE(text.contains(part)) << qPrintable(text);
        for (const QString &part : c.never)
            EXPECT_FALSE(text.contains(part)) << qPrintable(text);
        if (c.logged)
            EXPECT_TRUE(apptest::LogSince(mark).contains(text)) << qPrintable(apptest::LogSince(mark));
        EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(exported));
}

}  // namespace

// A Properties page whose node went with the scene shows what the opened scene gives it, and
// the floating page the Windows menu opens shows what the docked one does; a page with
// nothing to show says how to fill it.
TEST_F(FileWindowTest, PropertiesPagesShowTheOpenedScenesObjectByEveryRoad)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    controller.RunCommand("Select all");
    m_modals.save = File(QStringLiteral("torus scene"));
    controller.RunCommand("Save scene as");
    const QString saved = File(QStringLiteral("torus scene.tev"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    const Object *imported = m_window->GetScene()->GetObject(0);
    GUI::PropertiesDialog *docked = GUI::PropertiesDialog::First();
    ASSERT_NE(docked, nullptr);
    ASSERT_EQ(docked->GetTypeName(), QStringLiteral("Geometry"));
    ASSERT_EQ(docked->GetNode(), m_window->GetScene()->GetObject(0));

    m_modals.open = saved;
    controller.RunCommand("Open");
    Settle();
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    const Object *opened = m_window->GetScene()->GetObject(0);
    ASSERT_NE(opened, imported);
    EXPECT_EQ(docked->GetTypeName(), QStringLiteral("Geometry"));
    EXPECT_EQ(docked->GetNode(), opened);
    EXPECT_NE(docked->GetPanel(), nullptr);
    EXPECT_TRUE(docked->GetShownName().startsWith(opened->General::Node::GetName())) << qPrintable(docked->GetShownName());

    // The pick stays on the docked page when the selection is emptied: the Windows menu's
    // page shows the same object.
    controller.RunCommand("Deselect all");
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Properties"), QStringLiteral("Geometry")});
    GUI::PropertiesDialog *floating = nullptr;
    for (auto *page = GUI::PropertiesDialog::First(); page; page = static_cast<GUI::PropertiesDialog *>(page->GetNext()))
        if (page->isWindow())
            floating = page;
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetNode(), opened);
    EXPECT_EQ(floating->findChild<QLabel *>(QStringLiteral("hint")), nullptr);
    floating->close();

    controller.RunCommand("Save scene");
    controller.RunCommand("New scene");
    Settle();
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 0);
    EXPECT_EQ(docked->GetNode(), nullptr) << qPrintable(docked->GetTypeName() + docked->GetShownName());
    const QLabel *hint = docked->findChild<QLabel *>(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Select an object to see its geometry here."));
}

// New Scene, Open and Import empty the undo history: each says so once after its own word,
// and only when the history held something.
TEST_F(FileWindowTest, NewSceneOpenAndImportSayTheHistoryWent)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    const QString emptied = QStringLiteral(" The undo history was emptied: earlier changes can no longer be undone or redone.");
    controller.RunCommand("Select all");
    controller.OpenFile(true, File(QStringLiteral("torus.obj")), 0);
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 2);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done.") + emptied);
    controller.OpenFile(true, File(QStringLiteral("torus.obj")), 0);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done."));

    controller.RunCommand("Select all");
    m_modals.save = File(QStringLiteral("three"));
    controller.RunCommand("Save scene as");
    ASSERT_TRUE(QFileInfo::exists(File(QStringLiteral("three.tev"))));
    controller.RunCommand("Select all");
    controller.RunCommand("Save scene");
    m_modals.open = File(QStringLiteral("three.tev"));
    controller.RunCommand("Open");
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("done.") + emptied);
    controller.RunCommand("Deselect all");
    controller.RunCommand("Save scene");
    controller.RunCommand("New scene");
    EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 0);
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("cleared.") + emptied);
    controller.RunCommand("New scene");
    EXPECT_EQ(m_window->GetStatusMessage(), QStringLiteral("cleared."));
}

namespace {

// The whole of a file, or nothing when it cannot be read.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file put where the temporary folder was, as long as it lives; the folder then comes back.
class FileInPlaceOfFolder {
public:
    explicit FileInPlaceOfFolder(const QString &folder) : m_folder(folder), m_kept(folder + QStringLiteral(".kept"))
    {
        QFile file(m_folder);
        m_ok = QDir().rename(m_folder, m_kept) && file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0;
    }
    ~FileInPlaceOfFolder()
    {
        QFile::remove(m_folder);
        QDir().rename(m_kept, m_folder);
    }
    bool Ok() const { return m_ok; }

private:
    QString m_folder, m_kept;
    bool m_ok = false;
};

}  // namespace

// A scene with levels, opened while a file stands where the temporary folder was (a cleaner
// or a person put it there): its levels have nowhere to keep their files. The open is refused
// in red on the status line, naming the folder and the system's reason, never
// calling the file damaged; the file is byte for byte as it was, and opens once the folder is
// back.
TEST_F(FileWindowTest, AnOpenWithNoFolderForTheLevelsNamesTheFolderAndWhyAndLeavesTheFileAsItWas)
{
    REQUIRE_WINDOW_GL();
    Interface &controller = OpenTorus(6, 4);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ShiftModifier);
    ASSERT_EQ(m_window->GetScene()->m_pObjects->LevelCount(), 2);
    m_modals.save = File(QStringLiteral("levels"));
    controller.RunCommand("Save scene as");
    const QString scene = File(QStringLiteral("levels.tev"));
    const QByteArray saved = Bytes(scene);
    ASSERT_FALSE(saved.isEmpty());
    controller.RunCommand("New scene");
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 0);

    const QString temp = General::Shell().TempFolder();
    {
        const FileInPlaceOfFolder file(temp);
        ASSERT_TRUE(file.Ok());
        Recorder().Clear();
        m_modals.open = scene;
        controller.RunCommand("Open");
        const QString told = m_window->GetStatusMessage();
        EXPECT_EQ(m_window->GetStatusState(), 2) << qPrintable(told);
        EXPECT_TRUE(told.contains(QStringLiteral("folder %1: ").arg(QDir::toNativeSeparators(temp))))
            << qPrintable(told);
        EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << qPrintable(told);
        EXPECT_FALSE(told.contains(QLatin1String("damaged"))) << qPrintable(told);
        EXPECT_EQ(m_window->GetScene()->GetObjectCount(), 0);
    }
    EXPECT_EQ(Bytes(scene), saved);

    controller.RunCommand("Open");
    EXPECT_NE(m_window->GetStatusState(), 2) << qPrintable(m_window->GetStatusMessage());
    ASSERT_EQ(m_window->GetScene()->GetObjectCount(), 1);
    EXPECT_EQ(m_window->GetScene()->m_pObjects->LevelCount(), 2);
}
