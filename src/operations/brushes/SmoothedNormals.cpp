#include "operations/brushes/SmoothedNormals.h"

#include <algorithm>
#include <cmath>

namespace Operations {

namespace {
// The farthest apart, in cells, that the turn of the normals toward each other is measured:
// a quarter of the brush radius each, the whole radius.
constexpr int kFarthestApart = 4;
// Beyond this many cells the dab is a long jump of the pointer: the cells grow instead, so
// that the memory a dab takes stays small whatever the jump.
constexpr size_t kMostCells = size_t(1) << 16;
// Normals that agree keep most of their length when summed; a scan's noise keeps about
// three quarters of it. Below these shares the cell holds no direction to follow.
constexpr float kAgreeFrom = 0.25f, kAgreeFully = 0.5f;
}  // namespace

void SmoothedNormals::Reset(float cell, float push, const General::Vector &toward)
{
    m_fCell = cell;
    m_fPush = push;
    m_vToward = toward;
    m_fLean = 0.0f;
    m_aSamples.clear();
    m_aCells.clear();
}

void SmoothedNormals::Add(const General::Vector &place, const General::Vector &normal)
{
    if (place.IsFinite() && normal.IsFinite())
        m_aSamples.push_back(Sample{place, normal});
}

void SmoothedNormals::Finish()
{
    m_aCells.clear();
    if (m_aSamples.empty() || !(m_fCell > 0.0f) || !std::isfinite(m_fCell))
        return;
    General::Vector low = m_aSamples.front().place, high = low;
    for (const Sample &s : m_aSamples) {
        low = General::Vector(std::min(low.x, s.place.x), std::min(low.y, s.place.y), std::min(low.z, s.place.z));
        high = General::Vector(std::max(high.x, s.place.x), std::max(high.y, s.place.y), std::max(high.z, s.place.z));
    }
    const General::Vector extent = high - low;
    const float e[3] = {extent.x, extent.y, extent.z};
    m_vOrigin = low;
    // Places far apart beyond what a float spans leave the vertices their own normals.
    if (!extent.IsFinite()) {
        m_aSamples.clear();
        return;
    }
    for (;;) {
        size_t cells = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const float across = std::min(float(kMostCells), e[axis] / m_fCell);
            m_aSize[axis] = int(across) + 1;
            cells *= size_t(m_aSize[axis]);
        }
        if (cells <= kMostCells)
            break;
        m_fCell *= 1.25f;
        if (!std::isfinite(m_fCell)) {
            m_aSamples.clear();
            return;
        }
    }
    m_aCells.assign(size_t(m_aSize[0]) * size_t(m_aSize[1]) * size_t(m_aSize[2]), Cell{});
    for (const Sample &s : m_aSamples) {
        const General::Vector at = (s.place - m_vOrigin) * (1.0f / m_fCell);
        const int x = std::clamp(int(at.x), 0, m_aSize[0] - 1), y = std::clamp(int(at.y), 0, m_aSize[1] - 1),
                  z = std::clamp(int(at.z), 0, m_aSize[2] - 1);
        Cell &cell = m_aCells[(size_t(z) * size_t(m_aSize[1]) + size_t(y)) * size_t(m_aSize[0]) + size_t(x)];
        cell.sum += s.normal;
        cell.count += 1.0f;
    }
    m_aSamples.clear();
    FindLean();
}

void SmoothedNormals::FindLean()
{
    m_fLean = 0.0f;
    General::Vector common(0, 0, 0);
    for (const Cell &cell : m_aCells)
        common += cell.sum;
    const float commonLength = common.Length();
    if (m_fPush == 0.0f || !std::isfinite(m_fPush) || !(commonLength > 0.0f))
        return;
    const float towardLength = m_vToward.Length();
    m_vCommon = towardLength > 0.0f && std::isfinite(towardLength) ? m_vToward * (1.0f / towardLength)
                                                                   : common * (1.0f / commonLength);
    // How far the normals turn toward each other between cells a push's length apart, at
    // most the brush radius (in the thirteen directions to the cells ahead): a scan's noise
    // turns the cells' normals at random over a cell or two, and the pushes of many dabs,
    // each with cells of its own, even it out; a seam turns them all the way, in every dab.
    static constexpr int kSteps[13][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {1, 1, 0},  {1, -1, 0},
                                          {1, 0, 1},  {1, 0, -1}, {0, 1, 1},  {0, 1, -1}, {1, 1, 1},
                                          {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    const float push = std::fabs(m_fPush), sign = m_fPush > 0.0f ? 1.0f : -1.0f;
    const int apart = int(std::clamp(std::round(push / m_fCell), 1.0f, float(kFarthestApart)));
    float turn = 0.0f;  // the largest turn toward each other, as the length of the change
    for (int z = 0; z < m_aSize[2]; ++z)
        for (int y = 0; y < m_aSize[1]; ++y)
            for (int x = 0; x < m_aSize[0]; ++x) {
                const General::Vector here = CellAt(x, y, z)->sum;
                const float hereLength = here.Length();
                if (!(hereLength > 0.0f))
                    continue;
                for (const int *step : kSteps) {
                    const Cell *there = CellAt(x + apart * step[0], y + apart * step[1], z + apart * step[2]);
                    const float thereLength = there ? there->sum.Length() : 0.0f;
                    if (!(thereLength > 0.0f))
                        continue;
                    const General::Vector change = (there->sum * (1.0f / thereLength) - here * (1.0f / hereLength)) * sign;
                    const General::Vector toward = General::Vector(float(step[0]), float(step[1]), float(step[2])).Normalized();
                    turn = std::max(turn, -toward.Dot(change));
                }
            }
    // Pushes that far apart meet once they reach that distance / turn. Leaning by a share k
    // toward one direction slows every turn to (1 - k) of it: the stroke's push then stays
    // within kReach of that meeting. The dabs of a stroke each lean by their own share, and
    // their pushes add up: a reach of 0.6 still folded a scan's chin over its chest.
    constexpr float kReach = 0.3f;
    const float meet = push * turn / (float(apart) * m_fCell);
    if (meet > kReach)
        m_fLean = 1.0f - kReach / meet;
}

const SmoothedNormals::Cell *SmoothedNormals::CellAt(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= m_aSize[0] || y >= m_aSize[1] || z >= m_aSize[2])
        return nullptr;
    return &m_aCells[(size_t(z) * size_t(m_aSize[1]) + size_t(y)) * size_t(m_aSize[0]) + size_t(x)];
}

General::Vector SmoothedNormals::At(const General::Vector &place, const General::Vector &own) const
{
    if (m_aCells.empty())
        return own;
    // Between the centres of the eight cells around the place.
    const General::Vector at = (place - m_vOrigin) * (1.0f / m_fCell) - General::Vector(0.5f, 0.5f, 0.5f);
    // A place that is not finite, or lies beyond every cell, has none around it; the checks
    // also keep the conversions below within an int.
    const float within[3] = {at.x, at.y, at.z};
    for (int axis = 0; axis < 3; ++axis)
        if (!(within[axis] >= -1.0f && within[axis] < float(m_aSize[axis])))
            return own;
    const float fx = std::floor(at.x), fy = std::floor(at.y), fz = std::floor(at.z);
    const int x0 = int(fx), y0 = int(fy), z0 = int(fz);
    const float t[3] = {at.x - fx, at.y - fy, at.z - fz};
    General::Vector sum(0, 0, 0);
    float count = 0.0f;
    // The eight cells in x, then y, then z order, those beyond the grid skipped.
    const size_t row = size_t(m_aSize[0]), slice = row * size_t(m_aSize[1]);
    for (int dz = 0; dz < 2; ++dz) {
        const int z = z0 + dz;
        if (z < 0 || z >= m_aSize[2])
            continue;
        for (int dy = 0; dy < 2; ++dy) {
            const int y = y0 + dy;
            if (y < 0 || y >= m_aSize[1])
                continue;
            const Cell *line = m_aCells.data() + size_t(z) * slice + size_t(y) * row;
            for (int dx = 0; dx < 2; ++dx) {
                const int x = x0 + dx;
                if (x < 0 || x >= m_aSize[0] || line[x].count == 0.0f)
                    continue;
                const float w = (dx ? t[0] : 1.0f - t[0]) * (dy ? t[1] : 1.0f - t[1]) * (dz ? t[2] : 1.0f - t[2]);
                sum += line[x].sum * w;
                count += line[x].count * w;
            }
        }
    }
    const float length = sum.Length();
    if (!(count > 0.0f) || !(length > 0.0f))
        return own;
    const General::Vector smooth = sum * (1.0f / length);
    // Where the normals around disagree, or point against the vertex's own (the far side of
    // a thin part), the vertex's own normal takes over, gradually, so that no seam folds.
    const float agree = std::clamp((length / count - kAgreeFrom) / (kAgreeFully - kAgreeFrom), 0.0f, 1.0f);
    const float facing = std::clamp((smooth.Dot(own) + 0.3f) / 0.3f, 0.0f, 1.0f);
    const float share = agree * facing;
    const General::Vector blended = (own * (1.0f - share) + smooth * share) * (1.0f - m_fLean) + m_vCommon * m_fLean;
    const float blendedLength = blended.Length();
    return blendedLength > 0.0f ? blended * (1.0f / blendedLength) : own;
}

}  // namespace Operations
