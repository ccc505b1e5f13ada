#pragma once
// A mesh's faces found by where their first corner lies, for matching faces by position
// without trying every pair: a grid of cells more than twice the tolerance, so that any point
// within the tolerance of another lies in its cell or in one of the seven that meet at the
// cell's corner nearest to it.

#include "foundation/math/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

class Mesh;

class CornerGrid {
public:
    // The first `faces` faces of `mesh`; a corner that is not a number matches nothing.
    CornerGrid(const Mesh &mesh, unsigned faces, float tolerance);
    // Appends to `out` every face whose first corner may lie within the tolerance of `point`
    // (and some that do not: the caller measures).
    void Near(const General::Vector &point, std::vector<unsigned> &out) const;

private:
    bool CellOf(const General::Vector &point, int64_t (&cell)[3]) const;
    static uint64_t Key(int64_t x, int64_t y, int64_t z);

    double m_fCell = 1.0;
    std::vector<std::pair<uint64_t, unsigned>> m_aFaces;  // by key
};
