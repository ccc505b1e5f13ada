#pragma once
// Whether a mesh read from a file has a level's faces once its vertices are paired with the
// level's: a file whose vertices are listed in another order pairs each vertex with another's
// place, and its faces then name corners no face of the level has.

#include <vector>

class Mesh;

struct FaceDifference {
    bool differs = false;
    int fileFace = -1;  // the first face of the file that is no face of the level; -1 when the counts alone differ
    unsigned fileFaces = 0, levelFaces = 0;
};

// `levelVertexOf[v]` is the level's vertex the file's vertex v pairs with, -1 for none. Every
// worked face of the level (those an export writes) must be one face of the file, its corners
// in the same turn, and the file must hold no other.
FaceDifference CompareFaces(const Mesh &level, const Mesh &file, const std::vector<int> &levelVertexOf);
