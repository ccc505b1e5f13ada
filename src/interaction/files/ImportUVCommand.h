#pragma once
// File > Import UV once the file is read: pairs the active object's base faces with the
// copy's, refuses in a box naming the file when none pair, asks before it changes anything
// (the history cannot take the change back) and says on the status line how many faces took
// the file's coordinates.

#include <QString>

class Object;
struct ImportChoice;

// True when `target` took coordinates from `copy`, read from `file`. With `ask` clear (a
// replayed benchmark) the question is not asked.
bool ImportUVFrom(Object &target, Object &copy, const QString &file, const ImportChoice &choice, bool ask);
