#pragma once
// Deleting and restoring faces of a level while the faces left keep their order. A base
// that holds polygons keeps each one as a run of fan triangles, and its finer levels
// number the children of each polygon on from those of the polygons before it; a delete
// that swapped the last face into a hole would split a fan and mix up those numbers. Here
// the faces left close up in their order, the deleted ones wait past the end in theirs,
// and a restore opens the gaps again, so every face is back at the index it had.
//
// A record's face is the index the face had before the delete, in both states. A deleted
// face names each neighbour by the index it had then (LevelBits::kAbsentNeighbour + index ×
// sides + edge), and its neighbours' edges open; a restore joins them again. Levels that
// hold their whole face list only.

#include "operations/objects/FaceChangeOperation.h"

#include <vector>

class SubdivLevel;

namespace Operations {

// Both give, per place the faces moved over, the number the face now there had (empty when
// none moved).
// Deletes the faces of the records whose byte is 0 and that the level holds; their byte
// becomes 1.
std::vector<unsigned> DeleteKeepingOrder(SubdivLevel &level, std::vector<FaceChangeOperation::FaceChange> &changes);
// Brings back the faces of the records whose byte is non-zero, which the last delete of
// these records parked past the end; their byte becomes 0. Records that do not fit the
// parked faces change nothing.
std::vector<unsigned> RestoreKeepingOrder(SubdivLevel &level, std::vector<FaceChangeOperation::FaceChange> &changes);

}  // namespace Operations
