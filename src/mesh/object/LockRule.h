#pragma once
// The lock of an object: it keeps the object's faces, levels, layers (their shapes,
// strengths, order and existence), vertices and masks as they are, and the object itself in
// the scene. Every road that would change one of those asks here first, and a refusal is said
// here, in red, in the same words whatever road it came by. Showing, hiding, picking and
// naming stay free.

#include <QString>

#include <vector>

class Object;

namespace LockRule {

// Whether the lock holds the object against a change; false without an object.
bool Holds(const Object *object);

// Takes the locked objects out of `objects` and returns them, in order: a command on several
// objects passes over those and acts on the rest.
std::vector<Object *> TakeLocked(std::vector<Object *> &objects);

// The red words of a refusal, `what` leading ("Nothing deleted"): the locked objects and the
// way to unlock them.
QString Refusal(const char *what, const std::vector<Object *> &locked);
// Says the refusal on the status line, in red.
void SayLocked(const char *what, const std::vector<Object *> &locked);

// True, and the refusal said, when the object is locked; false (nothing said) otherwise.
bool Refuses(Object *object, const char *what);

}  // namespace LockRule
