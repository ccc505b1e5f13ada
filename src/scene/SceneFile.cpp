// Saving and loading scene files. A save writes a temporary file next to the target and
// renames it over the target only when every byte reached the disk; a load reads into a
// scratch scene and takes its contents only when the whole record was read.
#include "scene/Scene.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "platform/TempFiles.h"
#include "platform/WholeFiles.h"
#include "platform/ZipArchive.h"
#include "scene/SceneServices.h"
#include "scene/SelectionSet.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("Scene", text); }

// The box a failed save shows, naming the file and the reason; the log keeps it too.
QString OutputRefusal(const QString &file, const QString &reason)
{
    const QString text = Tr("Cannot open file for output!\n%1: %2.").arg(file, reason);
    Log("%s\n", text.toUtf8().constData());
    return text;
}

// The box a failed open shows, naming the file and the reason.
QString InputRefusal(const QString &file, const QString &reason)
{
    return Tr("Cannot open file for input!\n%1: %2.").arg(file, reason);
}

// A reason set into a sentence of its own: without the full stop it may end with.
QString Clause(QString reason)
{
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

bool IsArchiveName(const QString &name) { return name.endsWith(QStringLiteral(".tev"), Qt::CaseInsensitive); }

// A file that exists and that nobody may write, or not this user.
bool IsReadOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && ((info.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0);
}

// The hidden files a save makes next to its target: the finished file before its rename,
// and the stream that goes into an archive.
QString SavePrefix(const QFileInfo &target) { return QStringLiteral(".") + target.fileName() + QStringLiteral("."); }
QString StreamPrefix(const QFileInfo &target) { return SavePrefix(target) + QStringLiteral("stream."); }
const QString kLoadPrefix = QStringLiteral("tevload.");

// What a scene archive may unpack to. Scene streams pack at most a few tens to one (float
// positions barely pack); far more is a run of one value, no scene. A small archive may
// always reach the floor, and nothing larger than the memory that would have to hold it.
ZipArchive::Bound SceneUnpackBound()
{
    ZipArchive::Bound bound;
    bound.ratio = 64;
    bound.floor = uint64_t(64) << 20;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        bound.ceiling = uint64_t(pages) * uint64_t(pageSize);
    return bound;
}

}  // namespace

void Scene::SayFailed(const QString &words)
{
    int state = 0;
    General::Shell().GetStatusMessage(state);
    if (state != 2)
        General::Shell().SetStatusMessage(words, 2);
}

bool Scene::Save(const QString &sceneName, bool wholeScene, const QString &file)
{
    General::ShellServices &shell = General::Shell();
    m_sFileName = sceneName;
    shell.SetStatusMessage(Tr("saving..."), 0);
    // A link's regular target is replaced, so that the link stays; anything else is refused.
    QString refusal;
    const QString target = SaveTargetOf(file.isEmpty() ? sceneName : file, &refusal);
    if (target.isEmpty()) {
        Log("%s\n", refusal.toUtf8().constData());
        shell.CriticalMessage(refusal);
        SayFailed(Tr("save error"));
        return false;
    }
    const QFileInfo info(target);
    if (IsReadOnly(target)) {
        shell.CriticalMessage(OutputRefusal(target, Tr("the file is read-only")));
        SayFailed(Tr("save error"));
        return false;
    }
    // What saves that were killed left here goes first.
    RemoveStaleTempFiles(info.absolutePath(), SavePrefix(info));
    RemoveStaleTempFiles(info.absolutePath(), StreamPrefix(info));
    bool ok = false;
    if (!file.isEmpty() || !IsArchiveName(sceneName)) {
        ok = SavePlain(target, wholeScene);
    } else {
        // The stream goes next to the archive (the same disk), then into it. It is read
        // back at once and removed, so only the archive needs to reach the disk; the
        // archive is written to a temporary file and renamed over the target.
        const QString stream = OwnTempFileName(info.absolutePath(), StreamPrefix(info));
        ok = !stream.isEmpty() && WriteStream(stream, target, wholeScene);
        if (stream.isEmpty())
            shell.CriticalMessage(OutputRefusal(target, NewFileRefusal(target)));
        if (ok) {
            ZipArchive zip;
            ok = zip.Create(target) && zip.AddFile(stream, info.completeBaseName()) && zip.Compress(1) && zip.Close();
            if (!ok) {
                const QString text = Tr("The scene was not saved to %1: %2. The file as it was stays.")
                                         .arg(target, Clause(zip.GetLastError()));
                Log("%s\n", text.toUtf8().constData());
                shell.CriticalMessage(text);
            }
        }
        if (!stream.isEmpty())
            QFile::remove(stream);
    }
    if (!ok) {
        SayFailed(Tr("save error"));
        return false;
    }
    // A partial export is no save: the scene keeps its state.
    if (wholeScene)
        MatchesFile();
    shell.SetStatusMessage(Tr("ready"), 0);
    return true;
}

bool Scene::SavePlain(const QString &target, bool wholeScene)
{
    const QFileInfo info(target);
    const QString temp = OwnTempFileName(info.absolutePath(), SavePrefix(info));
    if (temp.isEmpty()) {
        General::Shell().CriticalMessage(OutputRefusal(target, NewFileRefusal(target)));
        return false;
    }
    const bool existed = QFileInfo::exists(target);
    if (!WriteStream(temp, target, wholeScene)) {
        QFile::remove(temp);
        return false;
    }
    if (!ReplaceWithTempFile(temp, target)) {
        General::Shell().CriticalMessage(OutputRefusal(
            target, existed ? Tr("it could not be replaced; the old file stays") : Tr("it could not be put in place")));
        return false;
    }
    return true;
}

bool Scene::WriteStream(const QString &file, const QString &target, bool wholeScene)
{
    // The objects' memory is what the stream will mostly hold: the display's total.
    uint64_t total = 0;
    for (const Object *object = m_pObjects; object; object = object->m_pNextObject)
        total += object->GetMemorySize();
    Stream stream(file, true, total);
    if (!stream.IsOpen()) {
        // A header the disk did not take has been told of by the stream itself.
        if (!stream.HasError())
            General::Shell().CriticalMessage(OutputRefusal(target, NewFileRefusal(file)));
        return false;
    }
    stream.SetReportedName(target);
    Log("Saving to file %s, version %d\n", QFile::encodeName(m_sFileName).constData(), stream.GetVersion());
    stream.SetWholeScene(wholeScene);
    const bool ok = Serialize(stream);
    // A part that could not be written whole (levels the hard drive did not give back, data
    // the reader would refuse) said why in the stream; a failed write has told of itself.
    if (!ok && !stream.GetErrorReason().isEmpty()) {
        const QString text =
            Tr("The scene was not saved to %1: %2. The file as it was stays.").arg(target, Clause(stream.GetErrorReason()));
        Log("%s\n", text.toUtf8().constData());
        General::Shell().CriticalMessage(text);
        return false;
    }
    unsigned short end = 0;
    stream.Serialize(end);
    return stream.Flush() && ok;
}

bool Scene::Load(const QString &sceneName, bool merge, bool useCamera, const QString &file)
{
    General::ShellServices &shell = General::Shell();
    shell.SetStatusMessage(Tr("loading..."), 0);
    // A recorded session replays the load, and whether it merged, from this line.
    SceneHost().RecordBenchmarkLine(QStringLiteral("loadtev \"%1\" %2").arg(sceneName).arg(merge ? 1 : 0));
    const QString path = file.isEmpty() ? sceneName : file;
    bool ok = false;
    QStringList notes;
    QString failure;
    if (!ZipArchive::LooksLikeZip(path)) {
        ok = LoadPlain(sceneName, path, merge, useCamera, notes, failure);
    } else {
        // Only entry 0 is taken, and under a name of ours: the names inside the archive decide nothing.
        ZipArchive zip;
        // The unpacked streams of loads that were killed go first.
        RemoveStaleTempFiles(shell.TempFolder(), kLoadPrefix);
        const QString stream = OwnTempFileName(shell.TempFolder(), kLoadPrefix);
        if (stream.isEmpty() || !zip.Open(path) || !zip.ExtractFirst(stream, SceneUnpackBound())) {
            Log("Cannot unpack %s: %s\n", QFile::encodeName(path).constData(), zip.GetLastError().toLocal8Bit().constData());
            if (zip.ExceededBound())
                failure = Tr("%1 unpacks to more than a scene holds and was not opened.").arg(path);
            else if (zip.LackedDiskSpace())
                failure = Tr("%1 cannot be opened: the folder %2 has not enough disk space to unpack it.")
                              .arg(path, shell.TempFolder());
            else if (stream.isEmpty())
                failure = InputRefusal(
                    path, Tr("it cannot be unpacked: %1").arg(NewFileRefusal(shell.TempFolder() + QStringLiteral("/scene"))));
            else
                failure = InputRefusal(path, Tr("the archive is damaged or cut short (%1)").arg(zip.GetLastError()));
            shell.CriticalMessage(failure);
        } else {
            zip.Close();
            ok = LoadPlain(sceneName, stream, merge, useCamera, notes, failure);
        }
        if (!stream.isEmpty())
            QFile::remove(stream);
    }
    // What the read mended is told with the outcome: the scene opened, not as it was saved.
    notes.removeDuplicates();
    if (ok && !notes.isEmpty())
        shell.SetStatusMessage(Tr("Opened with repairs: %1").arg(notes.join(QLatin1Char(' '))), 0);
    else if (ok)
        shell.SetStatusMessage(Tr("done."), 0);
    else if (failure.isEmpty())
        SayFailed(Tr("load error"));
    else
        shell.SetStatusMessage(QString(failure).replace(QLatin1Char('\n'), QLatin1Char(' ')), 2);
    return ok;
}

bool Scene::LoadPlain(const QString &sceneName, const QString &file, bool merge, bool useCamera, QStringList &notes,
                      QString &failure)
{
    General::ShellServices &shell = General::Shell();
    std::unique_ptr<Stream> stream;
    try {
        // An unpacked archive's stream is known to the person by the archive's name.
        stream = std::make_unique<Stream>(file, false, 0, sceneName);
    } catch (const General::Error &error) {
        Log("%s\n", error.GetMessage().toLocal8Bit().constData());
        shell.CriticalMessage(error.GetMessage());
        return false;
    }
    if (!stream->IsOpen()) {
        QString reason = ReadRefusal(file);
        if (reason.isEmpty())
            reason = Tr("the file is too short to be a scene");
        Log("Cannot open scene file %s: %s\n", QFile::encodeName(sceneName).constData(), reason.toUtf8().constData());
        shell.CriticalMessage(InputRefusal(sceneName, reason));
        return false;
    }
    Log("Loading file %s, version %d\n", QFile::encodeName(sceneName).constData(), stream->GetVersion());
    stream->SetWholeScene(useCamera);

    Surface::MaterialList &materials = Surface::Materials();
    std::vector<Surface::Material *> oldMaterials;
    for (int i = 0; i < materials.Count(); ++i)
        oldMaterials.push_back(materials.At(i));
    Camera *const viewCamera = SceneHost().GetViewCamera();

    // The scratch scene is the current one from its making until it goes: it goes once its
    // contents are taken, before the pages that measure the current scene are told.
    auto scratch = std::make_unique<Scene>();
    // The file names levels by ids of the scene it was saved from, which this one stands for.
    scratch->m_iSerial = m_iSerial;
    bool read = false;
    try {
        read = scratch->Serialize(*stream);
        notes = stream->GetNotes();
    } catch (const std::bad_alloc &) {
        Log("Not enough memory to load scene file %s\n", QFile::encodeName(file).constData());
        SceneHost().SetViewCamera(viewCamera);
        shell.CriticalMessage(Tr("Not enough memory to load this scene."));
        return false;
    }
    if (!read) {
        SceneHost().SetViewCamera(viewCamera);
        // Only a fault of the file's own bytes makes it damaged: a read that found no room for
        // what the file holds (a folder, a full drive) leaves a file that opens elsewhere.
        const QString reason =
            stream->GetErrorReason().isEmpty() ? Tr("a record is cut short or does not hold together") : stream->GetErrorReason();
        failure = stream->ErrorLiesBeyondFile()
                      ? Tr("The scene %1 was not opened: %2. The file is as it was.").arg(sceneName, Clause(reason))
                      : Tr("The scene file %1 is damaged and was not loaded: %2.").arg(sceneName, Clause(reason));
        Log("%s\n", failure.toUtf8().constData());
        shell.CriticalMessage(failure);
        return false;
    }
    if (merge) {
        Merge(*scratch);
        scratch.reset();
        notes << MakeObjectNamesDistinct();
        SceneHost().SetViewCamera(m_pActiveCamera);
        Surface::Material *first = materials.First();
        for (Object *o = m_pObjects; o; o = o->m_pNextObject)
            if (!o->GetMaterial() && first)
                o->m_aMaterial.SetValue(first, true);
        // As an imported mesh: the objects it brought cannot be taken back by an undo, and
        // an undo of older records must not find the scene as it was saved.
        SceneHost().ClearHistory();
        m_cUnsaved.Mark();
        return true;
    }
    TakeContents(*scratch);
    scratch.reset();
    // The old scene's materials go with it; the file's stay.
    for (Surface::Material *material : oldMaterials)
        materials.Remove(material);
    if (materials.Count() == 0)
        Surface::InitMaterials();
    m_sFileName = sceneName;
    if (m_pObjects && !HasOctree())
        BuildOctrees(m_pObjects);
    // An opened scene sizes every brush to its meshes as a first import does, whatever scene
    // it replaces: a brush fitted to a ball of 2 units would be a thousand times the size of a
    // mesh of 0.002. The fit keeps a size the person set for meshes of like size, with its
    // strength, and tools the file was asked to bring (a benchmark's playback) stay as it
    // brought them.
    // Every level is measured: with the levels on the drive the base gave its faces to the
    // level files and holds none.
    if (m_pObjects && !SceneHost().GetLoadTools()) {
        AABB box;
        for (Object *object = m_pObjects; object; object = object->m_pNextObject)
            for (SubdivLevel *level = object; level; level = level->m_pNext)
                box.Extend(level->GetAABB(true));
        const General::Vector size = box.m_vMax - box.m_vMin;
        FitToolsTo(std::max({size.x, size.y, size.z}));
        // A near plane the file holds beyond what meshes of this size need would cut them
        // before the camera comes close: it comes in as a focus on them puts it.
        if (m_pActiveCamera)
            m_pActiveCamera->LowerNearPlane(Camera::FocusPlanes(std::max({size.x, size.y, size.z})).nearPlane);
        SceneHost().ImportFinished();
    }
    MatchesFile();
    return true;
}

void Scene::TakeContents(Scene &other)
{
    SceneHost().EndCurveEditing();
    DeleteContents(false);
    SceneHost().ClearHistory();
    SceneHost().ReleasePropertyWindows();
    m_pObjects = std::exchange(other.m_pObjects, nullptr);
    m_pCameras = std::exchange(other.m_pCameras, nullptr);
    m_pActiveCamera = std::exchange(other.m_pActiveCamera, nullptr);
    m_pLights = std::exchange(other.m_pLights, nullptr);
    m_pCurrentLight = std::exchange(other.m_pCurrentLight, nullptr);
    m_pCurves = std::exchange(other.m_pCurves, nullptr);
    m_pCurrentCurve = std::exchange(other.m_pCurrentCurve, nullptr);
    m_pSelectionSets = std::exchange(other.m_pSelectionSets, nullptr);
    m_fAmbientLevel = other.m_fAmbientLevel;
    m_iCameraCount = std::exchange(other.m_iCameraCount, 0);
    m_iLightCount = std::exchange(other.m_iLightCount, 0);
    m_iObjectCount = std::exchange(other.m_iObjectCount, 0);
    m_iCurveCount = std::exchange(other.m_iCurveCount, 0);
    SceneHost().MoveSceneNodes(other, *this);
}
