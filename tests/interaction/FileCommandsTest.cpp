/*
 * Drives saving, opening, importing and exporting through the controller, with dialogs and message
 * boxes answered from lists. Each test queues its answers first, runs the function, and then
 * compares the files on disk with the scene's name, its modified mark, the caption and the recent
 * list. The order of the answers matters, because a name that is refused brings the dialog back
 * and takes the next one. An empty list of save answers acts as a cancelled dialog, which is how
 * several tests end a save.
 */
#include "FileFixtures.h"

#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "operations/selection/SelectionHost.h"
#include "platform/ZipArchive.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

class FileCommands : public FileTest {
protected:
    void TearDown() override
    {
        // The base fixture does not take this host out, so it is done here, before the rest is
        // torn down.
        Operations::SelectionHost::Install(nullptr);
        FileTest::TearDown();
    }
    Object *ImportCube()
    {
        Object *object = m_scene->Import(Cube(), true, false, true);
        // This check does not stop the test, so a failed import hands a null pointer to the
        // caller.
        EXPECT_NE(object, nullptr);
        return object;
    }
    // Hidden files are listed too, so a leftover temporary file shows up even if its name starts
    // with a dot. QDir sorts by name, which lets the tests compare whole lists.
    QStringList FilesInFolder() const { return QDir(Path(QString())).entryList(QDir::Files | QDir::Hidden); }
};

// No filter is set, so the scripted dialog reports the first one offered. Its extension is added
// to "scene" and replaces the one in "other.old". For "a.b/inner" only the last part of the path
// may be searched for a dot; otherwise the file would end up as "a.tev".
TEST_F(FileCommands, SaveAsTakesItsExtensionFromTheChosenFilter)
{
    ImportCube();
    QDir(Path(QString())).mkdir(QStringLiteral("a.b"));
    const struct {
        const char *answer;
        const char *saved;
    } cases[] = {
        {"scene", "scene.tev"},
        {"other.old", "other.tev"},
        // A dot in a folder name is no extension.
        {"a.b/inner", "a.b/inner.tev"},
    };
    for (const auto &c : cases) {
        m_files.saveAnswers = {Path(QLatin1String(c.answer))};
        // Marked anew in each round, so the cleared mark after the save is the work of that save.
        m_scene->Unsaved().Mark();
        ASSERT_TRUE(m_interface->SaveScene(true)) << c.answer;
        const QString saved = Path(QLatin1String(c.saved));
        EXPECT_TRUE(QFileInfo::exists(saved)) << c.saved;
        EXPECT_TRUE(ZipArchive::LooksLikeZip(saved));
        EXPECT_EQ(m_scene->m_sFileName, saved);
        EXPECT_FALSE(m_scene->Unsaved().Marked());
        EXPECT_EQ(m_captions.captions.last(), saved);
        EXPECT_EQ(m_files.recent.last(), saved);
    }
}

TEST_F(FileCommands, TheOverwriteQuestionAsksAgainOrEndsTheSave)
{
    ImportCube();
    const QString existing = Path(QStringLiteral("old.tev"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The values are the positions of the buttons in the message box, since an answer is given as
    // an index.
    enum { kYes, kNo, kCancel };
    // "No" brings the dialog back; the second name is new.
    m_files.saveAnswers = {existing, Path(QStringLiteral("new.tev"))};
    Recorder().answers = {kNo};
    ASSERT_TRUE(m_interface->SaveScene(true));
    // Two dialogs: one for the name that was turned down and one for the new name.
    EXPECT_EQ(m_files.calls.count(QStringLiteral("save Choose a file")), 2);
    EXPECT_EQ(m_scene->m_sFileName, Path(QStringLiteral("new.tev")));
    EXPECT_EQ(Bytes(existing), QByteArray("keep me"));
    ASSERT_FALSE(Recorder().boxes.isEmpty());
    EXPECT_EQ(Recorder().boxes[0], QStringLiteral("Overwrite: ") + existing +
                                       QStringLiteral(" already exists. Do you want to overwrite it?"));

    // "Cancel" ends the save without writing and without renaming the scene.
    m_files.saveAnswers = {existing};
    Recorder().answers = {kCancel};
    EXPECT_FALSE(m_interface->SaveScene(true));
    EXPECT_EQ(Bytes(existing), QByteArray("keep me"));
    EXPECT_EQ(m_scene->m_sFileName, Path(QStringLiteral("new.tev")));

    // "Yes" writes over it.
    m_files.saveAnswers = {existing};
    Recorder().answers = {kYes};
    EXPECT_TRUE(m_interface->SaveScene(true));
    EXPECT_TRUE(ZipArchive::LooksLikeZip(existing));
}

// Both names are refused, the second because the extension is compared with its case. The third
// dialog finds the list empty, answers with no name and so ends the save: three dialogs, two error
// boxes and no file.
TEST_F(FileCommands, OnlyTevNamesAreSavedAndACancelledDialogSavesNothing)
{
    ImportCube();
    // A filter without an extension keeps the typed one, which must be "tev".
    m_files.saveFilter = QStringLiteral("All files (*)");
    m_files.saveAnswers = {Path(QStringLiteral("mesh.obj")), Path(QStringLiteral("mesh.TEV"))};
    EXPECT_FALSE(m_interface->SaveScene(true));
    EXPECT_EQ(m_files.calls.count(QStringLiteral("save Choose a file")), 3);
    EXPECT_EQ(Recorder().boxes, QStringList({QStringLiteral("Error: File extension must be tev"),
                                             QStringLiteral("Error: File extension must be tev")}));
    EXPECT_TRUE(FilesInFolder().isEmpty());
    EXPECT_TRUE(m_captions.captions.isEmpty());
}

// A failed save is no save: the old file, the scene's name, the caption and the recent
// list stay as they were.
TEST_F(FileCommands, AFailedSaveChangesNeitherFileNorNameNorCaption)
{
    ImportCube();
    const QString first = Path(QStringLiteral("first.tev"));
    m_files.saveAnswers = {first};
    ASSERT_TRUE(m_interface->SaveScene(true));
    const QByteArray saved = Bytes(first);
    const QString blocked = Path(QStringLiteral("blocked.tev"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("read-only");
    }
    // Both files are made read-only, so the plain save and the save under a new name each meet a
    // target they may not replace.
    ASSERT_EQ(::chmod(QFile::encodeName(blocked).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(first).constData(), 0444), 0);
    const QStringList captions = m_captions.captions;
    const QStringList recent = m_files.recent;
    // A failed save has to leave this mark set, or the changes could be dropped later without a
    // question.
    m_scene->Unsaved().Mark();

    EXPECT_FALSE(m_interface->SaveScene(false));
    m_files.saveAnswers = {blocked};
    // Agrees to overwrite, so the save gets past the question and fails at the file itself.
    Recorder().answers = {0};
    EXPECT_FALSE(m_interface->SaveScene(true));

    EXPECT_EQ(Bytes(first), saved);
    EXPECT_EQ(Bytes(blocked), QByteArray("read-only"));
    EXPECT_EQ(m_scene->m_sFileName, first);
    EXPECT_TRUE(m_scene->Unsaved().Marked());
    EXPECT_EQ(m_captions.captions, captions);
    EXPECT_EQ(m_files.recent, recent);
    // The complete list also shows that no half-written or temporary file stays behind.
    EXPECT_EQ(FilesInFolder(), QStringList({QStringLiteral("blocked.tev"), QStringLiteral("first.tev")}));
}

// Each round saves an empty scene, adds the cube and saves again under the same name. The second
// save has to differ from the first, and with backups on "scene.bak" must hold the first save byte
// for byte. Without backups "scene.tev" is the one file left.
TEST_F(FileCommands, SavesKeepABackupWhenAskedAndLeaveNoTemporaryFiles)
{
    for (const bool keepBackup : {false, true}) {
        SCOPED_TRACE(keepBackup);
        // The second round starts from an empty folder, so its file list holds nothing from the
        // first.
        for (const QString &file : FilesInFolder())
            QFile::remove(Path(file));
        m_scene->Clear(true);
        m_files.keepBackup = keepBackup;
        const QString name = Path(QStringLiteral("scene.tev"));
        m_files.saveAnswers = {name};
        ASSERT_TRUE(m_interface->SaveScene(true));
        const QByteArray before = Bytes(name);
        ImportCube();
        ASSERT_TRUE(m_interface->SaveScene(false));
        EXPECT_NE(Bytes(name), before);
        if (keepBackup) {
            EXPECT_EQ(Bytes(Path(QStringLiteral("scene.bak"))), before);
            EXPECT_EQ(FilesInFolder(), QStringList({QStringLiteral("scene.bak"), QStringLiteral("scene.tev")}));
        } else {
            EXPECT_EQ(FilesInFolder(), QStringList({QStringLiteral("scene.tev")}));
        }
        // The saved scene opens again with its object.
        m_scene->MatchesFile();
        m_interface->OpenFile(false, name, 0);
        EXPECT_EQ(m_scene->GetObjectCount(), 1);
    }
}

TEST_F(FileCommands, UncompressedScenesAreSavedAsPlainStreamsAndOpenWithoutAMessage)
{
    ImportCube();
    m_files.compress = false;
    const QString name = Path(QStringLiteral("plain.tev"));
    m_files.saveAnswers = {name};
    ASSERT_TRUE(m_interface->SaveScene(true));
    EXPECT_FALSE(ZipArchive::LooksLikeZip(name));
    m_scene->Clear(true);
    // Drops what was reported so far, so the check below sees the messages of the opening alone.
    Recorder().messages.clear();
    m_interface->OpenFile(false, name, 0);
    EXPECT_EQ(m_scene->GetObjectCount(), 1);
    EXPECT_TRUE(Recorder().messages.isEmpty());
    EXPECT_TRUE(Recorder().boxes.isEmpty());
}

// A result of true tells the caller to stop. An unmodified scene and "Don't save" give false, and
// so does a save that succeeds; "Cancel" gives true, and so does "Save" when no file name follows.
TEST_F(FileCommands, AskingToSaveAModifiedScene)
{
    enum { kSave, kDontSave, kCancel };
    EXPECT_FALSE(m_interface->AskSaveModified(QStringLiteral("New scene")));
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << "an unmodified scene asks nothing";
    m_scene->Unsaved().Mark();
    Recorder().answers = {kDontSave};
    EXPECT_FALSE(m_interface->AskSaveModified(QStringLiteral("New scene")));
    Recorder().answers = {kCancel};
    EXPECT_TRUE(m_interface->AskSaveModified(QStringLiteral("New scene")));
    // "Save" with a cancelled save dialog: the caller must stop.
    Recorder().answers = {kSave};
    EXPECT_TRUE(m_interface->AskSaveModified(QStringLiteral("New scene")));
    // The scene is still marked, because the cancelled dialog saved nothing, so the question comes
    // again and this time gets a name.
    m_files.saveAnswers = {Path(QStringLiteral("asked.tev"))};
    Recorder().answers = {kSave};
    EXPECT_FALSE(m_interface->AskSaveModified(QStringLiteral("New scene")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("asked.tev"))));
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QLatin1String("New scene: Scene was modified. Do you wish to save?")));
}

TEST_F(FileCommands, NewSceneEmptiesSceneAndHistoryUnlessCancelled)
{
    ImportCube();
    m_scene->m_sFileName = Path(QStringLiteral("named.tev"));
    // Makes the scene count as modified, so that NewScene has to ask.
    Interface::MarkUnrecordedChange();
    // Button 2 is "Cancel" and keeps the scene; button 1, used further down, drops the changes
    // without saving.
    Recorder().answers = {2};
    m_interface->NewScene();
    EXPECT_EQ(m_scene->GetObjectCount(), 1) << "cancelled";

    Recorder().answers = {1};
    // The count is compared with its value just before the call, so earlier resets do not matter.
    const int resets = m_captions.reminderResets;
    m_interface->NewScene();
    EXPECT_EQ(m_scene->GetObjectCount(), 0);
    EXPECT_TRUE(m_scene->m_sFileName.isEmpty());
    EXPECT_EQ(m_captions.captions.last(), QString());
    EXPECT_EQ(m_captions.reminderResets, resets + 1);
    // The new scene is as good as saved: an undo with nothing to take leaves nothing to save.
    EXPECT_FALSE(m_scene->Unsaved().Marked());
    Interface::UndoRedo(Interface::UndoStack());
    EXPECT_FALSE(m_scene->Unsaved().Marked());
    // Emptying the scene must still leave a camera to view it with.
    EXPECT_NE(m_scene->m_pActiveCamera, nullptr);
}

// The three files are taken in order. The first cube is imported, the text file stops the loop
// with one error box, and the second cube is not reached. One object and one recent entry are
// left.
TEST_F(FileCommands, AnUnknownFileStopsTheOpenAfterTheFilesBeforeIt)
{
    m_files.openAnswers = {Cube(), Path(QStringLiteral("notes.txt")), Cube()};
    m_interface->OpenFile(true, QString(), 0);
    EXPECT_EQ(m_files.calls, QStringList({QStringLiteral("open many Import file")}));
    EXPECT_EQ(m_scene->GetObjectCount(), 1);
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes[0].startsWith(QStringLiteral("Error: Unknown file format: ") +
                                               Path(QStringLiteral("notes.txt"))))
        << Recorder().boxes[0].toStdString();
    EXPECT_EQ(m_files.recent, QStringList({Cube()}));
    // The folder of the last file named, whatever its kind.
    EXPECT_EQ(m_files.sceneFolder, QFileInfo(Path(QStringLiteral("notes.txt"))).absolutePath());
    EXPECT_EQ(m_interface->m_pActiveObject, m_scene->m_pObjects);
}

// Only a successful replacing load names the scene and joins the recent list.
TEST_F(FileCommands, CaptionAndRecentListFollowOnlyASuccessfulReplacingLoad)
{
    ImportCube();
    const QString saved = Path(QStringLiteral("two words.tev"));
    m_files.saveAnswers = {saved};
    ASSERT_TRUE(m_interface->SaveScene(true));
    // The save above filled both lists, so they are emptied before the loads are judged.
    m_captions.captions.clear();
    m_files.recent.clear();

    m_interface->OpenFile(false, Path(QStringLiteral("missing.tev")), 0);
    EXPECT_TRUE(m_captions.captions.isEmpty());
    EXPECT_TRUE(m_files.recent.isEmpty());

    // The first argument asks for a merge: the saved cube joins the one in the scene, which makes
    // two, while the scene keeps its name.
    m_interface->OpenFile(true, saved, 0);
    EXPECT_EQ(m_scene->GetObjectCount(), 2) << "merged";
    EXPECT_TRUE(m_captions.captions.isEmpty());
    EXPECT_TRUE(m_files.recent.isEmpty());
    EXPECT_EQ(m_scene->m_sFileName, saved);

    // The merge changed the scene, so it is declared unmodified here; otherwise the replacing load
    // would first ask whether to save.
    m_scene->MatchesFile();
    m_interface->OpenFile(false, saved, 0);
    EXPECT_EQ(m_scene->GetObjectCount(), 1);
    EXPECT_EQ(m_captions.captions, QStringList({saved}));
    EXPECT_EQ(m_files.recent, QStringList({saved}));
}

// A partial export is no save: quitting still asks, and Ctrl+S still writes the scene's own file.
TEST_F(FileCommands, ExportingTheSelectionKeepsTheScenesNameAndModifiedFlag)
{
    Object *object = ImportCube();
    m_scene->m_sFileName = Path(QStringLiteral("whole.tev"));
    m_scene->Unsaved().Mark();
    m_interface->Export(false);
    EXPECT_EQ(Recorder().statusMessages.last(),
              QStringLiteral("ERROR: Nothing is selected! Select the faces to export first: Edit > Select All "
                             "(Ctrl+A), or the Faces tool (V)."));
    // The refusal has to come before any dialog is opened.
    EXPECT_TRUE(m_files.calls.isEmpty());

    // The flag is set directly in the face record, so the object's count of selected faces is
    // raised along with it. HasSelectedFaces confirms that the scene sees the selection.
    LevelBits::SetSelected(object->m_pQuads[0], true);
    ++object->m_iSelectedFaces;
    ASSERT_TRUE(m_scene->HasSelectedFaces());
    const QString part = Path(QStringLiteral("part.tev"));
    m_files.saveAnswers = {part};
    m_files.saveFilter = QStringLiteral("Tevrin files (*.tev)");
    m_interface->Export(false);
    EXPECT_TRUE(ZipArchive::LooksLikeZip(part));
    EXPECT_EQ(m_scene->m_sFileName, Path(QStringLiteral("whole.tev")));
    EXPECT_TRUE(m_scene->Unsaved().Marked());

    // Export Selection does not write this format, even when the filter lets any name through.
    m_files.saveAnswers = {Path(QStringLiteral("part.bio"))};
    m_files.saveFilter = QStringLiteral("All files (*)");
    m_interface->Export(false);
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("Incorrect file type for Export Selection"));
}

// An export with nothing to write is refused, in red as its words say, before any file window
// opens: a name typed and options chosen would be asked for nothing.
TEST_F(FileCommands, AnExportWithNothingToWriteSaysSoBeforeAskingForAFile)
{
    // The order of the cases matters: the first two need an empty scene, and the cube imported for
    // the third stays for the fourth.
    const struct {
        bool object, levels;
        const char *words;
    } cases[] = {{false, false, "ERROR: No objects in the scene."},
                 {false, true, "ERROR: No objects in the scene."},
                 {true, false,
                  "ERROR: Nothing is selected! Select the faces to export first: Edit > Select All (Ctrl+A), or the "
                  "Faces tool (V)."},
                 {true, true,
                  "You must select a level to export! Pick its row in the Object List, or show it and select its "
                  "faces (Ctrl+A)."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        if (c.object && !m_scene->m_pObjects)
            ImportCube();
        m_files.calls.clear();
        // An answer is ready on purpose: if a dialog did open, it would show in the calls, and a
        // file written under this name would be found.
        m_files.saveAnswers = {Path(QStringLiteral("nothing.obj"))};
        m_interface->Export(c.levels);
        EXPECT_TRUE(m_files.calls.isEmpty()) << m_files.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(Recorder().statusMessages.last(), QLatin1String(c.words));
        EXPECT_EQ(Recorder().statusStates.back(), 2);
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("nothing.obj"))));
    }
}

// "Export UVs" is offered only when a selected level has texture coordinates to write.
TEST_F(FileCommands, ExportingLevelsOffersUVsOnlyWhenTheLevelsHaveThem)
{
    Object *object = ImportCube();
    LevelBits::SetSelected(object->m_pQuads[0], true);
    ++object->m_iSelectedFaces;
    // Declining the options ends the export after the recorded call, so both rounds can use the
    // same name without a question about overwriting.
    m_files.acceptOptions = false;
    const unsigned coordinates = object->m_iTCCount;
    ASSERT_GT(coordinates, 0u);
    const struct {
        unsigned count;
        const char *call;
    } cases[] = {{coordinates, "export options with UVs"}, {0, "export options"}};
    for (const auto &c : cases) {
        // Zero makes the object look as if it had no texture coordinates; the real count is put
        // back after the loop.
        object->m_iTCCount = c.count;
        m_files.calls.clear();
        m_files.saveAnswers = {Path(QStringLiteral("levels.obj"))};
        m_files.saveFilter = QStringLiteral("Object files (*.obj)");
        m_interface->Export(true);
        EXPECT_EQ(m_files.calls.filter(QStringLiteral("export")), QStringList({QLatin1String(c.call)})) << c.count;
    }
    object->m_iTCCount = coordinates;
}

// Export Levels: a typed ".obj" or ".bio" chooses the format whatever filter is shown;
// any other name takes the filter's extension.
TEST_F(FileCommands, ExportingLevelsKeepsATypedFormatAndOtherwiseTakesTheFilters)
{
    // An empty filter lets the scripted dialog report the first one offered, which stands for
    // "bio" here. So "exp4" becomes "exp4.bio" and "exp6.tev" becomes "exp6.bio", while "exp5.txt"
    // takes "obj" from its filter. "exp2.OBJ" keeps its capitals, so a typed format is recognised
    // in either case.
    Object *object = ImportCube();
    LevelBits::SetSelected(object->m_pQuads[0], true);
    ++object->m_iSelectedFaces;
    const struct {
        const char *typed, *filter, *written;
    } cases[] = {
        {"exp1.obj", "", "exp1.obj"},
        {"exp2.OBJ", "", "exp2.OBJ"},
        {"exp3.bio", "Object files (*.obj)", "exp3.bio"},
        {"exp4", "", "exp4.bio"},
        {"exp5.txt", "Object files (*.obj)", "exp5.obj"},
        {"exp6.tev", "", "exp6.bio"},
    };
    for (const auto &c : cases) {
        m_files.saveAnswers = {Path(QLatin1String(c.typed))};
        m_files.saveFilter = QLatin1String(c.filter);
        m_interface->Export(true);
        const QString written = Path(QLatin1String(c.written));
        ASSERT_TRUE(QFileInfo::exists(written)) << c.typed << " " << qPrintable(FilesInFolder().join(' '));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // OBJ is text made of records; BIO is binary.
        const bool text = QFileInfo(written).suffix().toLower() == QLatin1String("obj");
        // A zero byte in the first 4096 bytes marks the file as binary. This catches a file that
        // has the right name but was written in the other format.
        EXPECT_EQ(!file.read(4096).contains('\0'), text) << c.typed;
    }
    // ".tev" in its own filter still points to Export Selection, and writes nothing.
    const QStringList before = FilesInFolder();
    m_files.saveAnswers = {Path(QStringLiteral("exp7.tev"))};
    m_files.saveFilter = QStringLiteral("Tevrin files (*.tev)");
    m_interface->Export(true);
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("To export as .tev please choose Export Selection function"));
    EXPECT_EQ(FilesInFolder(), before);
}

// The last argument of OpenFile selects the kind of import. Kind 1 is refused without an active
// object, and kind 2 is refused while level 1 is the active level. Both refusals come before any
// dialog.
TEST_F(FileCommands, LayerAndUVImportsNeedAnActiveLevelZeroObject)
{
    m_interface->OpenFile(true, Cube(), 1);
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("ERROR: An active object is needed for this operation!"));
    Object *object = ImportCube();
    ASSERT_TRUE(object->Subdivide());
    m_interface->SetActiveObject(object);
    object->m_pActiveLevel = object->GetLevel(1);
    m_interface->OpenFile(true, Cube(), 2);
    EXPECT_EQ(Recorder().statusMessages.last(), QStringLiteral("ERROR: This operation can be used only on level 0 meshes!"));
    EXPECT_TRUE(m_files.calls.isEmpty());
    // A declined options dialog imports nothing.
    m_files.acceptOptions = false;
    m_interface->OpenFile(true, Cube(), 1);
    EXPECT_EQ(m_files.calls, QStringList({QStringLiteral("import options")}));
    // The one object is the cube from ImportCube, so neither the refused imports nor the declined
    // one added anything.
    EXPECT_EQ(m_scene->GetObjectCount(), 1);
}

// Each command has to make exactly one call. No answers are queued, so the file dialogs come back
// empty and the open, import and save commands end there.
TEST_F(FileCommands, TheCommandsReachTheirFunctions)
{
    const struct {
        const char *handler;
        const char *call;
    } cases[] = {
        {"Open", "open Open file"},           {"Import", "open many Import file"},
        {"Save scene as", "save Choose a file"}, {"Texture bake", "texture bake"},
        {"Full screen", "full screen"},       {"Quit", "quit"},
        {"Mesh displace", "mesh displace"},
    };
    for (const auto &c : cases) {
        m_files.calls.clear();
        m_interface->RunCommand(c.handler);
        EXPECT_EQ(m_files.calls, QStringList({QLatin1String(c.call)})) << c.handler;
    }
    // Other events do nothing.
    m_files.calls.clear();
    // These handlers react to their command; a mouse move or a release sent under the same name
    // must not run it a second time.
    Handlers().OnUserEvent(eventMouseMove, "Quit");
    Handlers().OnUserEvent(eventDeactivate, "Open");
    EXPECT_TRUE(m_files.calls.isEmpty());
}

}  // namespace
