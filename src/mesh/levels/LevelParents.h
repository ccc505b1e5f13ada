#pragma once
// Whether the faces a partial level holds are the children of the faces their global numbers
// name on the level below: child c of face g of a level of k-sided faces is face g × k + c,
// and it keeps the parent's corner vertex at its own place (ChildLayout). A face whose number
// names a face the level below does not have, or one with other corners, was numbered by a
// face that has moved since: every later step over it would join the wrong faces.

#include <cstdint>

class SubdivLevel;

// The faces of the level that are not children of the faces their numbers name, among those
// whose parent the level below holds in memory (a parent in its swap files is not looked at).
// 0 for a whole level, and over a base of polygons, whose children are numbered otherwise.
uint32_t FacesWithoutTheirParent(const SubdivLevel &level);
