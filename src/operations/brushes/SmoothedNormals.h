#pragma once
// The normals of the vertices a dab reaches, averaged over cubic cells and read back by
// trilinear interpolation between the cells' centres: a push along them follows the
// surface's shape at the cells' scale, not the noise of a scan below it. Cells whose normals
// cancel (the two sides of a thin part) give each vertex its own normal back.
// Where the normals turn toward each other (a concave seam) pushes along them converge: those
// of two places cross once the push outgrows their distance over the turn between them. A dab
// whose cells turn so within the stroke's push leans every normal toward one direction for
// the whole dab, by as much as keeps the stroke's full push well short of that. That direction
// is the normal of the face under the dab where the stroke gives one: the mean of a crease's
// two sides points along both and shears them over each other.

#include "foundation/math/Vector.h"

#include <vector>

namespace Operations {

class SmoothedNormals {
public:
    // Drops what the last dab gathered; the next one averages over cells of side `cell`.
    // `push` is the longest push the stroke makes along the normals (negative inward); 0
    // sets no bound. `toward` is the direction a converging dab leans to; without one (a zero
    // vector) the dab's common direction.
    void Reset(float cell, float push = 0.0f, const General::Vector &toward = General::Vector(0, 0, 0));
    void Add(const General::Vector &place, const General::Vector &normal);
    // Builds the cells from what was added; At reads them after.
    void Finish();
    // The smoothed normal at `place` (a unit vector), or `own` where the cells around hold no
    // direction their normals agree on or the place is not finite.
    General::Vector At(const General::Vector &place, const General::Vector &own) const;
    bool Empty() const { return m_aCells.empty(); }

private:
    struct Sample {
        General::Vector place, normal;
    };
    struct Cell {
        General::Vector sum{0, 0, 0};
        float count = 0.0f;
    };
    float m_fCell = 0.0f;
    float m_fPush = 0.0f;
    General::Vector m_vToward{0, 0, 0};
    // The direction a converging dab leans to, and how far each normal leans toward it (0 to 1).
    General::Vector m_vCommon{0, 0, 0};
    float m_fLean = 0.0f;
    std::vector<Sample> m_aSamples;
    std::vector<Cell> m_aCells;
    General::Vector m_vOrigin{0, 0, 0};
    int m_aSize[3] = {0, 0, 0};

    const Cell *CellAt(int x, int y, int z) const;
    // Sets the lean from how fast the cells' normals converge along the push.
    void FindLean();
};

}  // namespace Operations
