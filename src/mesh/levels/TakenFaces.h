#pragma once
// A level that names its faces through a face map keeps their numbers through a delete: the
// numbers of the faces the delete took stay unused, and the level's total, by which the
// numbers of its points and of the level above are reckoned, still counts them. What a person
// is told of the level, and what a step down waits for, are the faces left.

class SubdivLevel;

// The face numbers of the level that deletes took: on a mapped base those neither held nor
// kept in its files, on a finer mapped level the children of those taken below, on a level
// kept in base order none (its total follows its faces).
unsigned TakenFaces(const SubdivLevel &level);

// The faces the whole level has as the deletes left it: its total less the numbers taken.
unsigned FacesLeft(const SubdivLevel &level);
