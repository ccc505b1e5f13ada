#pragma once
// Locking and unlocking objects, as Edit > Lock Selected does it and wherever else a person
// flips a lock (the Layers list's padlock): one undoable step.

#include <QString>

#include <vector>

class Object;
class Scene;

namespace Commands {

// Flips the lock of each object and drops the selection of its levels, one user action (one
// undo gives both back); the words of what it did ("Locked Grid0.").
QString ToggleLocks(Scene &scene, const std::vector<Object *> &objects);

}  // namespace Commands
