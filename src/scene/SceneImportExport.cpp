// The scene's import and export of mesh files: which reader or writer, the file names, the
// unit scale, and what the scene does with new objects (framing, tool size, groups).
#include "scene/Scene.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LowerLevels.h"
#include "mesh/object/Object.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/LevelFileBin.h"
#include "scene/LevelFileText.h"
#include "scene/SceneServices.h"
#include "scene/SelectionSet.h"
#include "scene/ToolFit.h"
#include "scene/Transformation.h"
#include "scene/camera/Camera.h"
#include "scene/readers/BioImporter.h"
#include "scene/readers/ObjImporter.h"
#include "platform/WholeFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Status(const char *text) { General::Shell().SetStatusMessage(QString::fromLatin1(text), 0); }

// A part of a file name taken from the scene (an object's name, which an OBJ group or the
// person may have made "../x" or "a/b"): its path separators and leading dots become
// underscores, so that the file stays in the folder the person chose.
QString FileNamePart(QString part)
{
    part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    for (qsizetype i = 0; i < part.size() && part[i] == QLatin1Char('.'); ++i)
        part[i] = QLatin1Char('_');
    return part;
}

// Every export goes through the one whole-file save: the old file stays until the new one
// is whole. `write` fills the temporary file and sets `told` when it has already told the
// person of its failure (naming the file); otherwise the failure is told here, once, or
// handed to `untold` for the caller to tell with what it knows more.
bool ExportWhole(const QString &file, const std::function<bool(const QString &temp, bool &told)> &write,
                 QString *untold = nullptr)
{
    bool told = false;
    QString error;
    if (SaveWholeFile(file, [&](const QString &temp) { return write(temp, told); }, &error))
        return true;
    Log("%s\n", error.toUtf8().constData());
    if (!told && untold)
        *untold = error;
    else if (!told)
        General::Shell().CriticalMessage(error);
    return false;
}

}  // namespace

float Scene::LinearUnitScale()
{
    switch (SceneHost().GetLinearUnit()) {
    case 0: return 10.0f;
    case 1: return 1.0f;
    case 2: return 0.01f;
    case 3: return 0.3937007784843445f;
    default: return 1.0f;
    }
}

Object *Scene::Import(const QString &file, bool addToScene, bool bio, bool prepare)
{
    const QByteArray path = QFile::encodeName(file);
    Log("Importing file %s\n", path.constData());
    Status("importing...");

    Object *first = nullptr;
    QString error, notice;
    QStringList renamed;  // the new meshes that took a free name, each in a sentence
    std::vector<ObjImporter::GroupFaces> groups;
    {
        std::unique_ptr<Importer> importer;
        try {
            if (bio)
                importer = std::make_unique<BioImporter>(file, nullptr);
            else
                importer = std::make_unique<ObjImporter>(path.constData(), nullptr);
        } catch (const std::bad_alloc &) {
        }
        if (importer) {
            // New objects are numbered after those that stay in the scene.
            importer->SetObjectNumberBase(addToScene ? GetObjectCount() : 0);
            first = importer->DoImport();
            error = importer->GetError();
            notice = importer->GetNotice();
            if (auto *obj = dynamic_cast<ObjImporter *>(importer.get()))
                groups = obj->TakeGroups();
        }
    }
    if (!first) {
        // The status line keeps why the file gave nothing, in red, once the box that tells it
        // closes.
        const QString why = error.isEmpty()
                                ? QStringLiteral("Not enough memory to import the file %1, or it does not exist.").arg(file)
                                : error;
        General::Shell().SetStatusMessage(why, 2);
        General::Shell().CriticalMessage(why);
        return nullptr;
    }
    // Only now that the file is read may the scene it replaces go.
    if (!addToScene) {
        Clear(true);
        // Clearing made the material list anew and took the material the new objects were
        // given: they take the new default one, as objects made after the clear would.
        for (Object *object = first; object; object = object->m_pNextObject)
            object->m_aMaterial.SetValue(Surface::Materials().First(), true);
    }

    if (!prepare) {
        for (Object *object = first; object && !bio; object = object->m_pNextObject)
            ApplyImportUnits(object);
    } else {
        AABB box;
        for (Object *object = first; object; object = object->m_pNextObject) {
            if (!bio)
                ApplyImportUnits(object);
            object->CalculateAdjacency();
            object->CalculateNormals(false);
            box.Extend(object->GetAABB(true));
            object->CalculateTCBounds();
            if (auto *transformation = dynamic_cast<Transformation *>(object->GetTransformation()))
                transformation->UpdateWorldMatrix();
        }
        BuildOctrees(first);
        const bool hadObjects = m_pObjects != nullptr;
        AddObject(first);
        renamed = MakeObjectNamesDistinct();
        // The file's named groups become selection sets of their faces.
        for (const ObjImporter::GroupFaces &group : groups) {
            SelectionSet *set = CreateSelectionSet(group.name, false);
            SelectionSet::Entry *entry = set->AddLevel(group.object);
            for (unsigned face : group.faces)
                entry->faces.Add(face);
        }
        const General::Vector size = box.m_vMax - box.m_vMin;
        const float largest = std::max({size.x, size.y, size.z});
        SceneServices &host = SceneHost();
        if (m_pActiveCamera && ((!hadObjects && host.GetFrameFirstImport()) || host.GetFrameEveryImport()))
            m_pActiveCamera->FocusOn((box.m_vMin + box.m_vMax) * 0.5f, largest);
        if (!hadObjects) {
            FitToolsTo(largest);
            // Framed or not, the near plane comes in as a focus on the mesh puts it.
            if (m_pActiveCamera)
                m_pActiveCamera->LowerNearPlane(Camera::FocusPlanes(largest).nearPlane);
        }
        host.ImportFinished();
        m_iObjectCount = GetObjectCount();
        host.ClearHistory();
        Log(" Import completed\n");
    }
    // Added to the scene, the mesh is a change the history cannot take back (it went above);
    // opened in place of the scene, it matches its file as an opened scene does. A mesh read
    // for its layer or texture coordinates alone changes nothing here: its command says.
    if (prepare && addToScene)
        m_cUnsaved.Mark();
    else if (prepare)
        MatchesFile();
    if (!notice.isEmpty())
        General::Shell().SetStatusMessage((QStringList{notice} + renamed).join(QLatin1Char(' ')), 1);
    else if (!renamed.isEmpty())
        General::Shell().SetStatusMessage(renamed.join(QLatin1Char(' ')), 0);
    else
        Status("done.");
    return first;
}

namespace {

// A value the person set stays only on meshes of like size to those it was set on, and
// while it lies within what the fit allows the new mesh: from the steps' floor to the
// slider's end. A size chosen for a ball of 2 units would be the whole of a mesh of 0.2.
bool Suits(float value, float end) { return value >= end * ToolFit::kStepFloorOfEnd && value <= end; }

bool KeepsSize(const Brush &tool, float largest, float end)
{
    return ToolFit::PersonSetSize(tool) && ToolFit::LikeSide(tool, largest) && Suits(tool.GetSize(), end);
}

}  // namespace

void Scene::FitToolsTo(float largest)
{
    SceneServices &host = SceneHost();
    if (!std::isfinite(largest) || largest <= 0.0f)
        return;
    const float end = BrushBounds::EndFor(largest);
    const float wanted = std::min(end, largest * host.GetImportSizeFactor());
    // Every tool whose size is a length on the meshes: those that remember their own size as
    // well as those that share one. A shared size is one value, kept when the person set it
    // on any tool that shares it.
    std::vector<Brush *> reached;
    bool keepShared = false;
    for (const std::unique_ptr<Brush> &each : Brush::Tools())
        if (each->SizeIsALength())
            reached.push_back(each.get());
    // The current tool is reached even when it is none of the listed ones.
    if (Brush *current = host.GetCurrentTool();
        current && current->SizeIsALength() && std::find(reached.begin(), reached.end(), current) == reached.end())
        reached.push_back(current);
    for (const Brush *each : reached)
        keepShared = keepShared || (each->m_bSharedSize && KeepsSize(*each, largest, end));
    // Each size as it was, before a shared one changes under the tools that share it.
    std::vector<float> before;
    std::vector<bool> keepSize;
    for (const Brush *each : reached) {
        before.push_back(each->GetSize());
        keepSize.push_back(each->m_bSharedSize ? keepShared : KeepsSize(*each, largest, end));
    }
    // The soft, scratch, bulge and smear brushes push by their strength as a world length: it
    // follows the size, so a default stroke stays in proportion to the mesh. The soft and
    // bulge kinds, spaced dabs among them, take six times their table's strength per size, so
    // that one default stroke moves about 2 % of the mesh: enough to show, too little to
    // wreck. A smear moves by its step over the size each sample: ten sizes carry the surface
    // under its centre about half of each step the pointer takes, so that what it carries
    // never overruns the surface ahead and folds over it. Both sliders' ends keep their
    // distance from these defaults at any scale. A kept size keeps the strength it was used
    // with. The other tools read their strength as a share, the same at any scale.
    constexpr float kFirstStrokeGain = 6.0f;
    constexpr float kSmearFollow = 10.0f;
    for (size_t i = 0; i < reached.size(); ++i) {
        Brush &each = *reached[i];
        const float size = keepSize[i] ? before[i] : wanted;
        BrushBounds::FitEnds(each, largest);
        each.SetSize(size);
        if (each.StrengthIsALength()) {
            const bool keepStrength = keepSize[i] || (ToolFit::PersonSetStrength(each) &&
                                                      ToolFit::LikeSide(each, largest) && Suits(each.GetStrength(), end));
            const float perSize = each.m_iType == 7 ? 0.0f : DefaultStrengthPerSize(each.m_sName);
            float strength = perSize > 0.0f  ? kFirstStrokeGain * perSize * size
                             : before[i] > 0.0f ? each.GetStrength() * size / before[i]
                                                : each.GetStrength();
            if (each.m_iDirection == 3)
                strength = kSmearFollow * size;
            if (keepStrength)
                strength = each.GetStrength();
            if (std::isfinite(strength))
                each.SetStrength(std::min(end, strength));
        }
        BrushBounds::HoldAll(each, largest);
        ToolFit::Note(each, largest);
    }
}

bool Scene::ExportLevels(const QString &file, bool perLevelFiles, bool regenerate, bool texCoords,
                         const std::vector<SubdivLevel *> &levels)
{
    Log("Exporting levels to file %s\n", QFile::encodeName(file).constData());
    const QFileInfo info(file);
    const bool text = info.suffix().toLower() == QLatin1String("obj");
    std::vector<Object *> objects;
    for (SubdivLevel *level : levels)
        objects.push_back(level ? level->m_pObject : nullptr);
    const LevelsInMemory whole(objects);
    if (!whole.CheckWhole()) {
        General::Shell().CriticalMessage(whole.Failure());
        return false;
    }
    // A lower level is written as a step down leaves it, with the sculpt of the levels above.
    for (SubdivLevel *level : levels)
        if (Object *object = level ? level->m_pObject : nullptr; object && !CarrySculptDown(*object)) {
            Log("Cannot carry the sculpt of %s to its lower levels\n", object->GetObjectName().toLocal8Bit().constData());
            return false;
        }
    Status("exporting...");
    const float scale = LinearUnitScale();  // files are written in the linear unit
    int32_t vertexOffset = 0, tcOffset = 0;
    // Writes `chosen` into one file (through its temporary name); a failed write has told the
    // person already, naming the file.
    auto write = [&](const QString &name, const std::vector<SubdivLevel *> &chosen, QString *untold) {
        return ExportWhole(name, [&](const QString &temp, bool &told) {
            std::unique_ptr<LevelFile> out;
            if (text)
                out = std::make_unique<LevelFileText>(temp, true);
            else
                out = std::make_unique<LevelFileBin>(temp, true, int(chosen.size()));
            out->SetReportedName(name);
            bool ok = out->IsOpen();
            for (SubdivLevel *level : chosen)
                ok = ok && level->ExportLevel(out.get(), &vertexOffset, &tcOffset, regenerate, texCoords, scale) &&
                     !out->HasError();
            told = out->HasError();
            return ok;
        }, untold);
    };
    bool ok = true;
    if (!perLevelFiles) {
        ok = write(file, levels, nullptr);
    } else {
        int written = 0;
        for (SubdivLevel *level : levels) {
            const QString name = QStringLiteral("%1/%2_%3_%4.%5")
                                     .arg(info.absolutePath(), info.baseName(), FileNamePart(level->GetObjectName()))
                                     .arg(level->GetLevelIndex())
                                     .arg(info.completeSuffix());
            vertexOffset = tcOffset = 0;
            QString untold;
            if (!write(name, {level}, &untold)) {
                // The files already written stay; the person learns the export did not finish.
                const QString stopped = QCoreApplication::translate("Scene", "Export stopped at %1: %2 of %3 files written.")
                                            .arg(name)
                                            .arg(written)
                                            .arg(levels.size());
                Log("%s\n", stopped.toUtf8().constData());
                General::Shell().SetStatusMessage(stopped, 2);
                // The box says it whole: the file, its reason and how far the export got.
                if (!untold.isEmpty())
                    General::Shell().CriticalMessage(untold + QLatin1Char('\n') + stopped);
                return false;
            }
            ++written;
        }
    }
    if (ok)
        Status("done.");
    else
        SayFailed(QCoreApplication::translate("Scene", "export error"));
    return ok;
}

bool Scene::ExportFaces(const QString &file, bool selectedOnly)
{
    Log("Exporting faces to file %s\n", QFile::encodeName(file).constData());
    // Only the objects that take part come back from the drive: one whose files are lost
    // stops the export only when it is written.
    // Objects the person agreed to leave out (their levels were lost) are not written.
    auto leftOut = [this](const Object *object) {
        return std::find(m_aLeftOutOfSaves.begin(), m_aLeftOutOfSaves.end(), object) != m_aLeftOutOfSaves.end();
    };
    std::vector<Object *> objects;
    for (Object *object = m_pObjects; object; object = object->m_pNextObject)
        if ((!selectedOnly || object->HasSelectedFaces()) && !leftOut(object))
            objects.push_back(object);
    const LevelsInMemory whole(objects);
    if (!whole.CheckWhole()) {
        General::Shell().CriticalMessage(whole.Failure());
        return false;
    }
    Status("exporting...");
    const float scale = LinearUnitScale();  // files are written in the linear unit
    auto takesPart = [&](SubdivLevel *level) {
        return (!selectedOnly || HasShownSelection(*level)) && !leftOut(level->m_pObject);
    };
    uint64_t total = 0;
    for (Object *object = m_pObjects; object; object = object->m_pNextObject)
        for (SubdivLevel *level = object; level; level = level->m_pNext)
            if (takesPart(level))
                total += uint64_t(level->m_iFaceCount) + level->m_iVertexCount + level->m_iTCCount;
    const bool ok = ExportWhole(file, [&](const QString &temp, bool &) {
        std::FILE *out = std::fopen(QFile::encodeName(temp).constData(), "w");
        if (!out)
            return false;
        unsigned vertexBase = 0, tcBase = 0, progress = 0;
        bool written = true;
        for (Object *object = m_pObjects; object && written; object = object->m_pNextObject)
            for (SubdivLevel *level = object; level && written; level = level->m_pNext)
                if (takesPart(level))
                    written = level->ExportFacesOBJ(out, vertexBase, tcBase, progress,
                                                    unsigned(std::min<uint64_t>(total, ~0u)), selectedOnly, true, scale);
        return std::fclose(out) == 0 && written;
    });
    if (ok)
        Status("done.");
    else
        SayFailed(QCoreApplication::translate("Scene", "export error"));
    return ok;
}
