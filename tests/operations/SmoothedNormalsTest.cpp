// The normals a vertex-normal push follows: smoothed over cells, they keep the shape at the
// cells' scale and drop a scan's noise below it, and they never follow the far side of a
// part thinner than a cell.
#include "operations/brushes/SmoothedNormals.h"

#include "BrushFixtures.h"
#include "operations/brushes/VertexBrushes.h"
#include "scene/OperationType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using General::Vector;
using Operations::SmoothedNormals;

namespace {

float DegreesBetween(const Vector &a, const Vector &b)
{
    return std::acos(std::clamp(a.Normalized().Dot(b.Normalized()), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// Random unit normals within `spread` radians of `around`.
Vector Tilted(const Vector &around, float spread, std::mt19937 &random)
{
    std::uniform_real_distribution<float> angle(-spread, spread);
    const Vector helper = std::fabs(around.x) < 0.9f ? Vector(1, 0, 0) : Vector(0, 1, 0);
    const Vector u = around.Cross(helper).Normalized(), v = around.Cross(u);
    const float a = angle(random), b = angle(random);
    return (around + u * std::tan(a) + v * std::tan(b)).Normalized();
}

TEST(SmoothedNormals, FollowTheShapeAtTheCellsScaleAndNotTheNoiseBelowIt)
{
    std::mt19937 random(7);
    // A noisy plane: every vertex's own normal up to 50 degrees off the plane's.
    {
        SmoothedNormals plane;
        plane.Reset(0.5f);
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 80; ++y)
                plane.Add(Vector(float(x) * 0.05f, float(y) * 0.05f, 0), Tilted(Vector(0, 0, 1), 0.87f, random));
        plane.Finish();
        float worstOwn = 0.0f, worstSmoothed = 0.0f;
        for (int i = 0; i < 200; ++i) {
            std::uniform_real_distribution<float> inside(0.8f, 3.1f);
            const Vector place(inside(random), inside(random), 0);
            const Vector own = Tilted(Vector(0, 0, 1), 0.87f, random);
            worstOwn = std::max(worstOwn, DegreesBetween(own, Vector(0, 0, 1)));
            worstSmoothed = std::max(worstSmoothed, DegreesBetween(plane.At(place, own), Vector(0, 0, 1)));
        }
        EXPECT_GT(worstOwn, 40.0f);
        EXPECT_LT(worstSmoothed, 12.0f);
    }
    // A ball of radius 1 with cells of a quarter: the smoothed normal points out from the
    // centre, as the ball's own normals do.
    {
        SmoothedNormals ball;
        ball.Reset(0.25f);
        for (int ring = 1; ring < 60; ++ring)
            for (int segment = 0; segment < 120; ++segment) {
                const float theta = 3.14159265f * float(ring) / 60.0f, phi = 6.2831853f * float(segment) / 120.0f;
                const Vector out(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
                ball.Add(out, Tilted(out, 0.5f, random));
            }
        ball.Finish();
        float worst = 0.0f;
        for (int i = 0; i < 200; ++i) {
            std::uniform_real_distribution<float> theta(0.3f, 2.8f), phi(0.0f, 6.28f);
            const float t = theta(random), p = phi(random);
            const Vector out(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
            worst = std::max(worst, DegreesBetween(ball.At(out, Tilted(out, 0.5f, random)), out));
        }
        EXPECT_LT(worst, 15.0f);
    }
}

// Both sides of a plate thinner than a cell (the lower one with three in four of the vertices, so that
// the sums do not cancel), and a place where nothing was gathered: each vertex keeps its own
// normal, so neither side is pushed into the other.
TEST(SmoothedNormals, AVertexKeepsItsOwnNormalWhereTheCellsHoldNoDirection)
{
    SmoothedNormals plate;
    plate.Reset(1.0f);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            plate.Add(Vector(float(x) * 0.2f, float(y) * 0.2f, 0.05f), Vector(0, 0, 1));
            if (x % 4 != 0)
                plate.Add(Vector(float(x) * 0.2f, float(y) * 0.2f, 0.0f), Vector(0, 0, -1));
        }
    plate.Finish();
    const struct {
        Vector place, own;
    } cases[] = {
        {{2, 2, 0.05f}, Vector(0.3f, 0, 1).Normalized()},
        {{2, 2, 0}, {0, 0, -1}},
        {{2, 2, 0}, Vector(0.3f, 0, -1).Normalized()},
        {{40, 40, 40}, Vector(0.3f, 0, -1).Normalized()},  // far from every cell
        {{std::nanf(""), 2, 0}, Vector(0.3f, 0, -1).Normalized()},  // a place that is not finite
        {{2, -INFINITY, 0}, Vector(0.3f, 0, -1).Normalized()},
        {{2, 2, 3e38f}, Vector(0.3f, 0, -1).Normalized()},  // beyond what an int counts of cells
    };
    for (const auto &c : cases)
        EXPECT_LT((plate.At(c.place, c.own) - c.own).Length(), 1e-5f) << c.place.x << " " << c.place.y << " " << c.place.z;

    SmoothedNormals empty;
    empty.Reset(1.0f);
    empty.Finish();
    const Vector own = Vector(0.3f, 0, -1).Normalized();
    EXPECT_EQ(empty.At(Vector(0, 0, 0), own), own);
}

// A dab stretched over a long jump of the pointer takes bounded memory: its cells grow, and
// they still give the plane's normal.
TEST(SmoothedNormals, ALongJumpGrowsTheCellsInsteadOfTheirCount)
{
    SmoothedNormals jump;
    jump.Reset(0.01f);
    for (int i = 0; i <= 1000; ++i) {
        const float t = float(i) * 10.0f;
        jump.Add(Vector(t, t, t * 0.5f), Vector(0, 0, 1));
    }
    jump.Finish();
    EXPECT_LT(DegreesBetween(jump.At(Vector(5000, 5000, 2500), Vector(1, 0, 0)), Vector(0, 0, 1)), 1.0f);

    // Places at the ends of what a float holds: no cells, and each vertex keeps its own.
    SmoothedNormals huge;
    huge.Reset(1e-30f);
    huge.Add(Vector(-3e38f, 0, 0), Vector(0, 0, 1));
    huge.Add(Vector(3e38f, 0, 0), Vector(0, 0, 1));
    huge.Finish();
    EXPECT_EQ(huge.At(Vector(0, 0, 0), Vector(1, 0, 0)), Vector(1, 0, 0));
}

// Two noisy planes meeting in a seam along y, each rising 58 degrees from it (as where an
// arm meets a shoulder), or falling (a ridge), gathered as a dab at `dab` across the seam
// gathers them with cells of 0.25, bounded by `bound` (0: no bound) and leaning, as a stroke
// has it, toward the normal of the face under the dab. Pushed by `push` along what At gives,
// the largest share by which two places 0.02 apart across the seam close on each other: at 1
// or more they have passed each other, and the faces between them are folded.
float WorstClosing(bool ridge, float push, float bound, float dab)
{
    const float rise = (ridge ? -0.5f : 0.5f) * std::tan(58.0f * 3.14159265f / 180.0f);
    const auto place = [&](float x, float y) { return Vector(x, y, rise * std::fabs(x)); };
    const auto normal = [&](float x) { return Vector(-rise * (x < 0.0f ? -1.0f : 1.0f), 0, 1).Normalized(); };
    std::mt19937 random(3);
    SmoothedNormals field;
    field.Reset(0.25f, bound, normal(dab));
    for (int i = -60; i <= 60; ++i)
        for (int j = -30; j <= 30; ++j)
            field.Add(place(float(i) * 0.01f, float(j) * 0.01f), Tilted(normal(float(i) * 0.01f), 0.6f, random));
    field.Finish();
    float worst = 0.0f;
    for (int i = -40; i < 40; ++i) {
        const float x = float(i) * 0.01f + 0.005f, next = x + 0.02f;
        const Vector p = place(x, 0.1f), q = place(next, 0.1f);
        const Vector moved = (q + field.At(q, normal(next)) * push) - (p + field.At(p, normal(x)) * push);
        worst = std::max(worst, 1.0f - moved.Dot(q - p) / (q - p).Dot(q - p));
    }
    return worst;
}

// Outward over a concave seam, and inward over a ridge, the pushes converge: bounded by the
// stroke's push, no two places pass each other, where the unbounded normals let them, with the
// dab on the seam or on either side of it. Outward over a ridge nothing converges, and the
// bound changes nothing.
TEST(SmoothedNormals, PushesAcrossASeamThatConvergeNeverPassEachOther)
{
    const float push = 0.4f;
    for (const float dab : {-0.3f, -0.01f, 0.01f, 0.3f}) {
        SCOPED_TRACE(dab);
        EXPECT_GT(WorstClosing(false, push, 0.0f, dab), 1.0f) << "without the bound the seam folds";
        EXPECT_LT(WorstClosing(false, push, push, dab), 0.9f) << "outward over a concave seam";
        EXPECT_LT(WorstClosing(true, -push, -push, dab), 0.9f) << "inward over a ridge";
        EXPECT_EQ(WorstClosing(true, push, push, dab), WorstClosing(true, push, 0.0f, dab)) << "outward over a ridge";
    }
}

}  // namespace

using SmoothedNormalsStroke = BrushTestBase;

// A vertex whose place is not a number (a damaged mesh) under a default Inflate stroke: the
// stroke moves the vertices around it to finite places and leaves it as it was.
TEST_F(SmoothedNormalsStroke, AVertexWhosePlaceIsNotFiniteLeavesAnInflateStrokeFinite)
{
    m_tool.m_iType = Operations::kBulge;
    m_tool.m_iDirection = 2;  // along the vertex normals, as the tray's Inflate
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_object->m_pVertices[V(4, 4)].m_vPosition = Vector(nan, nan, nan);
    const std::vector<Vector> before = Positions(*m_object);
    {
        Operations::SoftBrushOperation op(&m_tool, &m_segment, 0);
        for (const float x : {2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f}) {
            PickInfo pick = Pick(m_object, F(unsigned(x), 3), Vector(x, 3.5f, 0));
            op.AddPoint(&pick, m_tool.GetSize(), 1.0f, Vector(0, 0, 0));
        }
    }
    int moved = 0;
    for (unsigned v = 0; v < m_object->m_iVertexCount; ++v) {
        if (v == V(4, 4))
            continue;
        EXPECT_TRUE(P(v).IsFinite()) << v;
        moved += P(v) != before[v];
    }
    EXPECT_GT(moved, 10);
    EXPECT_TRUE(std::isnan(P(V(4, 4)).x));
}
