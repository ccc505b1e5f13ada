#pragma once
// Whether a partial level's faces name parents that the level below has. A partial level names
// each face by its parent's global number (child c of face g is g × k + c): a file written
// after the faces below took other numbers names parents that are gone, or other faces, and
// would open into faces that are not the person's.

#include <QString>

class SubdivLevel;

// Empty when every face the level holds has its parent below: held there and sharing a corner
// with it, or kept in that level's swap files. Else how many faces name no such parent.
QString UnknownParents(const SubdivLevel &level);

// Shows again the faces of `level` that the level above covered, once that level is left out:
// the hidden faces without the shown mark (a face the person hid keeps it) whose parent below
// is not shown either.
void ShowFacesCoveredAbove(SubdivLevel &level);
