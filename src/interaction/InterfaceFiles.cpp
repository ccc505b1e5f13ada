// Opening, saving and exporting from the controller: the command line, the recent files
// and the file commands open through OpenFile, and closing or replacing a scene asks first.
// The window's dialogs are reached through FileServices; message boxes through the shell.
#include "interaction/Interface.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/benchmark/BenchmarkRecorder.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/files/ImportUVCommand.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerMoves.h"
#include "mesh/object/Object.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/object/VertexIdRefusal.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
QString Tr(const char *text) { return QCoreApplication::translate("Interface", text); }

void Warn(const QString &text)
{
    General::Shell().ShowMessage(General::ShellServices::kWarning, Tr("Error"), text);
}

// A length for the status line, to three figures.
QString Distance(float length) { return QString::number(double(length), 'g', 3); }

// A refusal (red) is kept in the log as well.
void Status(const char *text, int state)
{
    if (state == 2)
        Log("%s\n", text);
    General::Shell().SetStatusMessage(Tr(text), state);
}

// The name with its extension replaced by (or, without one, extended by) `extension`. Only
// the file's own name counts: a dot in a folder name is no extension.
QString WithExtension(const QString &name, const QString &extension)
{
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > slash ? name.left(dot) + extension : name + extension;
}

// The objects of an import that never joined the scene.
void DeleteChain(Object *first)
{
    while (first) {
        Object *next = first->m_pNextObject;
        delete first;
        first = next;
    }
}

// The group of a file of several that pairs with the target's shown level by vertex id; none
// when the file holds one group or none pairs.
Object *PairedGroup(Object &target, Object &first)
{
    if (!first.m_pNextObject)
        return nullptr;
    for (Object *each = &first; each; each = each->m_pNextObject)
        if (VertexIdRefusal(target, *each).isEmpty())
            return each;
    return nullptr;
}

// Loads a scene or imports a mesh as the open command does; false when nothing was read.
bool OpenSceneOrMesh(Scene &scene, const QString &name, const QString &suffix, bool import)
{
    if (suffix == QLatin1String("TEV"))
        return scene.Load(name, import, true);
    return scene.Import(name, import, suffix == QLatin1String("BIO"), true) != nullptr;
}
// The objects whose levels cannot come back whole from the hard drive (a file their parked
// faces wait in is gone, cut short or changed), with the reasons, one line each. With
// `selectedOnly`, of the objects an export of the selection writes.
std::vector<const Object *> ObjectsWithLostLevels(const Scene &scene, QStringList &reasons, bool selectedOnly = false)
{
    std::vector<const Object *> lost;
    for (const Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        if (QString reason; (!selectedOnly || object->HasSelectedFaces()) && object->ParkedFilesLost(reason)) {
            lost.push_back(object);
            reasons << Tr("%1: %2.").arg(object->GetObjectName(), reason);
        }
    return lost;
}

// Asks whether to save the scene without the objects whose levels were lost; true to go on.
// A scene whose every object lost them is offered too: the file then holds the rest (the
// cameras, lights, materials and tools) and opens, where a refusal would keep nothing.
bool AgreeToLeaveOut(const Scene &scene, const std::vector<const Object *> &lost, const QStringList &reasons,
                     const QString &file, bool exporting = false)
{
    const QString told = Tr("The levels of these objects could not be read back from the hard drive:\n%1")
                             .arg(reasons.join(QLatin1Char('\n')));
    QStringList names;
    for (const Object *object : lost)
        names << object->GetObjectName();
    const QString what =
        exporting ? Tr("Exporting now writes the selected faces to %1 without those of %2: they stay here as they are.")
        : int(lost.size()) == scene.GetObjectCount()
            ? Tr("Saving now writes the scene to %1 without %2, so the file holds no object: what "
                 "those objects hold is lost from the file, and they stay here as they are.")
            : Tr("Saving now writes the rest of the scene to %1 without %2: what those objects hold "
                 "is lost from the file, and they stay here as they are.");
    enum { kLeaveOut, kCancel };
    const QString text = told + QLatin1Char('\n') + what.arg(file, names.join(QStringLiteral(", ")));
    // An export's question offers an export: the button says what it does.
    const QString title = exporting ? Tr("Export Selection") : Tr("Save");
    const QString leaveOut = exporting ? Tr("Export without them") : Tr("Save without them");
    const int answer = General::Shell().AskQuestion(title, text, {leaveOut, Tr("Cancel")}, kCancel, kCancel);
    if (answer != kLeaveOut) {
        General::Shell().SetStatusMessage((exporting ? Tr("Not exported: the levels of %1 could not be read back.")
                                                     : Tr("Not saved: the levels of %1 could not be read back."))
                                              .arg(names.join(QStringLiteral(", "))),
                                          2);
        return false;
    }
    Log("Saving %s without %s: their levels could not be read back\n", QFile::encodeName(file).constData(),
        names.join(QStringLiteral(", ")).toUtf8().constData());
    return true;
}

// True when every object with selected faces lost its levels' files: an export of the
// selection would leave them all out and write an empty file. Says so, and why, instead.
bool OnlyLostObjectsSelected(const Scene &scene)
{
    QStringList reasons;
    const std::vector<const Object *> lost = ObjectsWithLostLevels(scene, reasons, true);
    if (lost.empty())
        return false;
    for (const Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        if (object->HasSelectedFaces() && std::find(lost.begin(), lost.end(), object) == lost.end())
            return false;
    QStringList names;
    for (const Object *object : lost)
        names << object->GetObjectName();
    General::Shell().ShowMessage(
        General::ShellServices::kWarning, Tr("Export Selection"),
        Tr("Nothing would be written: the selected faces all belong to objects whose levels could not be read "
           "back from the hard drive:\n%1")
            .arg(reasons.join(QLatin1Char('\n'))));
    General::Shell().SetStatusMessage(
        Tr("Not exported: the levels of %1 could not be read back.").arg(names.join(QStringLiteral(", "))), 2);
    return true;
}

}  // namespace

bool Interface::AskSaveFileName(QString &name, const QString &caption, const QString &folder, const QString &filter,
                                const QStringList &typedFormats)
{
    QString chosenFilter;
    name = FileHost().GetSaveFileName(caption, folder, filter, chosenFilter);
    if (name.isEmpty())
        return false;
    const QString typed = QLatin1Char('.') + QFileInfo(name).suffix().toLower();
    const int dot = int(chosenFilter.indexOf(QLatin1Char('.')));
    if (dot >= 0 && !typedFormats.contains(typed))
        name = WithExtension(name, chosenFilter.mid(dot, 4));
    if (!QFileInfo::exists(name))
        return true;
    enum { kYes, kNo, kCancel };
    const int answer =
        General::Shell().AskQuestion(Tr("Overwrite"), Tr("%1 already exists. Do you want to overwrite it?").arg(name),
                                     {Tr("Yes"), Tr("No"), Tr("Cancel")}, kYes, kCancel);
    if (answer == kNo)
        name.clear();
    return answer != kCancel;
}

bool Interface::AskSaveModified(const QString &caption)
{
    Scene *scene = Scene::GetCurrent();
    // Played-back input asks no one; the recorded session's answer is in its file lines.
    if (!scene || m_bPlayback || !scene->DiffersFromFile())
        return false;
    enum { kSave, kDontSave, kCancel };
    const int answer = General::Shell().AskQuestion(caption, Tr("Scene was modified. Do you wish to save?"),
                                                    {Tr("Save"), Tr("Don't save"), Tr("Cancel")}, kSave, kCancel);
    if (answer == kSave)
        return !SaveScene(false);
    return answer != kDontSave;
}

bool Interface::SaveScene(bool saveAs)
{
    Scene *scene = Scene::GetCurrent();
    // A replayed Ctrl+S neither asks nor writes over the user's files.
    if (!scene || m_bPlayback)
        return false;
    QString name = saveAs ? QString() : scene->m_sFileName;
    while (name.isEmpty()) {
        if (!AskSaveFileName(name, Tr("Choose a file"), FileHost().GetSceneFolder(), Tr("Tevrin files (*.tev)")))
            return false;
        if (!name.isEmpty() && QFileInfo(name).suffix() != QLatin1String("tev")) {
            Warn(Tr("File extension must be tev"));
            name.clear();
        }
    }
    m_iCurrentKey = 0;
    m_iModifiers = 0;
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".tev");
    name = QFileInfo(name).absoluteFilePath();

    // Objects whose levels the hard drive lost are left out when the person agrees, so that
    // the rest of the scene is kept; the scene stays modified, as the file lacks them.
    QStringList reasons;
    const std::vector<const Object *> lost = ObjectsWithLostLevels(*scene, reasons);
    if (!lost.empty() && !AgreeToLeaveOut(*scene, lost, reasons, name))
        return false;
    if (FileHost().KeepsBackup() && QFileInfo::exists(name)) {
        const QString backup = WithExtension(name, QStringLiteral(".bak"));
        QFile::remove(backup);
        if (!QFile::copy(name, backup))
            Log("Could not keep the backup %s\n", QFile::encodeName(backup).constData());
    }
    // The scene writes a temporary file and renames it over the old one only when it is
    // complete, so a failed save leaves the old file, the scene's name and the caption as
    // they were.
    const QString previousName = scene->m_sFileName;
    scene->m_aLeftOutOfSaves = lost;
    const bool saved = FileHost().CompressesScenes() ? scene->Save(name, true) : scene->Save(name, true, name);
    scene->m_aLeftOutOfSaves.clear();
    if (!saved) {
        scene->m_sFileName = previousName;
        return false;
    }
    // Objects left out of the file keep the scene unsaved, whatever an undo finds.
    if (!lost.empty())
        MarkUnrecordedChange();
    InteractionHost().SetSceneCaption(name);
    InteractionHost().ResetSaveReminder();
    AddRecentFile(name);
    return true;
}

void Interface::NewScene()
{
    if (AskSaveModified(Tr("New scene")))
        return;
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    Log("Clear scene\n");
    const Commands::BeforeCommand before;
    m_lSelection.clear();
    SetActiveObject(nullptr);
    scene->Clear(true);
    InteractionHost().SetSceneCaption(QString());
    m_cHit = PickHit();
    // The note that the history went follows the command's own word.
    Commands::SayDone(before, Tr("cleared."));
    InteractionHost().ResetSaveReminder();
    Redraw();
    InteractionHost().RefreshLayers();
    InteractionHost().RefreshObjectList();
}

void Interface::AddRecentFile(const QString &file) { FileHost().AddRecentFile(file); }

void Interface::OpenFile(bool import, const QString &fileName, int mode)
{
    m_iCurrentKey = 0;
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    if (mode != 0 && !m_pActiveObject) {
        Status("ERROR: An active object is needed for this operation!", 2);
        return;
    }
    // A layer or texture coordinates would change a locked object.
    if (mode != 0 && m_pActiveObject->m_bLocked) {
        Commands::SayLocked(mode == 1 ? "No layer imported" : "No texture coordinates imported", {m_pActiveObject});
        return;
    }
    if (mode == 2 && m_pActiveObject->m_pActiveLevel && m_pActiveObject->m_pActiveLevel->GetLevelIndex() != 0) {
        Status("ERROR: This operation can be used only on level 0 meshes!", 2);
        return;
    }
    QStringList files;
    if (!fileName.isEmpty()) {
        files << fileName;
    } else {
        // A replayed Ctrl+O opens no dialog: the file line recorded after it replays the choice.
        if (m_bPlayback)
            return;
        const QString filter =
            Tr("All Formats (*.tev *.obj *.bio);;Tevrin Scene (*.tev);;OBJ (*.obj);;Binary Objects (*.bio)");
        const QString folder = FileHost().GetSceneFolder();
        if (import)
            files = FileHost().GetOpenFileNames(Tr("Import file"), folder, filter);
        else if (const QString file = FileHost().GetOpenFileName(Tr("Open file"), folder, filter); !file.isEmpty())
            files << file;
        if (files.isEmpty())
            return;
    }
    m_iModifiers = 0;
    if (!import && AskSaveModified(Tr("Load Scene")))
        return;
    const Commands::BeforeCommand before;
    const int objectsBefore = scene->GetObjectCount();
    m_lSelection.clear();
    ImportChoice choice;
    // Written with a few digits, a mesh of kilometres matches its corners as one of millimetres.
    if (const float side = mode == 2 ? m_pActiveObject->GetAABB().GetMaxSize() : 0.0f; side > 0.0f && std::isfinite(side))
        choice.tolerance = ImportChoice::kPositionShare * side;
    if (mode == 0)
        SetActiveObject(nullptr);
    else if (!m_bPlayback && !FileHost().AskImportOptions(mode == 2, choice))
        return;

    bool anyOpened = false;
    for (const QString &file : files) {
        const QString name = QFileInfo(file).absoluteFilePath();
        FileHost().SetSceneFolder(QFileInfo(name).absolutePath());
        const QString suffix = QFileInfo(name).suffix().toUpper();
        if (suffix != QLatin1String("TEV") && suffix != QLatin1String("OBJ") && suffix != QLatin1String("BIO")) {
            Warn(Tr("Unknown file format: %1 cannot be read. Tevrin reads meshes from OBJ (.obj) and BIO (.bio) "
                    "files and scenes from .tev files.")
                     .arg(QDir::toNativeSeparators(name)));
            break;
        }
        if (mode != 0) {
            anyOpened = ImportInto(name, suffix, mode, choice) || anyOpened;
            continue;
        }
        if (suffix == QLatin1String("OBJ") && m_pRecorder)
            m_pRecorder->WriteImport(name, import, 0);
        if (!OpenSceneOrMesh(*scene, name, suffix, import))
            continue;
        anyOpened = true;
        // Only a replacing load names the scene; a merged scene keeps its own name.
        if (!import || suffix != QLatin1String("TEV")) {
            if (!import)
                InteractionHost().SetSceneCaption(scene->m_sFileName);
            AddRecentFile(name);
        }
    }

    m_lSelection.clear();
    InteractionHost().RefreshObjectList();
    m_cHit = PickHit();
    if (anyOpened && mode == 0) {
        // What the read said ("done.", or a warning), then that the history went with it (a
        // layer or texture coordinates import says its own).
        int state = 0;
        const QString said = General::Shell().GetStatusMessage(state);
        Commands::SayDone(before, said, state);
    }
    if (anyOpened && !import)
        InteractionHost().ResetSaveReminder();
    // The Layers list shows the active object's layers: an opened scene's first mesh, or the
    // first an import brought.
    if (mode == 0 && scene->m_pObjects) {
        Object *brought = import ? scene->GetObject(objectsBefore) : nullptr;
        SetActiveObject(brought ? brought : scene->m_pObjects);
    }
    if (mode == 1)
        InteractionHost().RefreshLayers();
    if (scene->m_pActiveCamera && InteractionHost().HasView()) {
        scene->m_pActiveCamera->ResetViewRegion(false);
        InteractionHost().RepaintView();
    }
}

bool Interface::ImportInto(const QString &name, const QString &suffix, int mode, const ImportChoice &choice)
{
    Scene *scene = Scene::GetCurrent();
    if (suffix == QLatin1String("TEV")) {
        // Reading a scene file would replace the scene's materials and history; a layer or
        // texture coordinates come from a mesh file.
        Status("ERROR: Layers and texture coordinates are imported from mesh files (.obj, .bio).", 2);
        return false;
    }
    if (m_pRecorder)
        m_pRecorder->WriteImport(name, true, mode);
    // Reading the file changes no object: only a change the import makes marks the scene.
    Object *first = scene->Import(name, true, suffix == QLatin1String("BIO"), false);
    if (!first)
        return false;
    Object *target = m_pActiveObject;
    bool imported = true;
    QString layerSource;
    if (mode == 2) {
        imported = ImportUVFrom(*target, *first, name, choice, !m_bPlayback);
    } else {
        // A file of several levels (Export Levels of a level shown beside coarser faces writes
        // a group per level) gives the group of the level shown.
        Object *group = choice.matchMode == 0 ? PairedGroup(*target, *first) : nullptr;
        Object &from = group ? *group : *first;
        layerSource = from.GetObjectName();
        imported = target->ImportLayer(from, choice.matchMode, choice.isolate, choice.tolerance);
        // The status line says what failed; a file the ids cannot pair says why in a box.
        if (const QString why = imported || choice.matchMode != 0 ? QString() : VertexIdRefusal(*target, from);
            !why.isEmpty())
            General::Shell().CriticalMessage(
                Tr("The file %1 cannot be imported as a layer. %2").arg(QDir::toNativeSeparators(name), why));
    }
    QString leftOut;
    if (mode == 1 && first->m_pNextObject && imported)
        leftOut = Tr(" Of its groups, %1 was taken; the others belong to other levels, each taken when its level is "
                     "shown.")
                      .arg(layerSource);
    DeleteChain(first);
    if (imported) {
        // A layer read from a file does not go through the history (texture coordinates
        // emptied it above).
        MarkUnrecordedChange();
        Log(" Import completed\n");
        const SubdivLevel &level = target->m_pActiveLevel ? *target->m_pActiveLevel : *target;
        if (const Layer3D *layer = mode == 1 ? target->GetActiveLayer() : nullptr) {
            const QString said = Tr("Imported %1 as the layer %2 on level %3 of %4.")
                                     .arg(QFileInfo(name).fileName(), layer->GetName())
                                     .arg(level.GetLevelIndex())
                                     .arg(target->GetObjectName());
            // Paired by order, a list written in another order that maps the mesh onto
            // itself has the level's faces: only how far its vertices land tells it.
            const LayerLevel *data = choice.matchMode == 0 ? layer->GetLevel(&level) : nullptr;
            if (const LayerMoves moves = data ? MeasureMoves(*data, level) : LayerMoves{}; moves.Far())
                General::Shell().SetStatusMessage(
                    said + Tr(" But half of its vertices land %1 or more from their places on the level, up to %2, "
                              "where the level is %3 across: its vertices may be listed in another order than the "
                              "level's. Ctrl+Z takes the layer away; a file that carries the level's UV coordinates "
                              "pairs its vertices by them with Match By UV Position.")
                               .arg(Distance(moves.median), Distance(moves.farthest), Distance(moves.across)) +
                        leftOut,
                    1);
            else
                General::Shell().SetStatusMessage(said + leftOut, 0);
        }
    }
    return imported;
}

void Interface::Export(bool levels)
{
    Scene *scene = Scene::GetCurrent();
    if (!scene)
        return;
    // Nothing to export is refused before any file window opens, in red as its words say.
    if (!scene->m_pObjects) {
        Status("ERROR: No objects in the scene.", 2);
        return;
    }
    if (!levels && !scene->HasSelectedFaces()) {
        Status("ERROR: Nothing is selected! Select the faces to export first: Edit > Select All (Ctrl+A), or the "
               "Faces tool (V).",
               2);
        return;
    }
    std::vector<SubdivLevel *> list;
    bool uv = false;
    if (levels) {
        for (Object *object = scene->m_pObjects; object; object = object->m_pNextObject)
            for (SubdivLevel *level = object; level; level = level->m_pNext)
                if (HasShownSelection(*level)) {
                    list.push_back(level);
                    uv = uv || level->m_iTCCount > 0;
                }
        if (list.empty()) {
            Status("You must select a level to export! Pick its row in the Object List, or show it and select "
                   "its faces (Ctrl+A).",
                   2);
            return;
        }
    }
    if (m_bPlayback)
        return;
    if (!levels && OnlyLostObjectsSelected(*scene))
        return;
    QString filter = Tr("Object files (*.obj);;Tevrin files (*.tev)");
    if (levels)
        filter.prepend(Tr("Binary Objects (*.bio);;"));
    // A typed extension the command can write names the format a person wants, whatever
    // filter is shown (".tev" from Export Levels only points to Export Selection).
    const QStringList typedFormats = levels ? QStringList{QStringLiteral(".bio"), QStringLiteral(".obj")}
                                            : QStringList{QStringLiteral(".obj"), QStringLiteral(".tev")};
    QString name;
    while (name.isEmpty())
        if (!AskSaveFileName(name, Tr("Choose a file"), FileHost().GetExportFolder(), filter, typedFormats))
            return;
    m_iCurrentKey = 0;
    name = QFileInfo(name).absoluteFilePath();
    const QString suffix = QFileInfo(name).suffix().toLower();

    if (levels) {
        if (suffix == QLatin1String("tev")) {
            Status("To export as .tev please choose Export Selection function", 2);
            return;
        }
        ExportChoice choice;
        if (!FileHost().AskExportOptions(list.size() > 1, uv, choice))
            return;
        scene->ExportLevels(name, choice.perLevelFiles, choice.regenerate, choice.texCoords, list);
        return;
    }
    if (suffix != QLatin1String("tev") && suffix != QLatin1String("obj")) {
        Status("Incorrect file type for Export Selection", 2);
        return;
    }
    // Objects whose levels the hard drive lost are left out when the person agrees, as a save
    // leaves them out: the selected faces of the others are written.
    QStringList reasons;
    const std::vector<const Object *> lost = ObjectsWithLostLevels(*scene, reasons, true);
    if (!lost.empty() && !AgreeToLeaveOut(*scene, lost, reasons, name, true))
        return;
    scene->m_aLeftOutOfSaves = lost;
    if (suffix == QLatin1String("tev")) {
        // A partial export is no save: the scene keeps its own name and unsaved state.
        const QString sceneName = scene->m_sFileName;
        scene->Save(name, false);
        scene->m_sFileName = sceneName;
    } else {
        scene->ExportFaces(name, true);
    }
    scene->m_aLeftOutOfSaves.clear();
}

void Interface::RunCommandOption(const char *name)
{
    try {
        m_cEventHandler.OnUserEvent(eventMenuOption, name);
    } catch (const General::Error &error) {
        General::Shell().SetStatusMessage(error.GetMessage(), 2);
    }
}
