#include "mesh/core/CornerGrid.h"

#include "mesh/core/Mesh.h"

#include <algorithm>
#include <cmath>

CornerGrid::CornerGrid(const Mesh &mesh, unsigned faces, float tolerance)
{
    // Cells no finer than a millionth of the mesh's extent keep every cell number small, also
    // for a tolerance of 0 (positions that match exactly).
    double extent = 0.0;
    for (unsigned f = 0; f < faces; ++f) {
        const General::Vector p = mesh.CornerPosition(f, 0);
        for (const float each : {p.x, p.y, p.z})
            if (std::isfinite(each))
                extent = std::max(extent, std::fabs(double(each)));
    }
    m_fCell = 2.5 * std::max({double(tolerance), extent * 1e-6, 1e-30});
    m_aFaces.reserve(faces);
    for (unsigned f = 0; f < faces; ++f)
        if (int64_t cell[3]; CellOf(mesh.CornerPosition(f, 0), cell))
            m_aFaces.emplace_back(Key(cell[0], cell[1], cell[2]), f);
    std::sort(m_aFaces.begin(), m_aFaces.end());
}

bool CornerGrid::CellOf(const General::Vector &point, int64_t (&cell)[3]) const
{
    const float at[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        const double index = std::floor(double(at[axis]) / m_fCell);
        // Past the mesh's extent (a point far off): such a point matches none of its faces.
        if (!std::isfinite(index) || std::fabs(index) > 1e15)
            return false;
        cell[axis] = int64_t(index);
    }
    return true;
}

uint64_t CornerGrid::Key(int64_t x, int64_t y, int64_t z)
{
    // Cells that share a key are only more candidates to measure.
    return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(z) * 0x165667B19E3779F9ull;
}

void CornerGrid::Near(const General::Vector &point, std::vector<unsigned> &out) const
{
    int64_t cell[3];
    if (!CellOf(point, cell))
        return;
    // A cell is more than twice the tolerance: along each axis the point's reach leaves its cell
    // on the nearer side only.
    const float at[3] = {point.x, point.y, point.z};
    int64_t side[3];
    for (int axis = 0; axis < 3; ++axis)
        side[axis] = double(at[axis]) / m_fCell - double(cell[axis]) < 0.5 ? -1 : 1;
    for (int corner = 0; corner < 8; ++corner) {
        const uint64_t key = Key(cell[0] + (corner & 1 ? side[0] : 0), cell[1] + (corner & 2 ? side[1] : 0),
                                 cell[2] + (corner & 4 ? side[2] : 0));
        auto found = std::lower_bound(m_aFaces.begin(), m_aFaces.end(), std::make_pair(key, 0u));
        for (; found != m_aFaces.end() && found->first == key; ++found)
            out.push_back(found->second);
    }
}
