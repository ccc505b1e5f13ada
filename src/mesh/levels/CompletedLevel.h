#pragma once
// A level subdivided or restored part by part can come to hold every one of its faces again.
// It is then whole, as if it had been made at once: a partial level is one that holds part
// of its faces, and the commands that refuse partial levels (a delete over a base of
// polygons) must not refuse it.

class SubdivLevel;

// Each level above `base` that is partial over a whole level and holds each of its faces
// becomes whole, from the bottom up: its faces take their places in the whole level (face g
// at place g), the vertices of the level below take their own places at the front, its face
// map goes and it is full. A level that lacks a face, or for which the room for the new order
// is refused, stays as it was. Face indices held elsewhere (lists, picks) name other faces
// afterwards: called where a command has done with them.
void MakeLevelsWholeWhereComplete(SubdivLevel &base);

// A rebuilt octree holds every face: the hidden ones leave it again, so that picks pass
// through them. The cubes unlink the faces marked by the selected bit, so the selection is
// kept aside meanwhile.
void UnlinkHiddenFaces(SubdivLevel &level);
