// The object's level commands: stepping regions up and down, going to a level, subdividing,
// removing the top level, moving levels to disk and back.
#include "foundation/Memory.h"
#include "foundation/ShellServices.h"
#include "mesh/object/CarriedLevels.h"
#include "mesh/object/HiddenByPerson.h"
#include "mesh/object/Layer3D.h"
#include "mesh/levels/CompletedLevel.h"
#include "mesh/levels/LevelParents.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/TakenFaces.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LowerLevels.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/MeshHost.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "mesh/object/Object.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/Octree.h"
#include "platform/SystemMemory.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace LevelBits;

namespace {

constexpr unsigned kDropped = 0x7FFFFFFF;

QString Tr(const char *text) { return QCoreApplication::translate("Object", text); }

// The objects whose levels a live gate holds: a gate opened within another (a save inside a
// bake) leaves them to the outer one, which parks them when it ends.
std::vector<const Object *> &HeldByAGate()
{
    static std::vector<const Object *> held;
    return held;
}

// A refusal is red on the status line and kept in the log.
void Refuse(const QString &text)
{
    Log("%s\n", text.toUtf8().constData());
    General::Shell().SetStatusMessage(text, 2);
}
void Refuse(const char *text) { Refuse(Tr(text)); }

// A step that met a level whose faces' links disagree with their corners, or that was asked
// for faces the level below does not hold, was undone: the levels are damaged, and say so
// in red with the object's name. True when it was that.
bool SayLinksDisagree(const Object &object, const SubdivLevel &level)
{
    const SubdivLevel *above = level.m_pNext;
    if (above && above->m_bCornersUnheld)
        return true;  // the positions said so, naming the levels
    if (above && above->m_bParentsUnknown) {
        Refuse(Tr("Nothing changed on %1: its levels %2 and %3 disagree on which faces level %2 holds, so they "
                  "cannot be worked on.")
                   .arg(object.GetObjectName())
                   .arg(level.GetLevelIndex())
                   .arg(above->GetLevelIndex()));
        return true;
    }
    if (!above || !above->m_bLinksDisagree)
        return false;
    Refuse(Tr("Nothing changed on %1: the faces of its level %2 are joined to neighbours whose corners are not "
              "theirs, so it cannot be worked on.")
               .arg(object.GetObjectName())
               .arg(above->GetLevelIndex()));
    return true;
}

// A command that finds nothing to do says so on yellow, naming the object, and logs it: no
// error.
void SayNothing(const QString &text)
{
    Log("%s\n", text.toUtf8().constData());
    General::Shell().SetStatusMessage(text, 1);
}
void SayNothing(const char *text, const Object &object) { SayNothing(Tr(text).arg(object.GetObjectName())); }

// "<command>: not enough memory to <what> under the memory limit of 8 MB." (without a limit,
// the memory left on the machine), in a box: the person learns what was refused, on which
// object, and what would make room.
void SayShortOfMemory(const char *command, const QString &what)
{
    if (!MeshSwitches::s_bVerbose)
        return;
    const auto megabytes = [](uint64_t bytes) {
        const double value = double(bytes) / 1048576.0;
        return QStringLiteral("%1 MB").arg(value, 0, 'f', bytes % 1048576 ? 1 : 0);
    };
    const uint64_t limit = General::GetMemoryLimit();
    const QString room = limit != ~uint64_t(0)
                             ? Tr("under the memory limit of %1").arg(megabytes(limit))
                             : Tr("with %1 of memory left").arg(megabytes(General::GetAvailableMemory()));
    General::Shell().CriticalMessage(
        Tr("%1: not enough memory to %2 %3.").arg(QCoreApplication::translate("Object", command), what, room));
}

void Done()
{
    Log("done\n");
    General::Shell().SetStatusMessage(QStringLiteral("done"), 0);
}

void ClearSelection(SubdivLevel &level)
{
    level.WithFaces([](auto &faces) {
        for (auto &face : faces)
            SetSelected(face, false);
    });
    level.m_iSelectedFaces = 0;
}

// The listed faces lose their selected bit; the level's count stays.
void Unselect(SubdivLevel &level, const General::Store<unsigned int> &list)
{
    level.WithFaces([&](auto &faces) {
        for (unsigned f : list)
            if (f < faces.GetItemCount())
                SetSelected(faces[f], false);
    });
}

// Every visible face of the level gets its mapped mark.
void MarkVisible(SubdivLevel &level)
{
    level.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            if (IsVisible(faces[f]))
                SetMapped(faces[f], true);
    });
}

// The level's faces held in memory and shown.
unsigned ShownFaces(SubdivLevel &level)
{
    return level.WithFaces([&](const auto &faces) {
        unsigned shown = 0;
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            shown += IsVisible(faces[f]) ? 1 : 0;
        return shown;
    });
}

// Drops the entries marked 0x7FFFFFFF or 0xFFFFFFFF from a sorted list.
void DropMarked(General::Store<unsigned int> &list)
{
    std::sort(list.begin(), list.end());
    unsigned kept = list.GetItemCount();
    while (kept && list[kept - 1] >= kDropped)
        --kept;
    list.SetItemCount(kept, true);
}

// The first level with selected faces, else the highest.
SubdivLevel &WorkingLevel(Object &object)
{
    SubdivLevel *level = &object;
    while (level->m_pNext && !HasShownSelection(*level))
        level = level->m_pNext;
    return *level;
}

// A polygon base is split whole: it must hold every face, and works through its polygons.
bool FullEnough(Object &object, SubdivLevel &level, const char *refusal)
{
    if (&level != &object || object.m_eType != Mesh::typeTriangular || !object.HoldsFans())
        return true;
    if (object.m_iFaceCount != object.m_iTotalFaceCount) {
        Refuse(refusal);
        return false;
    }
    if (!object.m_aGenericFaces.HasItems())
        object.ConvertToGenericMesh();
    return true;
}

bool ListFaces(SubdivLevel &level, General::Store<unsigned int> &list, bool load)
{
    if (!list.Reserve(level.m_iSelectedFaces ? level.m_iSelectedFaces : level.m_iFaceCount, false))
        return false;
    level.CreateFaceList(list, load);
    return true;
}

// A face list made for a step up or a subdivision brings removed neighbours of the listed
// faces back from the level's files, for the new faces' borders: whatever the command did,
// they return to the files, or the level would hold faces no view shows and no Show All
// brings back.
void GiveBackExtraFaces(SubdivLevel &level)
{
    if (!level.m_aExtraFaces.HasItems())
        return;
    General::Store<unsigned int> extra("object changelevel extra");
    extra.Take(level.m_aExtraFaces);
    // The removal goes by the selection: the person's is kept by global number and given back.
    General::Store<unsigned int> selected("object changelevel kept selection");
    level.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(level.m_iFaceCount, faces.GetItemCount()); ++f)
            if (IsSelected(faces[f]))
                selected.Add(f);
    });
    level.MapFaceListToGlobal(selected);
    if (!level.RemoveFaces(extra, true))
        Log(" The removed faces brought back around the list of level %d did not return to its files\n",
            level.GetLevelIndex());
    level.MapFaceListToLocal(selected);
    level.WithFaces([&](auto &faces) {
        for (unsigned f : selected)
            if (f < std::min(level.m_iFaceCount, faces.GetItemCount()))
                SetSelected(faces[f], true);
    });
    level.RecountMarks();
}

// Going to the level `index` of the chain.
bool GoToLevel(Object &object, int index)
{
    const int current = SubdivLevel::GetLevelIndex(object.m_pActiveLevel ? object.m_pActiveLevel : &object);
    const int top = SubdivLevel::GetLevelIndex(object.GetHighestLevel());
    if (index > top || index < 0 || index == current)
        return false;
    Log("Changing level on %s from %d to %d\n", object.GetObjectName().toLocal8Bit().constData(), current, index);

    // The change needs room for 24 bytes per face of the top level. The trial asks the
    // program's own counter and limit: an allocation the system overcommits proves nothing.
    const uint64_t needed = uint64_t(object.GetHighestLevel()->m_iTotalFaceCount) * 24;
    if (needed > General::GetAvailableMemory()) {
        Log(" Change level: Memory trial failed.\n");
        return false;
    }
    SubdivLevel &target = *object.GetLevel(index);
    for (int i = current; i > index; --i) {
        SubdivLevel &level = *object.GetLevel(i);
        level.m_aCCPositions.Fill(General::Vector(0, 0, 0));
        if (!level.UpdateCCPositions(true))
            return false;
    }

    // The target shows its whole worked region; swapped-out worked faces come back first.
    if (target.m_bFacesRemoved) {
        General::Store<unsigned int> all("object changelevel prevlevel");
        if (!target.RestoreFaces(all, true, true, nullptr, true))
            return false;
    }
    General::Store<unsigned int> list("object changelevel list");
    target.m_aFaceIndexTable.Clear();
    target.m_iHiddenFaces = 0;
    bool ok = target.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(target.m_iFaceCount, faces.GetItemCount()); ++f) {
            auto &face = faces[f];
            if (IsActive(face)) {
                if (list.Add(f) < 0)
                    return false;
                const uint32_t link = face.m_iOctree;
                if (link >= OctreeLink::kUnlinked && link != OctreeLink::kNone && target.m_pOctree) {
                    face.m_iOctree = OctreeLink::kNone;
                    if (!target.m_pOctree->InsertFace(f, int(link + 0x40000000u)))
                        return false;
                }
                SetVisible(face, true);
            } else {
                ++target.m_iHiddenFaces;
            }
            SetMapped(face, true);
        }
        return true;
    });
    if (!ok || !target.RebuildVisibleFaces())
        return false;

    for (int i = current + 1; i <= index; ++i) {
        SubdivLevel &level = *object.GetLevel(i);
        if (!level.m_iFaceCount)
            continue;
        level.MakeRelative();
        level.m_aCCPositions.Fill(General::Vector(0, 0, 0));
        if (!level.UpdateCCPositions(false)) {
            level.MakeAbsolute();
            target.Unmap(list, false);
            return false;
        }
        level.MakeAbsolute();
    }

    target.CalculateNormals(false);
    object.m_pActiveLevel = &target;
    target.FreezeLocalBorder();

    // The levels below hide the ancestors of the target's worked faces, the levels above
    // their descendants.
    General::Store<unsigned int> globals("object changelevel correctfacelist");
    target.WithFaces([&](auto &faces) {
        for (unsigned f = 0; f < std::min(target.m_iFaceCount, faces.GetItemCount()); ++f)
            if (IsActive(faces[f]))
                globals.Add(f);
    });
    target.MapFaceListToGlobal(globals);
    DropMarked(globals);
    General::Store<unsigned int> walk("object changelevel copy");
    for (unsigned g : globals)
        walk.Add(g);
    for (SubdivLevel *level = target.m_pPrev; level; level = level->m_pPrev) {
        const unsigned sides = level->Corners();
        for (unsigned &g : walk)
            g /= sides;
        walk.RemoveDuplicates();
        General::Store<unsigned int> local("object changelevel correctfacelist2");
        for (unsigned g : walk)
            local.Add(g);
        if (!level->m_bFull)
            level->MapFaceListToLocal(local);
        DropMarked(local);
        level->Unmap(local, false);
    }
    walk.Take(globals);
    for (SubdivLevel *level = target.m_pNext; level; level = level->m_pNext) {
        const unsigned sides = level->m_pPrev->Corners();
        General::Store<unsigned int> children("object changelevel children");
        for (unsigned g : walk)
            for (unsigned k = 0; k < sides; ++k)
                children.Add(g * sides + k);
        walk.Take(children);
        General::Store<unsigned int> local("object changelevel correctfacelist2");
        for (unsigned g : walk)
            local.Add(level->m_bFull && g >= level->m_iFaceCount ? kDropped : g);
        if (!level->m_bFull)
            level->MapFaceListToLocal(local);
        DropMarked(local);
        level->Unmap(local, false);
    }
    Log("done\n");
    return true;
}

// The level a step starts from: the lowest (up) or highest (down) level with a selection,
// else the active level. Without a selection the highest level is not the one to step up from.
SubdivLevel &StepLevel(Object &object, bool up)
{
    SubdivLevel *level = up ? &object : object.GetHighestLevel();
    while (!HasShownSelection(*level) && (up ? level->m_pNext : level->m_pPrev))
        level = up ? level->m_pNext : level->m_pPrev;
    if (!HasShownSelection(*level))
        level = object.m_pActiveLevel ? object.m_pActiveLevel : &object;
    return *level;
}

// A step with no face shown on its level has nothing to carry: a note, not a refusal, and
// nothing changes.
bool NothingShown(const Object &object, const SubdivLevel &level, const General::Store<unsigned int> &list,
                  const char *what)
{
    if (list.HasItems())
        return false;
    SayNothing(Tr("Nothing stepped %1 on %2: no face of level %3 is shown.")
                   .arg(QLatin1String(what))
                   .arg(object.GetObjectName())
                   .arg(level.GetLevelIndex()));
    return true;
}

// The listed faces of `level` whose children the level above does not hold leave the list
// for `childless`: a step that makes no faces has nothing to show in their place, so they
// stay shown where they are. Faces the level above gave up to its files may come back with
// their children, and a polygon base steps whole: those stay listed.
bool SplitChildless(SubdivLevel &level, General::Store<unsigned int> &list, General::Store<unsigned int> &childless)
{
    SubdivLevel &up = *level.m_pNext;
    if (up.m_bFacesRemoved || level.m_aGenericFaces.HasItems())
        return true;
    General::Store<unsigned int> globals("object changelevel globals");
    for (unsigned q : list)
        if (globals.Add(q) < 0)
            return false;
    if (!level.m_bFull)
        level.MapFaceListToGlobal(globals);
    unsigned kept = 0;
    for (unsigned i = 0; i < list.GetItemCount(); ++i) {
        if (globals[i] == 0xFFFFFFFFu || up.HoldsWorkedChildOf(globals[i], level.Corners()))
            list[kept++] = list[i];
        else if (childless.Add(list[i]) < 0)
            return false;
    }
    list.SetItemCount(kept, true);
    return true;
}

// Stepping the listed faces of that level up to the level above.
bool StepUp(Object &object, unsigned *stayed)
{
    SubdivLevel &level = StepLevel(object, true);
    if (!level.m_pNext) {
        SayNothing("Nothing stepped up on %1: there is no level above the one shown.", object);
        return false;
    }
    Log("Level up on %s\n", object.GetObjectName().toLocal8Bit().constData());
    if (!FullEnough(object, level, "ERROR: Cannot change level on this mesh as it is not full"))
        return false;
    General::Store<unsigned int> list("object changelevel");
    General::Store<unsigned int> childless("object changelevel childless");
    bool noRoom = false;
    const bool selection = level.m_iSelectedFaces != 0;
    bool listed = ListFaces(level, list, true);
    if (listed && NothingShown(object, level, list, "up"))
        return false;
    listed = listed && SplitChildless(level, list, childless);
    // The removed neighbours the list brought back were not asked for.
    const unsigned asked = list.GetItemCount() + childless.GetItemCount() - level.m_aExtraFaces.GetItemCount();
    const auto nothingToStep = [&] {
        // Without a selection the list marked every shown face selected for the step, and
        // it took the mark that Show All and the next subdivision go by from the faces
        // around them: both are given back.
        if (!selection)
            Unselect(level, childless);
        MarkVisible(level);
        GiveBackExtraFaces(level);
        const QString why = Tr("Nothing stepped up on %1: none of the %2 faces of level %3 has finer faces on "
                               "level %4. Mesh > Subdivide Selection makes them.")
                                .arg(object.GetObjectName())
                                .arg(selection ? Tr("selected") : Tr("shown"))
                                .arg(level.GetLevelIndex())
                                .arg(level.GetLevelIndex() + 1);
        SayNothing(why);
        return false;
    };
    if (listed && !list.HasItems())
        return nothingToStep();
    const unsigned shownBefore = ShownFaces(level);
    LevelSwapFiles::TakeWriteFailure();  // what failed before is not this step's reason
    if (!listed || !level.ReloadLowerLevel(list, false, &noRoom)) {
        if (noRoom)
            SayShortOfMemory("Step Level Up", Tr("step %1 up to level %2")
                                                  .arg(object.GetObjectName())
                                                  .arg(level.GetLevelIndex() + 1));
        ClearSelection(level);
        MarkVisible(level);  // the list took it from the faces around the selection
        GiveBackExtraFaces(level);
        if (const QString why = LevelSwapFiles::TakeWriteFailure(); !why.isEmpty())
            Refuse(Tr("Cannot step up: %1.").arg(why));
        else if (!SayLinksDisagree(object, level))
            Refuse("Cannot step up: the faces of the level above could not be loaded");
        return false;
    }
    // Faces whose finer faces the level above turned out not to hold (they were in none of
    // its files) stay shown too: what left the level is what was stepped.
    const unsigned shownAfter = ShownFaces(level);
    const unsigned stepped = shownBefore > shownAfter ? shownBefore - shownAfter : 0;
    if (stayed)
        *stayed = asked > stepped ? asked - stepped : 0;
    if (!stepped) {
        if (!selection)
            ClearSelection(level);
        return nothingToStep();
    }
    if (!selection)
        Unselect(level, childless);
    // The faces shown on the level above are the ones "Unhide all" gives back once hidden.
    MarkVisible(level);
    GiveBackExtraFaces(level);
    MarkVisible(*level.m_pNext);
    SubdivLevel *active = object.m_pActiveLevel ? object.m_pActiveLevel : &object;
    if (&level == active && level.m_pNext && level.m_pNext->m_iHiddenFaces < level.m_pNext->m_iFaceCount)
        object.m_pActiveLevel = level.m_pNext;
    MakeLevelsWholeWhereComplete(object);
    Done();
    return true;
}

// The highest level below `level` that some faces were removed from. A step reads the levels
// on the drive back first, so their files keep only what was removed; a level whose parked
// faces could not come back tells by the mark it had when they went.
const SubdivLevel *RemovedBelow(const SubdivLevel &level)
{
    for (const SubdivLevel *below = level.m_pPrev; below; below = below->m_pPrev)
        if (below->m_cParked.IsEmpty() ? below->m_bFacesRemoved && KeepsFacesInFiles(*below)
                                       : below->m_cParked.RemovedBefore())
            return below;
    return nullptr;
}

// Why Page Down leaves a level where it is (empty when it steps), and the steps that end in a
// Page Down that goes.
struct Way {
    QString why;
    QString steps;
};

// Faces of a level at or below `level` a person hid.
bool HiddenAtOrBelow(const SubdivLevel &level)
{
    for (const SubdivLevel *l = &level; l; l = l->m_pPrev)
        if (HiddenByPerson(*l))
            return true;
    return false;
}

// Whether another unlocked object holds removed faces on its active level or below: Unremove All
// with nothing selected would bring those back too.
bool OthersHoldRemoved(const Object &object)
{
    const MeshHost &host = MeshHost::Get();
    for (int i = 0; i < host.GetObjectCount(); ++i) {
        const Object *other = host.GetObjectAt(i);
        if (!other || other == &object || other->m_bLocked)
            continue;
        for (const SubdivLevel *l = other->m_pActiveLevel ? other->m_pActiveLevel : other; l; l = l->m_pPrev)
            if (l->m_bFacesRemoved)
                return true;
    }
    return false;
}

// One rule for Page Down's refusal and Delete Highest Level's, given the faces the step would
// take. With other objects in the scene the steps select and show the faces of this object
// alone: Select All and Show All would reach the others, and Subdivide Selection takes every
// object with selected faces.
Way WayDown(const Object &object, SubdivLevel &level, unsigned listed)
{
    const QString name = object.GetObjectName();
    const int index = level.GetLevelIndex();
    const bool alone = MeshHost::Get().GetObjectCount() <= 1;
    const QString stepDown = Tr("Edit > Deselect All (Ctrl+D) and Page Down (Mesh > Step Level Down)");
    const unsigned whole = FacesLeft(level);
    if (listed == whole)
        return {QString(), stepDown};
    // Where another mesh holds removed faces too, the row picked keeps Unremove All to this one.
    const bool others = OthersHoldRemoved(object);
    const QString unremove =
        others ? Tr("Edit > Unremove All with %1's row picked in the Object List").arg(name) : Tr("Edit > Unremove All");
    const QString unremoved = others ? Tr("pick %1's row in the Object List, then Edit > Unremove All, then %2")
                                           .arg(name, stepDown)
                                     : Tr("Edit > Unremove All, then %1").arg(stepDown);
    const SubdivLevel &below = *level.m_pPrev;
    // Every face below covered, yet the level holds part of its own: those were removed and
    // wait in its files, and the way down is to bring them back.
    if (level.m_bFacesRemoved && level.m_iFaceCount < whole && below.m_iHiddenFaces == below.m_iFaceCount)
        return {Tr("Faces of level %1 of %2 were removed: %3 brings them back.").arg(index).arg(name, unremove),
                unremoved};
    // Their finer faces have nothing to show beside: the faces come back first.
    if (const SubdivLevel *removed = RemovedBelow(level))
        return {Tr("Faces of level %1 of %2 were removed: %3 brings them back.")
                    .arg(removed->GetLevelIndex())
                    .arg(name, unremove),
                unremoved};
    // The level is whole and shown: only the selection makes the step a partial one.
    if (level.m_iSelectedFaces && ShownFaces(level) == whole)
        return {Tr("Only part of level %1 is selected: Edit > Deselect All (Ctrl+D) first to step the whole level "
                   "down.")
                    .arg(index),
                stepDown};
    const QString show =
        alone ? Tr("Display > Show All (U)")
              : Tr("Display > Show Selected (Ctrl+U) with %1's row picked in the Object List").arg(name);
    // The level holds every face: the hidden ones are all that keep it from stepping.
    if (level.m_iFaceCount == whole && level.m_iHiddenFaces)
        return {Tr("Faces of level %1 of %2 are hidden: %3 shows them.").arg(index).arg(name, show),
                Tr("%1, then %2").arg(show, stepDown)};
    // Faces of the levels below show beside it, or were hidden: shown, each Subdivide
    // Selection takes them one level up.
    const QString lift =
        alone ? Tr("Display > Show All (U), then Edit > Select All (Ctrl+A) and Mesh > Subdivide Selection (Shift+D) "
                   "while faces of a lower level show, then Edit > Deselect All (Ctrl+D) and Page Down")
              : Tr("pick %1's row in the Object List, which selects the faces of %1 alone%2; then, while faces of a "
                   "lower level of %1 show, Mesh > Subdivide Selection (Shift+D), Edit > Deselect All (Ctrl+D) and "
                   "pick the row again; then Edit > Deselect All (Ctrl+D) and Page Down")
                    .arg(name, HiddenAtOrBelow(level) ? Tr(", and Display > Show Selected (Ctrl+U)") : QString());
    return {Tr("Level %1 of %2 holds part of its faces: %3.").arg(index).arg(name, lift), lift};
}

// Stepping the selected (or the active) level down to the level below.
bool StepDown(Object &object)
{
    SubdivLevel *level = &StepLevel(object, false);
    if (!level->m_pPrev) {
        SayNothing("Nothing stepped down on %1: there is no level below the one shown.", object);
        return false;
    }
    Log("Level down on %s\n", object.GetObjectName().toLocal8Bit().constData());
    General::Store<unsigned int> list("object changelevel facelist");
    const bool selection = level->m_iSelectedFaces != 0;
    if (!ListFaces(*level, list, false) || NothingShown(object, *level, list, "down"))
        return false;
    // The faces a delete took count no more: the level steps down once it shows every face left.
    if (const Way way = WayDown(object, *level, list.GetItemCount()); !way.why.isEmpty()) {
        // Without a selection the list marked every shown face selected for the step: a
        // refused step leaves them as the person had them.
        if (!selection)
            Unselect(*level, list);
        Refuse(Tr("You need to level down fully to mixed levels! %1").arg(way.why));
        return false;
    }
    LevelSwapFiles::TakeWriteFailure();  // what failed before is not this step's reason
    if (bool noRoom = false; !level->LevelDownFaces(list, &noRoom)) {
        if (noRoom)
            SayShortOfMemory("Step Level Down", Tr("step %1 down to level %2")
                                                    .arg(object.GetObjectName())
                                                    .arg(level->GetLevelIndex() - 1));
        else if (const QString why = LevelSwapFiles::TakeWriteFailure(); !why.isEmpty())
            Refuse(Tr("Cannot step down: %1.").arg(why));
        ClearSelection(*level);
        return false;
    }
    MarkVisible(*level);
    MarkVisible(*level->m_pPrev);
    SubdivLevel *active = object.m_pActiveLevel ? object.m_pActiveLevel : &object;
    while (active->m_pPrev && active->m_iHiddenFaces >= active->m_iFaceCount)
        active = active->m_pPrev;
    object.m_pActiveLevel = active;
    Done();
    return true;
}

}  // namespace

namespace {

// Whether the level holds faces and strokes not yet carried down.
bool Carries(const SubdivLevel &level)
{
    const bool sculpted = level.m_iPropagationStamp < level.m_iStamp || level.m_pPrev->m_iPropagatedCount;
    return level.m_iFaceCount && level.m_bAbsolute && sculpted;
}

bool CarryLevels(Object &object)
{
    // Each level holding faces and strokes not yet carried down, finest first, carries its
    // sculpt down as a step down does.
    bool carried = false;
    for (SubdivLevel *level = object.GetHighestLevel(); level && level->m_pPrev; level = level->m_pPrev) {
        if (!Carries(*level))
            continue;
        if (!level->UpdateCC(true))
            return false;
        carried = true;
    }
    if (!carried)
        return true;
    // The normals of every level as its positions now stand: a stroke leaves those of the
    // faces it moved to the view.
    for (int i = 0; i < object.LevelCount(); ++i)
        if (SubdivLevel *level = object.GetLevel(i); level && level->m_iFaceCount)
            level->CalculateNormals(false);
    return true;
}

}  // namespace

bool CarrySculptDown(Object &object)
{
    bool any = false;
    for (SubdivLevel *level = object.GetHighestLevel(); level && level->m_pPrev && !any; level = level->m_pPrev)
        any = Carries(*level);
    if (!any)
        return true;
    // The history's newest step keeps what the carry-down changes, so that its undo gives
    // every level back; a step could not take the levels below back otherwise.
    MeshEdits &edits = MeshEdits::Get();
    if (!edits.KeepsCarries())
        return CarryLevels(object);
    CarriedLevels carried;
    const bool copied = carried.Before(object);
    const bool ok = CarryLevels(object);
    if (!copied || !carried.After(object))
        edits.KeepCarry(object, nullptr);
    else if (!carried.IsEmpty())
        edits.KeepCarry(object, &carried);
    return ok;
}

bool Object::ChangeLevel(int value, bool relative, unsigned *stayed)
{
    if (stayed)
        *stayed = 0;
    // Reached from a panel as well as from commands: the levels come back whole here too.
    const LevelsInMemory whole(this);
    if (!whole.CheckWhole())
        return false;
    if (!relative)
        return GoToLevel(*this, value);
    return value > 0 ? StepUp(*this, stayed) : StepDown(*this);
}

bool Object::Subdivide(int *made)
{
    const LevelsInMemory whole(this);
    if (!whole.CheckWhole())
        return false;
    SubdivLevel *level = &WorkingLevel(*this);
    while (level->m_pPrev && level->m_iFaceCount == level->m_iHiddenFaces)
        level = level->m_pPrev;
    if (!FullEnough(*this, *level, "ERROR: Cannot subdivide this mesh as it is not full"))
        return false;
    Log("Subdivide %s\n", m_sName.toLocal8Bit().constData());
    General::Store<unsigned int> list("object subdiv facelist");
    SubdivLevel *active = m_pActiveLevel ? m_pActiveLevel : this;
    const bool atOrBelowActive = level->GetLevelIndex() <= active->GetLevelIndex();
    const bool listed = ListFaces(*level, list, true) && list.HasItems();
    // Every face deleted leaves no face to hide either: that is not said to be hidden.
    if (!listed && level->m_iFaceCount == 0)
        SayNothing("Nothing subdivided on %1: it has no faces.", *this);
    else if (!listed && level->m_iFaceCount == level->m_iHiddenFaces)
        SayNothing("Nothing subdivided on %1: every face of it is hidden.", *this);
    bool noRoom = false;
    LevelSwapFiles::TakeWriteFailure();  // what failed before is not this subdivision's reason
    if (!listed || !level->ReloadLowerLevel(list, true, &noRoom)) {
        if (noRoom)
            SayShortOfMemory("Subdivide Selection",
                             Tr("subdivide %1 to level %2").arg(m_sName).arg(level->GetLevelIndex() + 1));
        else if (const QString why = LevelSwapFiles::TakeWriteFailure(); !why.isEmpty())
            Refuse(Tr("%1 was not subdivided: %2.").arg(m_sName, why));
        else if (listed)
            SayLinksDisagree(*this, *level);
        ClearSelection(*level);
        GiveBackExtraFaces(*level);
        return false;
    }
    GiveBackExtraFaces(*level);
    MarkVisible(*level);
    // The faces shown on the level above are the ones the next subdivision takes up, as after a
    // step up.
    if (level->m_pNext)
        MarkVisible(*level->m_pNext);
    if (made)
        *made = level->GetLevelIndex() + 1;
    if (atOrBelowActive && level == active && level->m_pNext &&
        level->m_pNext->m_iHiddenFaces < level->m_pNext->m_iFaceCount)
        m_pActiveLevel = level->m_pNext;
    MakeLevelsWholeWhereComplete(*this);
    Done();
    return true;
}

bool Object::RemoveHighestLevel()
{
    const LevelsInMemory whole(this);
    if (!whole.CheckWhole())
        return false;
    SubdivLevel *top = GetHighestLevel();
    if (top == this) {
        SayNothing("Nothing deleted: %1 has no level above level 0.", *this);
        return false;
    }
    if (top == (m_pActiveLevel ? m_pActiveLevel : this)) {
        // The way down as Page Down names it: followed, the level steps down and none is made.
        General::Store<unsigned int> list("object remove level facelist");
        const bool selection = top->m_iSelectedFaces != 0;
        const bool listed = ListFaces(*top, list, false);
        const Way way = WayDown(*this, *top, listed ? list.GetItemCount() : 0);
        if (listed && !selection)
            Unselect(*top, list);
        Refuse(Tr("You cannot remove the active level! Level %1 of %2, the highest, is the level shown: step down "
                  "first: %3; then delete it.")
                   .arg(top->GetLevelIndex())
                   .arg(GetObjectName())
                   .arg(way.steps));
        return false;
    }
    const bool hidden = HiddenByPerson(*top) != 0;
    if (hidden) {
        Refuse("Error: The highest level cannot be deleted because one or more of its faces are hidden.\n"
               "Please unhide these faces, step down, and try again.");
        return false;
    }
    top->DropLayerData();
    top->m_pPrev->SetNextLevel(nullptr);
    return true;
}

bool Object::MoveLevelsToDisk(QString *reason)
{
    if (m_bLevelsOnDisk)
        return true;
    Log("Moving levels to disk on %s\n", m_sName.toLocal8Bit().constData());
    QString why;
    if (!ParkLevels(why)) {
        // Marked as on the drive, every later command would try again, and fail again.
        Log("The levels of %s stay in memory: %s\n", m_sName.toLocal8Bit().constData(), why.toLocal8Bit().constData());
        if (reason)
            *reason = why;
        return false;
    }
    m_bLevelsOnDisk = true;
    // What the parked faces held is free now, and the allocator would keep it for itself. Only
    // here: after a read-back the next one takes the same room again, and handing it back
    // after each would cost a level step more time than the step itself.
    Platform::ReturnFreedMemory();
    return true;
}

bool Object::MoveLevelsToRAM(QString *reason)
{
    if (!m_bLevelsOnDisk)
        return true;
    Log("Moving levels to RAM on %s\n", m_sName.toLocal8Bit().constData());
    QString why;
    if (!UnparkLevels(why)) {
        // Marked in memory, the levels would be taken as whole with faces missing.
        Log("The levels of %s stay on the hard drive: %s\n", m_sName.toLocal8Bit().constData(),
            why.toLocal8Bit().constData());
        if (reason)
            *reason = why;
        return false;
    }
    m_bLevelsOnDisk = false;
    return true;
}

bool Object::ParkLevels(QString &reason, bool above)
{
    const SubdivLevel *shown = m_pActiveLevel ? m_pActiveLevel : this;
    bool past = false;
    for (SubdivLevel *level = this; level; level = level->m_pNext) {
        if ((!past || above) && !level->m_cParked.Park(*level, reason)) {
            // The levels that went come back: the object is whole in memory, or as it was.
            for (SubdivLevel *back = this; back != level; back = back->m_pNext)
                if (QString why; !back->m_cParked.Unpark(*back, why))
                    reason += QStringLiteral("; ") + why;
            return false;
        }
        past = past || level == shown;
    }
    return true;
}

bool Object::ParkedAboveShown() const
{
    const SubdivLevel *shown = m_pActiveLevel ? m_pActiveLevel : this;
    for (const SubdivLevel *level = shown->m_pNext; level; level = level->m_pNext)
        if (!level->m_cParked.IsEmpty())
            return true;
    return false;
}

bool Object::UnparkLevels(QString &reason)
{
    // A level that cannot come back puts those read back before it on the drive again: the
    // object is whole in memory or parked as it was.
    for (SubdivLevel *level = this; level; level = level->m_pNext)
        if (!level->m_cParked.Unpark(*level, reason)) {
            for (SubdivLevel *back = this; back != level; back = back->m_pNext)
                if (QString why; !back->m_cParked.Park(*back, why))
                    reason += Tr("; level %1 stays in memory: %2").arg(back->GetLevelIndex()).arg(why);
            return false;
        }
    return true;
}

bool Object::LevelsParked() const
{
    for (const SubdivLevel *level = this; level; level = level->m_pNext)
        if (!level->m_cParked.IsEmpty())
            return true;
    return false;
}

unsigned Object::WholeFaceCount(const SubdivLevel &level) { return level.m_iFaceCount + level.m_cParked.Count(); }

LevelsInMemory::LevelsInMemory(const std::vector<Object *> &objects)
{
    for (Object *object : objects) {
        if (!object || !object->m_bLevelsOnDisk || std::count(HeldByAGate().begin(), HeldByAGate().end(), object))
            continue;
        // An object with nothing parked (its lowest level shown) is still parked after the
        // command, which may show a finer level.
        const bool parked = object->LevelsParked();
        const bool above = object->ParkedAboveShown();
        QString reason;
        if (!parked || object->UnparkLevels(reason)) {
            if (parked)
                Log("Levels of %s read back from the hard drive\n", object->GetObjectName().toLocal8Bit().constData());
            m_aHeld.push_back({object, above});
            HeldByAGate().push_back(object);
        }
        else if (m_sFailure.isEmpty())
            m_sFailure = Tr("The levels of %1 could not be read back from the hard drive: %2.")
                             .arg(object->GetObjectName(), reason);
    }
    if (!m_sFailure.isEmpty())
        Log("%s\n", m_sFailure.toLocal8Bit().constData());
}

LevelsInMemory::~LevelsInMemory()
{
    if (m_aHeld.empty())
        return;
    // The parking shows its progress on the status line and clears it at its end: what the
    // command that read the levels back said there (a refusal, "done") is given back.
    General::ShellServices &shell = General::Shell();
    int state = 0;
    const QString said = shell.GetStatusMessage(state);
    // Levels the person moved back to memory meanwhile stay there. Levels above the shown one
    // go back to the drive only when they were there: after a step down the next step up
    // would read them back at once.
    QString failed;
    for (const Held &held : m_aHeld) {
        QString why;
        if (held.object->m_bLevelsOnDisk && !held.object->ParkLevels(why, held.above)) {
            // Whole in memory and no longer marked: the next command does not try again.
            held.object->m_bLevelsOnDisk = false;
            failed = Tr("The levels of %1 could not go back to the hard drive and stay in memory: %2.")
                         .arg(held.object->GetObjectName(), why);
            Log("%s\n", failed.toLocal8Bit().constData());
        }
        Release(held.object);
    }
    shell.SetStatusMessage(failed.isEmpty() ? said : failed, failed.isEmpty() ? state : 2);
    if (!failed.isEmpty())
        shell.CriticalMessage(failed);
}

void LevelsInMemory::Release(const Object *object)
{
    std::vector<const Object *> &all = HeldByAGate();
    if (const auto at = std::find(all.begin(), all.end(), object); at != all.end())
        all.erase(at);
}

void LevelsInMemory::KeepOnly(const std::vector<Object *> &present)
{
    std::erase_if(m_aHeld, [&](const Held &held) {
        if (std::find(present.begin(), present.end(), held.object) != present.end())
            return false;
        Release(held.object);
        return true;
    });
}

bool LevelsInMemory::CheckWhole() const
{
    if (!Whole())
        General::Shell().SetStatusMessage(m_sFailure, 2);
    return Whole();
}
