// Faces found by where their first corner lies: every face a brute-force search finds within
// the tolerance of a point is among those the grid offers, on meshes of any size and for a
// tolerance of 0, while the grid offers only a few of the faces when the tolerance is small.
#include "SubdivisionFixtures.h"

#include "mesh/core/CornerGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using SubdivisionFixtures::Polygon;
using SubdivisionFixtures::Vector;

TEST(CornerGrid, OffersEveryFaceWithinTheToleranceAndFewOthers)
{
    struct Case {
        float side, toleranceShare;  // the tolerance as a share of the side
    };
    const Case kCases[] = {{0.002f, 0.0f}, {0.002f, 1e-4f}, {2.0f, 1e-3f}, {20000.0f, 1e-4f}, {20000.0f, 0.05f}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.side << " tolerance " << c.toleranceShare);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> along(0.0f, c.side);
        // Triangles whose corners come in pairs a tolerance or so apart, away from the origin.
        std::vector<Vector> positions;
        std::vector<Polygon> faces;
        const float tolerance = c.toleranceShare * c.side;
        for (unsigned f = 0; f < 400; ++f) {
            const Vector p(c.side + along(random), along(random), -along(random));
            const Vector q = f % 2 ? positions[(f - 1) * 3] + Vector(tolerance * 0.9f, -tolerance * 0.4f, 0) : p;
            const unsigned at = unsigned(positions.size());
            positions.insert(positions.end(), {q, q + Vector(c.side * 0.01f, 0, 0), q + Vector(0, c.side * 0.01f, 0)});
            faces.push_back({at, at + 1, at + 2});
        }
        const auto level = SubdivisionFixtures::MakeBase(positions, faces);
        const CornerGrid grid(*level, level->m_iFaceCount, tolerance);
        size_t offered = 0;
        for (unsigned probe = 0; probe < level->m_iFaceCount; ++probe) {
            const Vector point = level->CornerPosition(probe, 0) + Vector(0, 0, tolerance * 0.5f);
            std::vector<unsigned> near;
            grid.Near(point, near);
            offered += near.size();
            for (unsigned f = 0; f < level->m_iFaceCount; ++f) {
                const Vector d = level->CornerPosition(f, 0) - point;
                if (d.Dot(d) <= tolerance * tolerance)
                    EXPECT_NE(std::find(near.begin(), near.end(), f), near.end()) << probe << " misses " << f;
            }
        }
        if (c.toleranceShare <= 1e-3f)
            EXPECT_LT(offered, size_t(level->m_iFaceCount) * 8) << "a few faces per point";
    }
}

}  // namespace
