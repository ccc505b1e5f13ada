#include "interaction/commands/FaceDeletion.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "mesh/object/MeshHost.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/TargetRule.h"
#include "operations/objects/DeleteFaceOperation.h"
#include "operations/objects/DeleteObjectOperation.h"
#include "mesh/object/MeshHost.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/levels/TakenFaces.h"
#include "mesh/subdivision/ChildNumbers.h"
#include "mesh/subdivision/LevelRenumbering.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace Commands {

namespace {

const char *const kPartialOnDisk = "Cannot delete if any level is partially on disk!";

const char *const kMovesUnderPartial =
    "Nothing deleted from %1: the faces left would take new numbers, and level %2, which holds only part of its "
    "faces and names them by those numbers, cannot follow them: %3";
const char *const kDeleteOrStepDown = " Delete all of that level's faces with them, or step it down fully first.";
// Removed faces can be neither selected nor stepped down over: bringing them back is the way.
const char *const kUnremoveFirst = " Faces of level %1 were removed: Edit > Unremove All on it brings them back.";

const char *const kPolygonsOverPartial = "Cannot delete part of this object: its base level holds polygons and a "
                                        "finer level holds only part of its faces. Nothing was deleted.";

enum class Collected { kFaces, kWhole, kRefused };

// Ends the command with nothing deleted: the status line says why in red and the log keeps
// it; with `box` a box tells it too.
Collected Refused(const QString &why, bool box = false)
{
    Log("%s\n", why.toUtf8().constData());
    if (box)
        General::Shell().CriticalMessage(why);
    General::Shell().SetStatusMessage(why, 2);
    return Collected::kRefused;
}

QString NoMemory(const Object &object)
{
    return Tr("Nothing deleted from %1: there is not enough memory to list its faces.").arg(object.GetObjectName());
}

// A base that holds polygons keeps each as a run of fan triangles, and its finer levels
// number their faces by polygon: its faces and theirs must keep their order.
bool HoldsPolygons(const Object &object)
{
    if (object.m_eType != Mesh::typeTriangular)
        return false;
    if (object.m_aGenericFaces.HasItems())
        return true;
    General::Store<unsigned int> polygonOf("deletefaces polygons");
    unsigned polygons = 0;
    return object.NumberPolygons(polygonOf, polygons) && polygons < polygonOf.GetItemCount();
}

// The base faces widened to the whole fans they belong to: a polygon goes whole or not at all.
bool WholePolygons(const Object &object, std::vector<unsigned> &bases)
{
    General::Store<unsigned int> polygonOf("deletefaces polygons");
    unsigned polygons = 0;
    if (!object.NumberPolygons(polygonOf, polygons))
        return false;
    std::vector<bool> going(polygons);
    for (unsigned f : bases)
        if (f < polygonOf.GetItemCount())
            going[polygonOf[f]] = true;
    bases.clear();
    for (unsigned f = 0; f < polygonOf.GetItemCount(); ++f)
        if (going[polygonOf[f]])
            bases.push_back(f);
    return true;
}

// The children of the faces, family by family in the faces' order, each family's last child
// first. Each deletion moves the level's last face into the emptied place, so deleting a
// family of k children this way moves the last family whole into the family's places, child
// c to k g + c, as the level below moved its last face to g.
std::vector<unsigned> ChildrenLastFirst(const SubdivLevel &parent, const std::vector<unsigned> &faces)
{
    const unsigned k = parent.m_eType == Mesh::typeQuadric ? 4 : 3;
    std::vector<unsigned> children;
    children.reserve(faces.size() * k);
    for (unsigned g : faces)
        for (unsigned c = k; c-- > 0;)
            children.push_back(g * k + c);
    return children;
}

// Adds the object's selected faces, expanded to every level, to the operation; or tells
// that the object goes whole, or that the command must end. `widened` tells that a level
// loses more faces than were selected on it: the whole base faces under the selection go.
Collected CollectObject(Object &object, Operations::DeleteFaceOperation &operation, bool &widened)
{
    std::vector<unsigned> bases;
    std::vector<unsigned> chosen(size_t(object.LevelCount()), 0);  // the faces selected on each level
    for (SubdivLevel *level = &object; level; level = level->m_pNext) {
        const unsigned total = FacesLeft(*level);
        if (!HasShownSelection(*level))
            continue;
        // The shown selection only: faces a subdivision parked keep their selected bit.
        General::Store<unsigned int> selected("deletefaces list");
        if (!selected.Reserve(level->m_iSelectedFaces, false))
            return Refused(NoMemory(object));
        for (unsigned f = 0; f < level->m_iFaceCount; ++f)
            if (level->IsFaceSelected(f) && level->IsFaceVisible(f))
                selected.Add(f);
        if (selected.GetItemCount() >= total)
            return Collected::kWhole;
        if (const int index = level->GetLevelIndex(); index >= 0 && size_t(index) < chosen.size())
            chosen[size_t(index)] = selected.GetItemCount();
        level->MapFaceListToGlobal(selected);
        // Up to the base by the children subdivision made: a polygon has one per corner.
        std::vector<unsigned> faces;
        for (unsigned global : selected)
            if (global != 0xFFFFFFFFu)
                faces.push_back(global);
        for (SubdivLevel *coarser = level->m_pPrev; coarser; coarser = coarser->m_pPrev)
            faces = ChildNumbers(*coarser).Parents(faces);
        bases.insert(bases.end(), faces.begin(), faces.end());
    }
    std::sort(bases.begin(), bases.end());
    bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
    if (bases.empty())
        return Collected::kFaces;
    const bool ordered = HoldsPolygons(object);
    if (ordered) {
        if (!WholePolygons(object, bases))
            return Refused(NoMemory(object));
        // Closing up the faces left renumbers them, and a partial level's face map and the
        // faces it parked would keep the old numbers.
        for (const SubdivLevel *level = object.m_pNext; level; level = level->m_pNext) {
            if (!level->m_bFull)
                return Refused(Tr(kPolygonsOverPartial), true);
        }
    }

    std::vector<unsigned> expanded = bases;
    bool movedBelow = false;  // a whole level below moves faces into the places deleted ones leave
    for (SubdivLevel *level = &object; level; level = level->m_pNext) {
        const bool baseOrder = level->m_bFull || !level->m_aFaceMap.HasItems();
        if (baseOrder && !level->m_iFaceCount && level->m_bFull)
            return Refused(Tr(kPartialOnDisk));
        if (level != &object)
            expanded = ordered ? ChildNumbers(*level->m_pPrev).Children(expanded)
                               : ChildrenLastFirst(*level->m_pPrev, expanded);
        General::Store<unsigned int> faces("deletefaces list");
        if (!faces.Reserve(unsigned(expanded.size()), false))
            return Refused(NoMemory(object));
        for (unsigned face : expanded)
            faces.Add(face);
        level->MapFaceListToLocal(faces);
        for (unsigned face : faces) {
            // A level made over part of the one below holds no children of the faces it was
            // not made over: those have nothing to delete here.
            if (face == 0xFFFFFFFFu && !level->m_bFull)
                continue;
            if (face >= level->m_iFaceCount)
                return Refused(Tr(kPartialOnDisk), true);
        }
        unsigned going = 0;
        for (unsigned face : faces)
            if (face < level->m_iFaceCount) {
                operation.Add(*level, face, false, ordered);
                ++going;
            }
        if (const int index = level->GetLevelIndex(); index >= 0 && size_t(index) < chosen.size())
            widened = widened || (chosen[size_t(index)] && going > chosen[size_t(index)]);
        // A delete moves faces of a whole level into the places the deleted ones leave (a level
        // that holds part of its faces keeps their numbers in its face map), and a level above
        // that holds part of its faces names them, and the points it made on them, by those
        // places. Such a level follows the moves unless something it keeps cannot; a level the
        // delete empties (and which then goes) names nothing.
        movedBelow = movedBelow || (level->m_bFull && going);
        const QString cannot =
            movedBelow && !level->m_bFull && (going < level->m_iFaceCount || level->m_bFacesRemoved)
                ? LevelRenumbering::Refusal(*level->m_pPrev)
                : QString();
        if (!cannot.isEmpty()) {
            const QString index = QString::number(level->GetLevelIndex());
            return Refused(Tr(kMovesUnderPartial).arg(object.GetObjectName(), index, cannot) +
                           (level->m_bFacesRemoved ? Tr(kUnremoveFirst).arg(index) : Tr(kDeleteOrStepDown)));
        }
    }
    return Collected::kFaces;
}

// After its faces went, the object's emptied top levels go too: the active level steps
// down past each level with no face left to show, and a level with no face at all is
// removed. The object's own levels only; true when a level was changed.
bool ClearEmptiedTopLevels(Object &object)
{
    if (object.m_aGenericFaces.HasItems())
        return false;
    bool changed = false;
    const int active = object.m_pActiveLevel ? object.m_pActiveLevel->GetLevelIndex() : 0;
    // The levels above the active one show nothing since the step down that left them: of
    // those, only one the delete left without any face is emptied.
    const auto emptied = [active](const SubdivLevel &level) {
        return level.GetLevelIndex() > active ? !level.m_iFaceCount : level.m_iFaceCount <= level.m_iHiddenFaces;
    };
    SubdivLevel *top = object.GetHighestLevel();
    while (top != &object && emptied(*top)) {
        // Nothing of the level is shown: the level below becomes the one tools work on.
        SubdivLevel *below = top->m_pPrev;
        if (object.m_pActiveLevel == top)
            object.m_pActiveLevel = below;
        changed = true;
        if (!top->m_iFaceCount && object.GetHighestLevel() == top)
            object.RemoveHighestLevel();
        top = below;
    }
    return changed;
}

// Whether a level of the object holds a topological axis: a table that pairs some face (a
// scene written after a refused Ctrl+V may hold one that pairs none).
bool HasAxis(const Object &object)
{
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        if (std::any_of(level->m_aObjectSymmetry.begin(), level->m_aObjectSymmetry.end(),
                        [](unsigned entry) { return entry != 0xFFFFFFFFu; }))
            return true;
    return false;
}

}  // namespace

void DeleteFaces(Interface &controller, Scene &scene)
{
    if (InteractionHost().RemoveSelectedCurvePoint())
        return;
    Log("Delete selected faces\n");
    General::Shell().SetStatusMessage(Tr("deleting..."), 0);
    Targets targets = FindTargets(controller, scene);
    // The command gate reads parked levels back before a delete. An object whose levels stay
    // on the drive (their files were lost, or it was reached some other way) is refused alone,
    // named with the reason, before anything changes; the other objects' faces go.
    QStringList refused, partial;
    if (targets.anySelectedFaces)
        std::erase_if(targets.objects, [&refused, &partial](const Object *object) {
            if (!object->LevelsParked() || !object->HasSelectedFaces())
                return false;
            // Files that were lost are the reason, not a level half on the drive.
            QString why;
            if (object->ParkedFilesLost(why))
                refused << Tr("Nothing deleted from %1: its levels could not be read back from the hard drive: %2.")
                               .arg(object->GetObjectName(), why);
            else
                partial << object->GetObjectName();
            return true;
        });
    // A lock keeps the object's faces, and the object itself, as they are.
    const std::vector<Object *> locked = TakeLocked(targets.objects);
    if (!locked.empty() && targets.objects.empty() && refused.isEmpty() && partial.isEmpty())
        return SayLocked("Nothing deleted", locked);
    if (!partial.isEmpty())
        refused.prepend(Tr(kPartialOnDisk) + QLatin1Char(' ') + partial.join(QStringLiteral(", ")));
    const QString refusal = refused.join(QLatin1Char(' '));
    if (!refusal.isEmpty() && targets.objects.empty()) {
        General::Shell().SetStatusMessage(refusal, 2);
        return;
    }
    // With no face selected, only a press over an object deletes whole objects.
    if (!targets.anySelectedFaces && !targets.underMouse) {
        General::Shell().SetStatusMessage(
            Tr(scene.m_pObjects ? "Nothing deleted: no face is selected and no object is under the pointer."
                                : "Nothing deleted: the scene holds no object."),
            1);
        return;
    }
    Operations::DeleteFaceOperation faces;
    std::vector<Object *> whole, touched;
    bool widened = false;
    for (Object *object : targets.objects) {
        if (!targets.anySelectedFaces) {
            whole.push_back(object);
            continue;
        }
        // The object's face records go into a scratch operation first, so that an
        // object that goes whole leaves none behind.
        Operations::DeleteFaceOperation own;
        switch (CollectObject(*object, own, widened)) {
        case Collected::kRefused:
            ClearWorkingLists(scene);
            return;
        case Collected::kWhole:
            whole.push_back(object);
            break;
        case Collected::kFaces:
            for (auto &mesh : own.m_aMeshes)
                faces.m_aMeshes.push_back(std::move(mesh));
            if (!own.m_aMeshes.empty())
                touched.push_back(object);
            break;
        }
    }
    if (faces.m_aMeshes.empty() && whole.empty()) {
        ClearWorkingLists(scene);
        General::Shell().SetStatusMessage(refusal.isEmpty() ? Tr("Nothing deleted: no selected face is shown.") : refusal,
                                          refusal.isEmpty() ? 1 : 2);
        return;
    }
    const BeforeCommand before;
    // Faces first, while the mesh ids still name the objects' places; undo brings the
    // objects back before it restores the faces.
    bool recorded = false;
    bool historyEmptied = false, keptInMemory = false;
    QStringList axesGone;
    if (!faces.m_aMeshes.empty()) {
        std::vector<bool> axes;
        for (const Object *object : touched)
            axes.push_back(HasAxis(*object));
        recorded = RunAction(faces);
        for (size_t i = 0; i < touched.size(); ++i)
            if (axes[i] && !HasAxis(*touched[i]))
                axesGone << touched[i]->GetObjectName();
        ClearWorkingLists(scene);
        bool levelsChanged = false;
        for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
            levelsChanged = ClearEmptiedTopLevels(*object) || levelsChanged;
        // Deleted faces wait past the end of their levels for an undo; a level change may
        // overwrite them, so the records that name them go.
        if (levelsChanged) {
            Interface::ClearHistory();
            recorded = false;
            historyEmptied = true;
        }
        // Parking the levels on the drive again after the command would move the faces the
        // records name, and an undo would put back others: an object whose levels live there
        // keeps them in memory, where the delete can be undone.
        for (Object *object : touched)
            if (recorded && object->m_bLevelsOnDisk && object->MoveLevelsToRAM()) {
                Log("The levels of %s stay in memory so that the delete can be undone\n",
                    object->GetObjectName().toLocal8Bit().constData());
                keptInMemory = true;
            }
    }
    // Named before they go.
    QStringList deleted;
    for (const Object *object : whole)
        deleted << object->GetObjectName();
    if (!whole.empty()) {
        Operations::DeleteObjectOperation objects(whole);
        RunAction(objects, recorded ? 1 : 0);
    }
    InteractionHost().RefreshObjectList();
    // The Layers window and the Geometry pages show the objects' face counts and levels, which
    // the delete changed after the operation told them: an emptied level goes last.
    InteractionHost().RefreshLayers();
    MeshHost::Get().RefreshObjectInfo();
    // The faces' outcome, then the objects that went whole by name.
    QStringList said;
    if (!faces.m_aMeshes.empty()) {
        said << Tr("Deleted the selected faces of %1.").arg(Names(touched));
        // A delete goes down to the base: a person who selected part of a base face's finer
        // faces sees more go, and learns why.
        if (widened)
            said << Tr("Every finer face of each base face they lie on went with them.");
        // The table paired faces by their places, which the delete changed.
        if (!axesGone.isEmpty())
            said << Tr("The topological axis of %1 went too: Ctrl+V sets it again on faces that still mirror "
                       "each other.")
                        .arg(axesGone.join(QStringLiteral(", ")));
        if (historyEmptied)
            said << Tr("The delete emptied a level, which cannot be undone.");
        else if (keptInMemory)
            said << Tr("The levels stay in memory so that the delete can be undone (Mesh > Move Levels Data moves "
                       "them to the hard drive again).");
    }
    if (!deleted.isEmpty())
        said << Tr("Deleted %1.").arg(deleted.join(QStringLiteral(", ")));
    if (!refusal.isEmpty())
        General::Shell().SetStatusMessage(refusal, 2);
    else
        SayDone(before, said.join(QLatin1Char(' ')));
    controller.Repick();
}

}  // namespace Commands
