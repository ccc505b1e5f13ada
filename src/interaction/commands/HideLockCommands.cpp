// The hide and lock commands. Hiding drops the selection of the levels it touches, so a hide
// records the deselection first and the hiding as part of the same action: one undo gives
// both back. Curve visibility is not recorded. Each command says on the status line what it
// did, or, changing nothing, that it found nothing to act on.
#include "interaction/commands/Commands.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/curves/NURBSCurve.h"
#include "interaction/Interface.h"
#include "mesh/object/MeshHost.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/LockToggle.h"
#include "interaction/commands/TargetRule.h"
#include "operations/objects/HideFaceOperation.h"
#include "operations/objects/ObjectStateOperation.h"
#include "operations/selection/SelectFaceOperation.h"
#include "mesh/object/ShownSelection.h"

#include <QStringList>

#include <algorithm>

#include <functional>
#include <utility>
#include <vector>

namespace Commands {

namespace {

// What a command did, for the status line: state 0 it acted, 1 it found nothing to act on.
struct Said {
    QString text;
    int state = 0;
};

Said Acted(const QString &text) { return {text, 0}; }
Said Nothing(const QString &text) { return {text, 1}; }
Said Nothing(const char *text) { return {Tr(text), 1}; }

// `what` ("Nothing hidden") and why a command that acts on its target objects found none.
Said NoTarget(const Scene &scene, const char *what)
{
    return Nothing(Tr(scene.m_pObjects ? "%1: no object is selected, active or under the pointer."
                                       : "%1: the scene holds no object.")
                       .arg(Tr(what)));
}

bool ShowsAnyFace(Scene &scene)
{
    bool shown = false;
    ForEachSceneLevel(scene, [&shown](Object &, SubdivLevel &level) {
        shown = shown || level.m_iHiddenFaces < level.m_iFaceCount;
    });
    return shown;
}

// Each object's hidden faces over its levels when made: the objects a hide or a show reached.
class HiddenFaces {
public:
    explicit HiddenFaces(Scene &scene)
    {
        for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
            m_counts.emplace_back(object, Count(*object));
    }
    // Whether some object had a hidden face.
    bool Any() const
    {
        return std::any_of(m_counts.begin(), m_counts.end(), [](const auto &entry) { return entry.second != 0; });
    }
    // The objects whose hidden faces changed since.
    std::vector<Object *> Changed() const
    {
        std::vector<Object *> changed;
        for (const auto &[object, count] : m_counts)
            if (Count(*object) != count)
                changed.push_back(object);
        return changed;
    }

private:
    static uint64_t Count(Object &object)
    {
        uint64_t hidden = 0;
        ForEachLevel(object, [&hidden](SubdivLevel &level) { hidden += level.m_iHiddenFaces; });
        return hidden;
    }
    std::vector<std::pair<Object *, uint64_t>> m_counts;
};

// Records the deselection of every selected face of the level, to run before a change
// that drops the selection, so that undo gives it back.
void DeselectLevel(Operations::SelectFaceOperation &operation, SubdivLevel &level)
{
    if (!HasShownSelection(level))
        return;
    operation.AddTarget(&level);
    for (unsigned f = 0; f < level.m_iFaceCount; ++f)
        if (level.IsFaceSelected(f))
            operation.AddFace(f, false);
}

// Hides the faces `hides(level, face)` picks on the levels `takesPart(level)` picks, as
// one user action: the selection of the levels that lose a face first, then the faces.
// The objects that lost a face; with none, nothing is recorded.
std::vector<Object *> HideFaces(Scene &scene, const std::vector<Object *> &objects,
                                const std::function<bool(SubdivLevel &)> &takesPart,
                                const std::function<bool(SubdivLevel &, unsigned)> &hides)
{
    Operations::SelectFaceOperation deselect;
    Operations::HideFaceOperation hide;
    std::vector<Object *> reached;
    for (Object *object : objects) {
        bool any = false;
        ForEachLevel(*object, [&](SubdivLevel &level) {
            if (!takesPart(level))
                return;
            std::vector<unsigned> faces;
            for (unsigned f = 0; f < level.m_iFaceCount; ++f)
                if (level.IsFaceVisible(f) && hides(level, f))
                    faces.push_back(f);
            if (faces.empty())
                return;
            DeselectLevel(deselect, level);
            for (unsigned f : faces)
                hide.Add(level, f, false);
            any = true;
        });
        if (any)
            reached.push_back(object);
    }
    if (!reached.empty()) {
        const bool deselected = !deselect.GetTargets().empty();
        if (deselected)
            RunAction(deselect);
        RunAction(hide, deselected ? 1 : 0);
    }
    ClearWorkingLists(scene);
    return reached;
}

std::vector<Object *> AllObjects(Scene &scene)
{
    std::vector<Object *> objects;
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        objects.push_back(object);
    return objects;
}

void Working(const char *log, const char *status)
{
    Log("%s", log);
    Status(status);
}

// The curves whose visibility changed.
int SetCurvesVisible(Scene &scene, bool visible)
{
    int changed = 0;
    for (General::NURBSCurve *curve = scene.m_pCurves; curve; curve = curve->GetNext()) {
        changed += curve->IsDrawn() != visible;
        curve->SetDrawn(visible);
    }
    if (changed)
        Interface::MarkUnrecordedChange();
    return changed;
}

// The objects locked and unlocked, as their flags stand now.
QString LockText(const std::vector<Object *> &objects)
{
    std::vector<Object *> locked, unlocked;
    for (Object *object : objects)
        (object->m_bLocked ? locked : unlocked).push_back(object);
    if (unlocked.empty())
        return Tr("Locked %1.").arg(Names(locked));
    if (locked.empty())
        return Tr("Unlocked %1.").arg(Names(unlocked));
    return Tr("Locked %1; unlocked %2.").arg(Names(locked), Names(unlocked));
}

}  // namespace

QString ToggleLocks(Scene &scene, const std::vector<Object *> &objects)
{
    Operations::LockObjectOperation lock;
    Operations::SelectFaceOperation deselect;
    for (Object *object : objects) {
        lock.Add(*object, !object->m_bLocked);
        ForEachLevel(*object, [&](SubdivLevel &level) { DeselectLevel(deselect, level); });
    }
    const bool locked = RunAction(lock);
    if (!deselect.GetTargets().empty())
        RunAction(deselect, locked ? 1 : 0);
    ClearWorkingLists(scene);
    return LockText(objects);
}

void InstallHideLockCommands(EventHandler &handlers, Interface &controller)
{
    using Body = std::function<Said(Scene &)>;
    const auto install = [&handlers](const char *name, bool onRelease, Body body,
                                     EventHandler::Needs needs = {}) {
        EventHandler::Body command = [onRelease, body](int event) -> Function * {
            Scene *scene = Scene::GetCurrent();
            if (scene && (onRelease ? OnRelease(event) : OnPress(event))) {
                const Said said = body(*scene);
                // The object's figures, in its panels, count the faces shown.
                MeshHost::Get().RefreshObjectInfo();
                InteractionHost().RefreshLayers();
                General::Shell().SetStatusMessage(said.text, said.state);
            }
            return nullptr;
        };
        const auto acts = onRelease ? EventHandler::Acts::kOnRelease : EventHandler::Acts::kOnPress;
        if (needs)
            handlers.SetBody(name, std::move(command), std::move(needs), acts);
        else
            handlers.SetBody(name, std::move(command), EventHandler::Reach::kInstalling, acts);
    };
    {
        // Hides shown faces only; the faces on the drive are never shown.
        const EventHandler::ShownOnly shown(handlers);
        install("Hide selected", false, [&controller](Scene &scene) {
            Working("Hide selected faces\n", "hiding...");
            const Targets targets = FindTargets(controller, scene);
            if (targets.objects.empty())
                return NoTarget(scene, "Nothing hidden");
            const bool any = targets.anySelectedFaces;
            const std::vector<Object *> hid = HideFaces(
                scene, targets.objects, [any](SubdivLevel &level) { return HasShownSelection(level) || !any; },
                [any](SubdivLevel &level, unsigned f) { return !any || level.IsFaceSelected(f); });
            if (hid.empty())
                return any ? Nothing("Nothing hidden: no selected face is shown.")
                           : Nothing(Tr("Nothing hidden: no face of %1 is shown.").arg(Names(targets.objects)));
            return Acted(Tr(any ? "Hid the selected faces of %1." : "Hid every face of %1.").arg(Names(hid)));
        });
    }
    install("Hide unselected", false, [](Scene &scene) {
        Working("Hide unselected faces\n", "hiding...");
        if (!scene.m_pObjects)
            return Nothing("Nothing hidden: the scene holds no object.");
        const std::vector<Object *> hid = HideFaces(
            scene, AllObjects(scene), [](SubdivLevel &level) { return level.m_iSelectedFaces != level.m_iFaceCount; },
            [](SubdivLevel &level, unsigned f) { return !level.IsFaceSelected(f); });
        if (hid.empty())
            return Nothing(ShowsAnyFace(scene) ? "Nothing hidden: every face shown is selected."
                                               : "Nothing hidden: the scene shows no face.");
        return Acted(Tr("Hid the unselected faces of %1.").arg(Names(hid)));
    });
    install("Hide all", false, [](Scene &scene) {
        Working("Hide all\n", "hiding...");
        if (!scene.m_pObjects)
            return Nothing("Nothing hidden: the scene holds no object.");
        const HiddenFaces before(scene);
        scene.HideFaces(true, nullptr);
        const std::vector<Object *> hid = before.Changed();
        if (hid.empty())
            return Nothing("Nothing hidden: the scene shows no face.");
        return Acted(Tr("Hid every face of %1.").arg(Names(hid)));
    });
    {
        // Curves only.
        const EventHandler::ShownOnly shown(handlers);
        install("Hide curves", false, [](Scene &scene) {
            Working("Hide curves\n", "hiding...");
            if (!scene.m_pCurves)
                return Nothing("Nothing hidden: the scene holds no curve.");
            const int hid = SetCurvesVisible(scene, false);
            if (!hid)
                return Nothing("Nothing hidden: every curve is already hidden.");
            InteractionHost().RepaintView();
            return Acted(hid == 1 ? Tr("Hid 1 curve.") : Tr("Hid %1 curves.").arg(hid));
        });
    }
    {
        // The faces a person hid stay in memory with what is shown; those on the drive are
        // covered by a finer level, and unhiding leaves them covered.
        const EventHandler::ShownOnly shown(handlers);
        install("Unhide all", true, [](Scene &scene) {
            Working("Unhide all\n", "unhiding...");
            const HiddenFaces before(scene);
            const int curves = SetCurvesVisible(scene, true);
            scene.HideFaces(false, nullptr);
            const std::vector<Object *> showed = before.Changed();
            if (showed.empty() && !curves)
                return Nothing("Nothing shown: no face or curve is hidden.");
            QStringList said;
            if (!showed.empty())
                said << Tr("Showed the hidden faces of %1.").arg(Names(showed));
            if (curves)
                said << (curves == 1 ? Tr("Showed 1 curve.") : Tr("Showed %1 curves.").arg(curves));
            return Acted(said.join(QLatin1Char(' ')));
        });
    }
    install("Unhide selected", true, [&controller](Scene &scene) {
        Working("Unhide selected\n", "unhiding...");
        std::vector<Object *> selection(controller.m_lSelection.begin(), controller.m_lSelection.end());
        if (!scene.m_pObjects)
            return Nothing("Nothing shown: the scene holds no object.");
        // Where no face is hidden, that is the reason, whatever is selected (faces are no
        // selected object).
        const HiddenFaces before(scene);
        if (!before.Any())
            return Nothing("Nothing shown: no face is hidden.");
        // With no object selected, the objects Hide would reach (the active one, the one under
        // the pointer): what H hid there, Ctrl+U shows again.
        if (selection.empty())
            selection = FindTargets(controller, scene).objects;
        if (selection.empty())
            return NoTarget(scene, "Nothing shown");
        for (Object *object : selection)
            scene.HideFaces(false, object);
        const std::vector<Object *> showed = before.Changed();
        if (showed.empty())
            return Nothing(Tr("Nothing shown: no face of %1 is hidden.").arg(Names(selection)));
        return Acted(Tr("Showed the hidden faces of %1.").arg(Names(showed)));
    });
    // Locking drops the selection of every level, of the covered faces on the drive too;
    // the lock flags alone reach no level.
    install("Lock selected", false, [&controller](Scene &scene) {
        Working("Lock objects\n", "locking");
        const Targets targets = FindTargets(controller, scene);
        if (targets.objects.empty())
            return NoTarget(scene, "Nothing locked");
        return Acted(ToggleLocks(scene, targets.objects));
    }, [](const Object &object) { return SelectionOnDrive(object, true); });
    const EventHandler::ShownOnly flags(handlers);
    install("Invert locked", false, [](Scene &scene) {
        Working("Invert locked\n", "locking");
        if (!scene.m_pObjects)
            return Nothing("Nothing to invert: the scene holds no object.");
        Operations::LockObjectOperation lock;
        const std::vector<Object *> objects = AllObjects(scene);
        for (Object *object : objects)
            lock.Add(*object, !object->m_bLocked);
        RunAction(lock);
        return Acted(LockText(objects));
    });
    install("Unlock all", false, [](Scene &scene) {
        Working("Unlock all\n", "unlocking");
        Operations::LockObjectOperation lock;
        std::vector<Object *> locked;
        for (Object *object : AllObjects(scene))
            if (object->m_bLocked) {
                lock.Add(*object, false);
                locked.push_back(object);
            }
        if (locked.empty())
            return Nothing(scene.m_pObjects ? "Nothing unlocked: no object is locked."
                                            : "Nothing unlocked: the scene holds no object.");
        RunAction(lock);
        return Acted(LockText(locked));
    });
}

}  // namespace Commands
