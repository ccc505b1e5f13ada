#pragma once
// How sharply a surface's vertex normals turn along its edges: the distance between the unit
// normals at an edge's ends over the edge's length, a curvature (one over a length). A push
// along each vertex's own normal turns faces over once it nears the radius this gives: a
// noisy scan's normals turn within a face or two, a smooth ball's over its whole radius.

#include <vector>

class Mesh;

class NormalTurns {
public:
    // Every edge of `mesh` that holds faces, a sample of them on a very large one.
    void Add(const Mesh &mesh);
    // The turn that `share` of the edges added stay under; 0 without an edge.
    float Quantile(float share);

private:
    std::vector<float> m_aTurns;
};
