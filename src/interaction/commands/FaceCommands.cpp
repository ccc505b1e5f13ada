// The face selection and freeze commands and the entry of "Delete faces": each runs once on
// a press or a menu run, fills the levels' working lists for its operation, records one user
// action and leaves the lists empty, whichever way it ends.
#include "interaction/commands/Commands.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/FaceDeletion.h"
#include "interaction/commands/TargetRule.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/Object.h"
#include "operations/selection/PaintFreezeOperation.h"
#include "operations/selection/SelectFaceOperation.h"

#include <algorithm>
#include <vector>

namespace Commands {

namespace {

uint16_t FreezeField(const Mesh &mesh, unsigned face)
{
    return mesh.WithFaces([&](const auto &faces) { return faces[face].m_iFreeze; });
}

// A freeze level 0 to 255 as the face keeps it: sign-extended, so 255 is 0xFFFF.
uint16_t ExtendFreeze(unsigned level) { return uint16_t(int16_t(int8_t(uint8_t(level)))); }

// "Select all" (invert false) and "Select invert" (invert true): one operation for every
// level. False when a level's list cannot be sized; nothing runs then.
bool SelectEveryLevel(Scene &scene, bool invert)
{
    Operations::SelectFaceOperation operation;
    bool sized = true;
    int reached = 0;
    bool shown = false, inverts = false;
    std::vector<Object *> objects;
    ForEachSceneLevel(scene, [&](Object &object, SubdivLevel &level) {
        if (!sized)
            return;
        const unsigned visible = level.m_iFaceCount - std::min(level.m_iHiddenFaces, level.m_iFaceCount);
        shown = shown || visible > 0;
        // An invert changes the faces shown and the selected ones hidden: with neither on any
        // level it finds nothing. Each level stays a target all the same, so that the inverted
        // selection is not carried to it from another level (which reads levels on the drive).
        inverts = inverts || visible > 0 || level.m_iSelectedFaces > 0;
        // The selection count takes in the faces on the drive (the level keeps their state).
        if (!invert && (level.m_iSelectedFaces >= Object::WholeFaceCount(level) || visible == 0))
            return;
        operation.AddTarget(&level);
        ++reached;
        if (std::find(objects.begin(), objects.end(), &object) == objects.end())
            objects.push_back(&object);
        if (!level.m_aSelectedFaces.Reserve(invert ? level.m_iFaceCount : visible, false)) {
            sized = false;
            return;
        }
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            const bool selected = level.IsFaceSelected(f);
            if (invert ? selected || level.IsFaceVisible(f) : level.IsFaceVisible(f))
                operation.AddFace(f, invert ? !selected : true);
        }
    });
    if (sized && reached > 0 && (inverts || !invert)) {
        const char *text = invert ? "Inverted the face selection of %1." : "Selected every face shown of %1.";
        if (RunAction(operation))
            General::Shell().SetStatusMessage(Tr(text).arg(Names(objects)), 0);
    } else if (sized)
        Status(!scene.m_pObjects ? "Nothing to select: the scene holds no object."
               : invert          ? "Nothing to invert: the scene shows no face."
               : !shown          ? "Nothing to select: the scene shows no face."
                                 : "Every face shown is already selected.",
               1);
    ClearWorkingLists(scene);
    return sized;
}

// Gives each face of every level of every unlocked object the freeze field `value(field)`, as
// one user action; the objects whose faces it changed. The freeze is a mask the lock holds:
// `held` gets the locked objects it would have changed. Nothing is recorded when no face
// changes.
template <class Value>
std::vector<Object *> FreezeEveryLevel(Scene &scene, std::vector<Object *> &held, Value &&value)
{
    Operations::PaintFreezeOperation operation;
    std::vector<Object *> changed;
    ForEachSceneLevel(scene, [&](Object &object, SubdivLevel &level) {
        uint32_t frozen = 0;
        bool differs = false;
        for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
            const uint16_t field = FreezeField(level, f), now = value(field);
            frozen += now != 0;
            differs = differs || now != field;
        }
        if (!differs)
            return;
        if (LockRule::Holds(&object)) {
            if (held.empty() || held.back() != &object)
                held.push_back(&object);
            return;
        }
        if (changed.empty() || changed.back() != &object)
            changed.push_back(&object);
        operation.AddTarget(&level, frozen);
        level.m_aMaskedFaces.Reserve(level.m_iFaceCount, false);
        for (unsigned f = 0; f < level.m_iFaceCount; ++f)
            level.m_aMaskedFaces.Add(MaskedFaceInfo{f, value(FreezeField(level, f))});
    });
    if (!changed.empty())
        RunAction(operation);
    ClearWorkingLists(scene);
    return changed;
}

// Freezes the selected faces of the unlocked objects reached, or every face of them when no
// face is selected; over a frozen face it unfreezes them instead. Says which, that nothing
// changed, or (all of them locked) that the lock holds them.
void FreezeTargets(Interface &controller, Scene &scene)
{
    Targets targets = FindTargets(controller, scene);
    if (targets.objects.empty()) {
        SayNoTarget("Nothing frozen");
        return;
    }
    Operations::PaintFreezeOperation operation;
    const PickHit &hit = controller.m_cHit;
    const bool overFrozen = hit.mesh && hit.face >= 0 && unsigned(hit.face) < hit.mesh->m_iFaceCount &&
                            FreezeField(*hit.mesh, unsigned(hit.face)) != 0;
    const uint16_t value = overFrozen ? 0 : ExtendFreeze(255);
    if (const std::vector<Object *> locked = LockRule::TakeLocked(targets.objects); targets.objects.empty()) {
        LockRule::SayLocked(overFrozen ? "Nothing unfrozen" : "Nothing frozen", locked);
        return;
    }
    std::vector<Object *> changed;
    for (Object *object : targets.objects) {
        ForEachLevel(*object, [&](SubdivLevel &level) {
            uint32_t frozen = 0;
            bool differs = false;
            for (unsigned f = 0; f < level.m_iFaceCount; ++f) {
                const bool listed = !targets.anySelectedFaces || level.IsFaceShownSelected(f);
                const uint16_t field = FreezeField(level, f);
                frozen += (listed ? value : field) != 0;
                differs = differs || (listed && field != value);
            }
            if (!differs)
                return;
            if (changed.empty() || changed.back() != object)
                changed.push_back(object);
            operation.AddTarget(&level, frozen);
            for (unsigned f = 0; f < level.m_iFaceCount; ++f)
                if (!targets.anySelectedFaces || level.IsFaceShownSelected(f))
                    level.m_aMaskedFaces.Add(MaskedFaceInfo{f, value});
        });
    }
    if (!changed.empty())
        RunAction(operation);
    ClearWorkingLists(scene);
    const bool selected = targets.anySelectedFaces;
    if (changed.empty()) {
        const char *text = overFrozen ? (selected ? "Nothing unfrozen: no selected face of %1 is frozen."
                                                  : "Nothing unfrozen: no face of %1 is frozen.")
                                      : (selected ? "Nothing frozen: the selected faces of %1 are frozen already."
                                                  : "Nothing frozen: every face of %1 is frozen already.");
        General::Shell().SetStatusMessage(Tr(text).arg(Names(targets.objects)), 1);
        return;
    }
    // With no face selected the whole object is frozen, which the person may not have meant:
    // the words say why.
    const char *text = overFrozen ? (selected ? "Unfroze the selected faces of %1."
                                              : "Unfroze every face of %1: no face is selected.")
                                  : (selected ? "Froze the selected faces of %1."
                                              : "Froze every face of %1: no face is selected.");
    General::Shell().SetStatusMessage(Tr(text).arg(Names(changed)), 0);
}

}  // namespace

void InstallFaceCommands(EventHandler &handlers, Interface &controller)
{
    {
        // Picking and selecting what is shown: the faces on the drive are never shown.
        const EventHandler::ShownOnly shown(handlers);
        handlers.SetBody("Select picked", [&controller](int event) -> Function * {
            Scene *scene = Scene::GetCurrent();
            Mesh *mesh = controller.m_cHit.mesh;
            const int face = controller.m_cHit.face;
            if (!OnPress(event) || !scene)
                return nullptr;
            if (!mesh || face < 0 || unsigned(face) >= mesh->m_iFaceCount) {
                Status("Nothing selected: no face is under the pointer.", 1);
                return nullptr;
            }
            Log("Select picked face\n");
            Operations::SelectFaceOperation operation;
            operation.AddTarget(mesh);
            operation.AddFace(unsigned(face), !mesh->IsFaceSelected(unsigned(face)));
            RunAction(operation);
            mesh->m_aSelectedFaces.Clear();
            return nullptr;
        });
        handlers.SetBody("Select all on level", [&controller](int event) -> Function * {
            Mesh *mesh = controller.m_cHit.mesh;
            const int face = controller.m_cHit.face;
            if (!OnPress(event))
                return nullptr;
            if (!mesh || face < 0 || unsigned(face) >= mesh->m_iFaceCount) {
                Status("Nothing selected: no face is under the pointer.", 1);
                return nullptr;
            }
            Log("Select all on level\n");
            mesh->SelectAllFaces(!mesh->IsFaceSelected(unsigned(face)));
            return nullptr;
        });
        handlers.SetBody("Select all", [](int event) -> Function * {
            if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
                Log("Select all faces\n");
                SelectEveryLevel(*scene, false);
            }
            return nullptr;
        });
    }
    // Dropping and inverting the selection reach the covered faces too, which keep their own
    // selection on the drive.
    handlers.SetBody("Deselect all", [&controller](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
            Log("Select none faces\n");
            // Faces on the drive keep their own selection, which the levels count.
            uint64_t selected = uint64_t(controller.m_lSelection.size());
            ForEachSceneLevel(*scene, [&](Object &, SubdivLevel &level) { selected += level.m_iSelectedFaces; });
            if (selected == 0) {
                Status("Nothing to deselect: no face or object is selected.", 1);
            } else {
                scene->ClearSelection();
                Status("Deselected every face and object.", 0);
            }
        }
        return nullptr;
    }, [](const Object &object) { return SelectionOnDrive(object, true); }, EventHandler::Acts::kOnPress);
    handlers.SetBody("Select invert", [](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
            Log("Select invert faces\n");
            SelectEveryLevel(*scene, true);
        }
        return nullptr;
    }, [](const Object &object) { return SelectionOnDrive(object, false); }, EventHandler::Acts::kOnPress);
    handlers.SetBody("Freeze selected", [&controller](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
            Log("Freeze selected\n");
            FreezeTargets(controller, *scene);
        }
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    handlers.SetBody("Invert freeze", [](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
            Log("Invert freeze\n");
            std::vector<Object *> held;
            const std::vector<Object *> changed =
                FreezeEveryLevel(*scene, held, [](uint16_t field) { return ExtendFreeze(255u - (field & 0xFFu)); });
            if (changed.empty() && !held.empty())
                LockRule::SayLocked("No freeze inverted", held);
            else if (changed.empty())
                Status(scene->m_pObjects ? "Nothing to invert: the scene holds no face."
                                         : "Nothing to invert: the scene holds no object.",
                       1);
            else
                General::Shell().SetStatusMessage(Tr("Inverted the freeze of %1.").arg(Names(changed)), 0);
        }
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    handlers.SetBody("Unfreeze all", [](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event)) {
            Log("Unfreeze all\n");
            std::vector<Object *> held;
            const std::vector<Object *> changed =
                FreezeEveryLevel(*scene, held, [](uint16_t) { return uint16_t(0); });
            if (changed.empty() && !held.empty())
                LockRule::SayLocked("Nothing unfrozen", held);
            else if (changed.empty())
                Status(scene->m_pObjects ? "Nothing unfrozen: no face is frozen."
                                         : "Nothing unfrozen: the scene holds no object.",
                       1);
            else
                General::Shell().SetStatusMessage(Tr("Unfroze every face of %1.").arg(Names(changed)), 0);
        }
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
    handlers.SetBody("Delete faces", [&controller](int event) -> Function * {
        if (Scene *scene = Scene::GetCurrent(); scene && OnPress(event))
            DeleteFaces(controller, *scene);
        return nullptr;
    }, EventHandler::Reach::kInstalling, EventHandler::Acts::kOnPress);
}

}  // namespace Commands
