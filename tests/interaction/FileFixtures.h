/*
 * ScriptedFiles and CaptionInteraction take the place of the real file dialogs and window, and
 * FileTest installs both over the base fixture. A test fills the answer lists before it calls the
 * controller and reads calls, recent and captions afterwards. Save answers and menu choices are
 * used up one by one, while the open answers stay for the next dialog. Files are written to a
 * folder of their own below the temporary directory, so a test can compare the complete list of
 * files.
 */
#pragma once
// The controller over a scene with scripted file dialogs: the save and open dialogs answer
// from lists, every dialog and recent-file entry is recorded, and the window's caption too.

#include "InteractionFixtures.h"

#include "foundation/Stream.h"
#include "interaction/files/FileServices.h"
#include "mesh/object/Object.h"
#include "UndoableEdits.h"
#include "interaction/undo/OperationFactory.h"
#include "mesh/object/MeshEdits.h"
#include "scene/SceneGlobals.h"
#include "scene/SceneServices.h"

#include <QDir>
#include <QFile>

class ScriptedFiles : public FileServices::Quiet {
public:
    QString GetSaveFileName(const QString &caption, const QString &folder, const QString &filter,
                            QString &chosenFilter) override
    {
        // The caption becomes part of the entry, so a test can tell which dialog was opened and
        // count how often.
        calls << QStringLiteral("save ") + caption;
        // Filters are separated by ";;". Without a filter set by the test the first one counts as
        // chosen, as in a dialog left untouched.
        chosenFilter = saveFilter.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : saveFilter;
        // An empty name is what a cancelled dialog returns, so running out of answers ends a loop
        // that keeps asking.
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString GetOpenFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        calls << QStringLiteral("open ") + caption;
        // The answer is not removed, so each later open dialog gets the same file.
        return openAnswers.isEmpty() ? QString() : openAnswers.first();
    }
    QStringList GetOpenFileNames(const QString &caption, const QString &folder, const QString &filter) override
    {
        calls << QStringLiteral("open many ") + caption;
        return openAnswers;
    }
    bool AskImportOptions(bool uv, ImportChoice &choice) override
    {
        calls << QStringLiteral("import options");
        return acceptOptions;
    }
    bool AskExportOptions(bool severalLevels, bool uv, ExportChoice &choice) override
    {
        // Records whether UVs were offered, because the options themselves are left at their
        // defaults.
        calls << (uv ? QStringLiteral("export options with UVs") : QStringLiteral("export options"));
        return acceptOptions;
    }
    int ChooseFromMenu(const QList<MenuRow> &rows, const QPoint &globalPosition) override
    {
        menus.append(rows);
        // With no choice queued the menu counts as dismissed, which is -1.
        return menuChoices.isEmpty() ? -1 : menuChoices.takeFirst();
    }
    QString GetSceneFolder() const override { return sceneFolder; }
    void SetSceneFolder(const QString &folder) override { sceneFolder = folder; }
    bool KeepsBackup() const override { return keepBackup; }
    bool CompressesScenes() const override { return compress; }
    void AddRecentFile(const QString &file) override { recent << file; }
    void ShowTextureBake() override { calls << QStringLiteral("texture bake"); }
    void ShowMeshDisplace() override { calls << QStringLiteral("mesh displace"); }
    void ToggleFullScreen() override { calls << QStringLiteral("full screen"); }
    void Quit() override { calls << QStringLiteral("quit"); }
    void ShowProperties(const QString &type, General::Node *node, bool lock) override
    {
        calls << QStringLiteral("properties %1%2").arg(type, lock ? QStringLiteral(" locked") : QString());
    }
    void EditMaterial(General::Node *material) override { calls << QStringLiteral("edit material"); }

    QStringList saveAnswers;
    QString saveFilter;
    QStringList openAnswers;
    bool acceptOptions = true;
    QList<int> menuChoices;
    QList<QList<MenuRow>> menus;
    QString sceneFolder;
    bool keepBackup = false;
    bool compress = true;
    QStringList recent;
    QStringList calls;
};

// Adds the caption and the save reminder to what the base class records. An empty entry in
// captions means that the scene has lost its name.
class CaptionInteraction : public RecordingInteraction {
public:
    void SetSceneCaption(const QString &file) override { captions << file; }
    void ResetSaveReminder() override { ++reminderResets; }
    QStringList captions;
    int reminderResets = 0;
};

class FileTest : public InteractionTest {
protected:
    // The base set-up comes first and these services are installed over it. The object operations
    // and undoable edits are registered before a test runs anything that undo has to take back.
    void SetUp() override
    {
        InteractionTest::SetUp();
        InteractionServices::Install(&m_captions);
        FileServices::Install(&m_files);
        InitializeSceneGlobals();
        RegisterObjectOperations();
        InstallUndoableEdits();
        MeshHost::Install(&m_meshHost);
        ASSERT_TRUE(QDir(m_temp.path()).mkpath(QStringLiteral("files")));
        // Whatever the set-up itself reported is dropped, so boxes[0] is the first question of the
        // test.
        Recorder().boxes.clear();
        Recorder().answers.clear();
        Recorder().statusMessages.clear();
    }
    void TearDown() override
    {
        // The services are taken out while m_files and m_meshHost still exist; the installed
        // pointers would otherwise outlive the fixture they point into.
        FileServices::Install(nullptr);
        MeshHost::Install(nullptr);
        SceneServices::Install(nullptr);
        MeshEdits::Install(nullptr);
        InteractionTest::TearDown();
    }

    // Scene files go to a folder of their own, apart from the undo and redo files.
    QString Path(const QString &name) const { return m_temp.filePath(QStringLiteral("files/") + name); }
    static QString Cube() { return QStringLiteral(TEVRIN_TEST_DATA "/obj/assimp_cube.obj"); }
    // A file that cannot be opened gives an empty array, just like an empty file, so a comparison
    // proves something only against content that is not empty.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every object's record (all levels, selection and visibility), byte for byte.
    QByteArray ObjectBytes()
    {
        const QString file = Path(QStringLiteral("objects.stream"));
        {
            // The inner block closes the stream before the file is read back, so the bytes are
            // complete.
            Stream stream(file, true);
            for (Object *object = m_scene->m_pObjects; object; object = object->m_pNextObject)
                EXPECT_TRUE(object->Serialize(stream));
            EXPECT_TRUE(stream.Flush());
        }
        const QByteArray bytes = Bytes(file);
        // Removed again so that the helper file does not appear in a test's list of the folder.
        QFile::remove(file);
        return bytes;
    }

    ScriptedFiles m_files;
    CaptionInteraction m_captions;
    ControllerMeshHost m_meshHost;
};
