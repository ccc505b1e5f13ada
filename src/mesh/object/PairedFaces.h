#pragma once
// Whether a mesh read from a file has a level's faces once its vertices are paired with the
// level's: a file whose vertices are listed in another order pairs each vertex with another's
// place, and its faces then name corners no face of the level has.

#include <vector>

class Mesh;

struct FaceDifference {
    bool measured = true;  // false without the memory to compare
    bool differs = false;
    // The first polygon of the file (from 0, in the file's order) that is no face of the
    // level; -1 when the counts alone differ.
    int fileFace = -1;
    std::vector<unsigned> fileCorners;  // that polygon's vertices in the file, from 0, in its turn
    unsigned fileFaces = 0, levelFaces = 0;  // polygons: a fan of triangles counts once
};

// `levelVertexOf[v]` is the level's vertex the file's vertex v pairs with, -1 for none. Faces
// are compared as polygons (a mixed mesh holds each as a fan of triangles from its first
// corner), each up to which corner it is read from, its corners in the same turn. Every worked
// face of the level (those an export writes) must be one face of the file, a face the level
// holds twice twice, and the file must hold no other. Where either holds fans, a file that
// holds each polygon as the triangles of the level's fan matches too.
FaceDifference CompareFaces(const Mesh &level, const Mesh &file, const std::vector<int> &levelVertexOf);
