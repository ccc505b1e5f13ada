#pragma once
// Whether a partial level's faces name parents that the level below has. A partial level names
// each face by its parent's global number (child c of face g is g × k + c): a file written
// after the faces below took other numbers names parents that are gone, or other faces, and
// would open into faces that are not the person's.

#include <QString>

#include <optional>

class SubdivLevel;

// Empty when every face the level holds has its parent below: held there and sharing a corner
// with it, or kept in that level's swap files. Else how many faces name no such parent.
QString UnknownParents(const SubdivLevel &level);

// Shows again the faces of `level` that the level above covered, once that level is left out:
// the hidden faces without the shown mark (a face the person hid keeps it) whose parent below
// is not shown either.
void ShowFacesCoveredAbove(SubdivLevel &level);

// A whole level over a whole level holds the children of every face below, and a delete takes
// whole families from both: a file written before its total followed such a delete counts the
// faces the level had, so that it reads as holding part of them and refuses every step down.
// Sets the total to the faces the level holds; the total it had, or 0 when it was right.
unsigned CountWholeLevelAsHeld(SubdivLevel &level);

// A hidden face without the shown mark is one the level above covers: a file written after the
// level above lost such a face's children (a delete before its totals followed) keeps it hidden
// with no child over it, a hole that Show All cannot fill. Shows each such face of `level` again,
// with its mark; how many. A face with a child record in memory, worked or not, or under a face
// shown on a coarser level, is left alone.
unsigned ShowUncoveredFaces(SubdivLevel &level);

// How many faces the level's swap files keep that the level does not hold: those removed and
// those parked while the levels are on the drive. None when no face of it went to the files;
// nothing when the files cannot be read.
std::optional<unsigned> FacesInFiles(const SubdivLevel &level);

// Whether the level's swap files keep a face the level does not hold: one that Unremove All
// brings back.
bool KeepsFacesInFiles(const SubdivLevel &level);

// Hides the faces of `level` from `first` on that a finer level shows, or shows faces under:
// faces brought back from the files below the level shown would otherwise show twice. How many.
unsigned HideUnderFinerShown(SubdivLevel &level, unsigned first);
