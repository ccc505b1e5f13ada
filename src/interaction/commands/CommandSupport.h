#pragma once
// What the command bodies share: their event tests, translated status texts, the walk
// over every level of every object, and running an operation as a new user action.

#include "interaction/handlers/Handler.h"

#include <QString>

#include <cstdint>
#include <vector>

class Object;
class Scene;
class SubdivLevel;
namespace Operations {
class Operation;
}

namespace Commands {

// A press or a one-shot menu run.
inline bool OnPress(int event) { return event == eventActivate || event == eventMenuCommand; }
// A release or a one-shot menu run.
inline bool OnRelease(int event) { return event == eventDeactivate || event == eventMenuCommand; }

QString Tr(const char *text);
// The translated text in the status bar; state 0 normal, 1 a note (the command found nothing
// to act on or nothing to do), 2 an error or a refusal.
void Status(const char *text, int state = 0);

// The objects' names, joined by commas, in the order given.
QString Names(const std::vector<Object *> &objects);

// What stood before a command that may empty the undo history: how often a history was
// emptied, and the status line, so that a refusal the command said is told from an older one.
struct BeforeCommand {
    BeforeCommand();
    uint64_t emptyings = 0;
    QString said;
    int state = 0;
};
// Says on the plain background what the command did and then, when it emptied the undo
// history, that note: the one place the two are joined, the command's words first. A refusal
// the command said meanwhile stays on the line. `state` 1 says on yellow that it found nothing.
void SayDone(const BeforeCommand &before, const QString &text, int state = 0);

// The lock's rule (LockRule) as the commands name it: the locked objects taken out of
// `objects`, and the red words of a command, `what` leading, that met only locked ones.
std::vector<Object *> TakeLocked(std::vector<Object *> &objects);
void SayLocked(const char *what, const std::vector<Object *> &locked);

// Picks the item in slot `slot` of the tray, as its slot key does; an empty slot, a missing
// tray or an item already picked is said on the status line.
void PickTraySlot(const QString &tray, int slot);

// Says on the status line that a command found no object to act on, `what` leading
// ("Nothing subdivided").
void SayNoTarget(const char *what);

// Every level of the object from its base level upward.
template <class Fn>
void ForEachLevel(Object &object, Fn &&fn);

// Every level of every object, in scene order.
template <class Fn>
void ForEachSceneLevel(Scene &scene, Fn &&fn);

// Runs the operation and records it on the undo stack as a new user action (`kind` 0) or
// as part of the one just recorded (1); the redo stack is emptied. False when it did not run.
bool RunAction(Operations::Operation &operation, char kind = 0);

// Empties the per-level working lists of every level: the selection, freeze and
// visibility entries a command filled for its operations.
void ClearWorkingLists(Scene &scene);

// Whether a face of the object on the hard drive keeps its selection, on a level that counts
// one when `counted` (dropping the selection passes over a level that counts none; inverting
// it reaches every selected face).
bool SelectionOnDrive(const Object &object, bool counted);

}  // namespace Commands

#include "mesh/object/Object.h"
#include "scene/Scene.h"

template <class Fn>
void Commands::ForEachLevel(Object &object, Fn &&fn)
{
    for (SubdivLevel *level = &object; level; level = level->m_pNext)
        fn(*level);
}

template <class Fn>
void Commands::ForEachSceneLevel(Scene &scene, Fn &&fn)
{
    for (Object *object = scene.m_pObjects; object; object = object->m_pNextObject)
        ForEachLevel(*object, [&](SubdivLevel &level) { fn(*object, level); });
}
