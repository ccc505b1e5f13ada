// The face removal and level commands, with "Object To Layer", "Repair TEV" and "Create
// selection set" beside them. Removing, restoring and stepping levels cannot be undone: those
// commands end by emptying the undo and redo histories, which name faces by places that changed,
// unless they changed nothing.
#include "interaction/commands/Commands.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/LevelShape.h"
#include "interaction/commands/SelectionSetCommands.h"
#include "interaction/commands/TargetRule.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/levels/CompletedLevel.h"
#include "mesh/levels/LevelParents.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/SelectionSet.h"
#include "mesh/object/ShownSelection.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Commands {

namespace {

SubdivLevel *ActiveLevel(Object &object) { return object.m_pActiveLevel ? object.m_pActiveLevel : &object; }

void ShowGeometry() { InteractionHost().ShowInProperties(QStringLiteral("Geometry"), nullptr); }

// After faces were removed or restored: the history goes (it names faces by places that
// changed), the view and the panels follow, and the pick under the mouse names only faces
// that are still there.
void RemovalEpilogue(Interface &controller, const Scene &scene, const LevelShape &before)
{
    ClearHistoryIfChanged(scene, before);
    Interface::Redraw();
    InteractionHost().RefreshObjectList();
    InteractionHost().RefreshLayers();
    ShowGeometry();
    controller.Repick();
}

// After levels changed: as above; the object and brush ring under the mouse follow the
// changed mesh.
void LevelEpilogue(Interface &controller, const Scene &scene, const LevelShape &before)
{
    ClearHistoryIfChanged(scene, before);
    Interface::Redraw();
    ShowGeometry();
    InteractionHost().RefreshLayers();
    InteractionHost().RefreshObjectList();
    controller.Repick();
}

void CopySubdivisionOptions()
{
    const SubdivisionOptions options = InteractionHost().GetSubdivisionOptions();
    MeshSwitches::s_bSmoothPositions = options.smoothPositions;
    MeshSwitches::s_bCreateTCs = options.subdivideUVs;
    MeshSwitches::s_bSmoothTCs = options.smoothUVs;
    MeshSwitches::s_bFreezeBorder = options.freezeBorder;
}

void RemoveSelectedFaces(Interface &controller, Scene &scene)
{
    Log("Remove faces\n");
    const BeforeCommand said;
    const LevelShape before = ShapeOfLevels(scene);
    const ObjectShapes objectsBefore = ShapesOfObjects(scene);
    General::Store<unsigned int> list("removefaces list");
    bool shown = false, any = false;
    std::vector<Object *> locked;
    QStringList stayed;  // the selected faces a level below the active one keeps
    unsigned keptFaces = 0;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        if (object->m_bLocked) {
            if (object->HasSelectedFaces())
                locked.push_back(object);
            continue;
        }
        ForEachLevel(*object, [&](SubdivLevel &level) {
            if (!HasShownSelection(level))
                return;
            any = true;
            if (&level != ActiveLevel(*object)) {
                const unsigned kept = CountShownSelection(level);
                keptFaces += kept;
                stayed << Tr(kept == 1 ? "%1 selected face of level %2 of %3" : "%1 selected faces of level %2 of %3")
                              .arg(kept)
                              .arg(level.GetLevelIndex())
                              .arg(object->GetObjectName());
                if (!shown)
                    Status("Only faces on the active level can be removed", 2);
                shown = true;
                return;
            }
            list.Clear();
            list.Reserve(level.m_iSelectedFaces, false);
            // The shown selection only: faces a subdivision parked keep their selected bit.
            for (unsigned f = 0; f < level.m_iFaceCount; ++f)
                if (level.IsFaceSelected(f) && level.IsFaceVisible(f))
                    list.Add(f);
            // An empty list would stand for every face of the level.
            if (list.HasItems())
                level.RemoveFaces(list, true, 0);
            level.m_iSelectedFaces = 0;
        });
    }
    if (!any && !locked.empty())
        SayLocked("Nothing removed", locked);
    else if (!any)
        Status("Nothing removed: no face is selected.", 1);
    // Whatever level took the removal, the object's levels tell that it acted.
    const std::vector<Object *> removed = ChangedObjects(scene, objectsBefore);
    RemovalEpilogue(controller, scene, before);
    if (removed.empty())
        return;
    // Faces shown beside the active level are not its own: the words say that they stay and
    // how they reach it.
    QString text = Tr("Removed the selected faces of %1.").arg(Names(removed));
    if (!stayed.isEmpty())
        text += Tr(" %1 %2: only faces of the active level are removed; Mesh > Subdivide Selection (Shift+D) takes "
                   "them a level up, where they can be selected and removed.")
                    .arg(stayed.join(QStringLiteral(", ")),
                         keptFaces == 1 ? Tr("stays") : Tr("stay"));
    SayDone(said, text);
}

// What an Unremove did: the objects that took faces back, on the plain background (and the
// history's note after them); with none, on yellow that it found nothing and changed nothing.
void SayUnremoved(const BeforeCommand &said, const std::vector<Object *> &restored, const char *done,
                  const char *nothing)
{
    if (restored.empty())
        SayDone(said, Tr(nothing), 1);
    else
        SayDone(said, Tr(done).arg(Names(restored)));
}

void UnremoveAll(Interface &controller, Scene &scene)
{
    Log("Unremove all faces\n");
    const BeforeCommand said;
    const LevelShape before = ShapeOfLevels(scene);
    const ObjectShapes objectsBefore = ShapesOfObjects(scene);
    General::Store<unsigned int> list("unremovefaces list");
    bool lower = false;
    std::vector<Object *> locked;  // those that hold removed faces the lock keeps removed
    // A selection (picked rows, selected faces) names the objects whose faces come back, as
    // the other object commands take it; with none, every object's do.
    const bool picked = scene.HasSelectedFaces() || !controller.m_lSelection.isEmpty();
    const std::vector<Object *> targets = picked ? FindTargets(controller, scene).objects : std::vector<Object *>();
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        if (picked && std::find(targets.begin(), targets.end(), object) == targets.end())
            continue;
        if (object->m_bLocked) {
            for (const SubdivLevel *level = ActiveLevel(*object); level; level = level->m_pPrev)
                if (level->m_bFacesRemoved) {
                    locked.push_back(object);
                    break;
                }
            continue;
        }
        SubdivLevel *active = ActiveLevel(*object);
        // Faces removed on a level below leave holes in the levels above, which hold no face
        // of theirs to show: with none removed from the active level, those come back. Levels
        // on the drive are read back for the command, and parked again after it; one whose
        // parked faces could not come back keeps them in its files, and they stay there.
        const bool below = !KeepsFacesInFiles(*active);
        for (SubdivLevel *level = active; level; level = below ? level->m_pPrev : nullptr) {
            if (level != active && (!level->m_bFacesRemoved || !level->m_cParked.IsEmpty()))
                continue;
            const unsigned held = level->m_iFaceCount;
            if (level->RestoreFaces(list, true, true, nullptr, true))
                level->ForgetRestoredRecords();
            // Below the level shown, a face a finer level shows stays hidden under it.
            if (level != active)
                HideUnderFinerShown(*level, held);
            level->FreezeLocalBorder();
            lower = lower || (level != active && level->m_iFaceCount != held);
        }
        MakeLevelsWholeWhereComplete(*object);
    }
    const std::vector<Object *> restored = ChangedObjects(scene, objectsBefore);
    RemovalEpilogue(controller, scene, before);
    if (restored.empty() && !locked.empty())
        return SayLocked("Nothing unremoved", locked);
    if (restored.empty() && picked)
        return SayDone(said,
                       Tr("Nothing unremoved: no face of the active level of %1 or of the levels below it is removed.")
                           .arg(Names(targets)),
                       1);
    SayUnremoved(said, restored,
                 lower ? "Unremoved the removed faces of %1, on the levels below the one shown too."
                       : "Unremoved the removed faces of %1 on its active level.",
                 "Nothing unremoved: no face of the active level or of the levels below it is removed.");
}

void UnremoveSets(Interface &controller, Scene &scene)
{
    Log("Unremove selection\n");
    const BeforeCommand said;
    const LevelShape before = ShapeOfLevels(scene);
    const ObjectShapes objectsBefore = ShapesOfObjects(scene);
    General::Store<unsigned int> list("unremovefaces list");
    std::vector<Object *> locked;
    for (SelectionSet *set = scene.m_pSelectionSets; set; set = set->m_pNext) {
        if (!set->m_bActive)
            continue;
        for (const auto &entry : set->m_aEntries) {
            SubdivLevel *level = entry->level;
            Object *object = level ? level->GetObject() : nullptr;
            if (!object || ActiveLevel(*object) != level)
                continue;
            if (object->m_bLocked) {
                if (std::find(locked.begin(), locked.end(), object) == locked.end())
                    locked.push_back(object);
                continue;
            }
            list.Clear();
            General::Map &map = level->m_aFaceMap;
            map.Sort(General::Map::kBySecond);
            for (unsigned global : entry->faces) {
                bool absent = false;
                if (map.HasItems()) {
                    const General::IntPair key{0, int(global)};
                    const General::IntPair *found = map.Find(&key);
                    absent = !found || found->first == -1;
                } else {
                    // Without a map a full level holds every face, and a partial one the
                    // faces up to its count: a level that lost every face holds none.
                    absent = !level->m_bFull && global >= level->m_iFaceCount;
                }
                if (absent)
                    list.Add(global);
            }
            // An empty list would restore every removed face of the level.
            if (list.HasItems() && level->RestoreFaces(list, true, false, nullptr, true))
                level->ForgetRestoredRecords();
            level->FreezeLocalBorder();
        }
    }
    const std::vector<Object *> restored = ChangedObjects(scene, objectsBefore);
    RemovalEpilogue(controller, scene, before);
    if (restored.empty() && !locked.empty())
        return SayLocked("Nothing unremoved", locked);
    SayUnremoved(said, restored, "Unremoved the removed faces of %1 on its active level.",
                 "Nothing unremoved: no face of an active selection set is removed from the active level.");
}

void RemoveHiddenFaces(Interface &controller, Scene &scene)
{
    Log("Removing hidden faces\n");
    const BeforeCommand said;
    const LevelShape before = ShapeOfLevels(scene);
    const ObjectShapes objectsBefore = ShapesOfObjects(scene);
    General::Store<unsigned int> list("removehiddenfaces list");
    bool any = false, lower = false;
    std::vector<Object *> locked;
    // The active level and the levels below it: a face a lower level shows beside a level made
    // over part is hidden as the person sees it. The faces a finer level covers are hidden too,
    // but not from the person: only those Show All would show count.
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject) {
        SubdivLevel *active = ActiveLevel(*object);
        if (object->m_bLocked) {
            if (active->m_iHiddenFaces)
                locked.push_back(object);
            continue;
        }
        for (SubdivLevel *level = active; level; level = level->m_pPrev) {
            if (!level->m_iHiddenFaces)
                continue;
            list.Clear();
            level->WithFaces([&](const auto &faces) {
                for (unsigned f = 0; f < std::min(level->m_iFaceCount, faces.GetItemCount()); ++f)
                    if (!LevelBits::IsVisible(faces[f]) &&
                        (level == active || (LevelBits::IsActive(faces[f]) && LevelBits::IsMapped(faces[f]))))
                        list.Add(f);
            });
            if (list.HasItems() && level->RemoveFaces(list, true, 0)) {
                any = true;
                lower = lower || level != active;
            }
        }
    }
    if (!any && !locked.empty())
        SayLocked("Nothing removed", locked);
    else if (!any)
        Status("Nothing removed: no face is hidden.", 1);
    const std::vector<Object *> removed = ChangedObjects(scene, objectsBefore);
    ClearHistoryIfChanged(scene, before);
    Interface::Redraw();
    InteractionHost().RefreshObjectList();
    controller.Repick();
    if (!removed.empty())
        SayDone(said, (lower ? Tr("Removed the hidden faces of %1, on the levels below the one shown too.")
                             : Tr("Removed the hidden faces of %1."))
                          .arg(Names(removed)));
}

// A delete keeps the faces it took past the end of each level, where its undo finds them.
// Moving the levels to the drive writes only the faces in use, so those would be lost.
bool HoldsDeletedFaces(const Object &object)
{
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        if (level->WithFaces([&](const auto &records) { return records.GetItemCount() > level->m_iFaceCount; }))
            return true;
    return false;
}

// What the move did, said after it; empty when it moved nothing and said why.
QString MoveLevelsData(Object &object)
{
    const QString name = object.GetObjectName();
    const QString text =
        object.m_bLevelsOnDisk
            ? Tr("The Level data for %1 is currently stored on the Hard Drive.\nTo move it to RAM to speed up "
                 "Level functions, press OK.")
            : Tr("The Level data for %1 is currently stored in RAM.\nTo move it to the Hard Drive to free up RAM, "
                 "press OK.");
    // Enter answers OK, as the question says; Cancel is the answer of Escape and of the close
    // button: the levels stay where they are.
    enum { kOK, kCancel };
    const bool deletesLost = !object.m_bLevelsOnDisk && HoldsDeletedFaces(object);
    const QString warning =
        deletesLost ? Tr("\nThe faces deleted from it can no longer be brought back by Undo after the move.") : QString();
    if (General::Shell().AskQuestion(Tr("Move Levels Data"), text.arg(name) + warning, {Tr("OK"), Tr("Cancel")},
                                     kOK, kCancel) != kOK)
        return QString();
    if (!object.m_bLevelsOnDisk) {
        // A full drive is told once, with the file and the system's reason; the levels stay
        // whole in memory and the object is not taken for one on the drive.
        if (QString reason; !object.MoveLevelsToDisk(&reason)) {
            const QString text = Tr("The levels of %1 stay in memory: %2.").arg(name, reason);
            General::Shell().SetStatusMessage(text, 2);
            General::Shell().CriticalMessage(text);
            return QString();
        }
        if (!deletesLost)
            return Tr("Moved the levels of %1 to the hard drive.").arg(name);
        // An undo of those deletes would now put back other faces than it took.
        Interface::ClearHistory();
        return Tr("Moved the levels of %1 to the hard drive; the faces deleted from it can no longer be brought "
                  "back.")
            .arg(name);
    }
    // A read-back that fails leaves the levels on the drive, where the next save refuses to
    // write them as if whole: the person learns why now.
    QString reason;
    if (!object.MoveLevelsToRAM(&reason)) {
        const QString text = Tr("The levels of %1 stay on the hard drive: %2.").arg(name, reason);
        General::Shell().SetStatusMessage(text, 2);
        General::Shell().CriticalMessage(text);
        return QString();
    }
    return Tr("Moved the levels of %1 to memory.").arg(name);
}

void RepairStamps(Scene &scene)
{
    ForEachSceneLevel(scene, [](Object &, SubdivLevel &level) {
        for (unsigned v = 0; v < level.m_iVertexCount && v < level.m_pVertices.GetItemCount(); ++v)
            level.VertexStrokeID(v) = int32_t(level.m_iPropagationStamp);
        ++level.m_iStamp;
    });
}

}  // namespace

void InstallLevelCommands(EventHandler &handlers, Interface &controller)
{
    using Body = std::function<void(Scene &)>;
    const auto onPress = [&handlers](const char *name, Body body) {
        handlers.SetBody(
            name,
            [body](int event) -> Function * {
                if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event))
                    body(*scene);
                return nullptr;
            },
            EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    };
    onPress("Remove faces", [&controller](Scene &scene) { RemoveSelectedFaces(controller, scene); });
    onPress("Unremove faces", [&controller](Scene &scene) { UnremoveAll(controller, scene); });
    onPress("Unremove selected", [&controller](Scene &scene) { UnremoveSets(controller, scene); });
    onPress("Remove hidden faces", [&controller](Scene &scene) { RemoveHiddenFaces(controller, scene); });
    onPress("Repair TEV", RepairStamps);
    {
        // The level changes read back the levels of each object they change, in the object's
        // own calls, and show the scene after those went back to the drive.
        const EventHandler::ShownOnly objectsOwn(handlers);
        onPress("Delete highest level", [&controller](Scene &scene) {
            Log("Removing highest level\n");
            Targets targets = FindTargets(controller, scene);
            if (targets.objects.empty())
                SayNoTarget("No level deleted");
            if (const std::vector<Object *> locked = TakeLocked(targets.objects);
                !locked.empty() && targets.objects.empty())
                return SayLocked("No level deleted", locked);
            const BeforeCommand said;
            const LevelShape before = ShapeOfLevels(scene);
            QStringList done;
            for (Object *object : targets.objects) {
                const int top = object->GetHighestLevel()->GetLevelIndex();
                if (object->RemoveHighestLevel())
                    done << Tr("Deleted level %1 of %2.").arg(top).arg(object->GetObjectName());
            }
            ClearHistoryIfChanged(scene, before);
            if (!done.isEmpty())
                SayDone(said, done.join(QLatin1Char(' ')));
            Interface::Redraw();
            ShowGeometry();
            InteractionHost().RefreshObjectList();
            InteractionHost().RefreshLayers();
            // The pick and the hit may name the level that went.
            controller.Repick();
        });
    }
    onPress("Object To Layer", [&controller](Scene &) {
        Object *active = controller.m_pActiveObject;
        Object *source = controller.m_lSelection.isEmpty() ? nullptr : controller.m_lSelection.front();
        if (!active || !source || source == active) {
            Status("ERROR: This operation needs an active and a selected object!", 2);
            return;
        }
        if (active->m_bLocked)
            return SayLocked("No layer made", {active});
        active->ImportLayer(*source, 0, true, 0.001f);
        Interface::Redraw();
    });
    onPress("Create selection set", [](Scene &scene) { CreateSelectionSet(scene); });

    // The level steps act on release, so a held key does not step again and again. A step
    // returns what it did to the object, said on the plain background after it; empty when it
    // said its own words, or did nothing.
    using Step = std::function<QString(Object &)>;
    // `none` leads the status line when no object is reached. A step is not run on a locked
    // object: when it changed no other, the status line names the locked objects after `none`.
    const auto onRelease = [&handlers, &controller](const char *name, const char *none, bool subdivisionOptions,
                                                    Step step,
                                                    EventHandler::Reach reach = EventHandler::Reach::kInstalling) {
        handlers.SetBody(
            name,
            [&controller, name, none, subdivisionOptions, step](int event) -> Function * {
            Scene *scene = Scene::GetCurrent();
            if (event == eventMenuOption && std::strcmp(name, "Subdivide faces") == 0) {
                InteractionHost().ShowSubdivisionOptions();
                return nullptr;
            }
            if (!scene || !OnRelease(event))
                return nullptr;
            Targets targets = FindTargets(controller, *scene);
            if (targets.objects.empty())
                SayNoTarget(none);
            const std::vector<Object *> passed = TakeLocked(targets.objects);
            if (subdivisionOptions)
                CopySubdivisionOptions();
            const BeforeCommand said;
            const LevelShape before = ShapeOfLevels(*scene);
            QStringList done;
            for (Object *object : targets.objects)
                if (const QString what = step(*object); !what.isEmpty())
                    done << what;
            LevelEpilogue(controller, *scene, before);
            if (!done.isEmpty())
                SayDone(said, done.join(QLatin1Char(' ')));
            else if (!passed.empty())
                SayLocked(none, passed);
            return nullptr;
            },
            reach, EventHandler::Acts::kOnRelease);
    };
    // As "Delete highest level": each object's own calls read its levels back.
    const EventHandler::ShownOnly objectsOwn(handlers);
    onRelease("Subdivide faces", "Nothing subdivided", true, [&controller](Object &object) {
        int made = 0;
        const bool subdivided = object.Subdivide(&made);
        controller.SelectObject(nullptr, false);
        if (!subdivided)
            return QString();
        // The level made, which the one shown may stay below.
        return Tr("Subdivided %1 to level %2.").arg(object.GetObjectName()).arg(made);
    });
    for (const bool up : {true, false}) {
        onRelease(up ? "Level up faces" : "Level down faces", up ? "Cannot step up" : "Cannot step down", true,
                  [&controller, up](Object &object) {
            unsigned stayed = 0;
            const bool stepped = object.ChangeLevel(up ? 1 : -1, true, &stayed);
            controller.SelectObject(nullptr, false);
            if (!stepped)
                return QString();
            const SubdivLevel *active = object.m_pActiveLevel ? object.m_pActiveLevel : &object;
            QString said = (up ? Tr("Stepped %1 up; its active level is %2.") : Tr("Stepped %1 down; its active level is %2."))
                               .arg(object.GetObjectName())
                               .arg(active->GetLevelIndex());
            if (stayed)
                said += QLatin1Char(' ') + (stayed == 1 ? Tr("1 face with no finer faces stayed where it was.")
                                                        : Tr("%1 faces with no finer faces stayed where they were.").arg(stayed));
            return said;
        });
    }
    // The gate's own handle: it moves the levels itself, and says when they cannot come back.
    onRelease("Move Levels Data", "No levels moved", false, [](Object &object) {
        return MoveLevelsData(object);
    }, EventHandler::Reach::kShownOnly);
}

}  // namespace Commands
