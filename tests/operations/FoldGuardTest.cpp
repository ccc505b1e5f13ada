// The guard a push's dab passes its moves through: whatever the moves, no face ends a dab
// turned further from how the stroke found it than the guard's bound, and moves that turn
// no face that far are kept whole.
#include "operations/brushes/FoldGuard.h"

#include "SubdivisionFixtures.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/MeshRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using General::Vector;
using Operations::FoldGuard;

namespace {

// The quad a b c d, or the two triangles a b c and a c d.
void AddCell(std::vector<SubdivisionFixtures::Polygon> &faces, const std::array<unsigned, 4> &q, bool triangles)
{
    if (triangles) {
        faces.push_back({q[0], q[1], q[2]});
        faces.push_back({q[0], q[2], q[3]});
    } else {
        faces.push_back({q[0], q[1], q[2], q[3]});
    }
}

// An n × n grid of quads in z = 0 with unit spacing, or each quad cut into two triangles;
// with `noise`, each vertex raised or lowered at random by up to that much, as a scan's are.
std::unique_ptr<SubdivLevel> MakeGrid(unsigned n, bool triangles, float noise = 0.0f)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-noise, noise);
    std::vector<Vector> points;
    for (unsigned j = 0; j <= n; ++j)
        for (unsigned i = 0; i <= n; ++i)
            points.emplace_back(float(i), float(j), noise > 0.0f ? height(random) : 0.0f);
    std::vector<SubdivisionFixtures::Polygon> faces;
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i;
            AddCell(faces, {a, a + 1, a + n + 2, a + n + 1}, triangles);
        }
    return SubdivisionFixtures::MakeBase(points, faces);
}

// The least cosine, over every face and (for a quad) over its diagonals' normal and each
// corner's, between the normal now and the normal the face had before the stroke.
float LeastCosine(Mesh &mesh)
{
    float least = 1.0f;
    const auto compare = [&](const Vector &was, const Vector &now) {
        const float lengths = was.Length() * now.Length();
        least = std::min(least, lengths > 0.0f ? was.Dot(now) / lengths : -1.0f);
    };
    for (unsigned f = 0; f < mesh.m_iFaceCount; ++f) {
        unsigned corners[4];
        const unsigned n = mesh.FaceCorners(f, corners);
        Vector was[4], now[4];
        for (unsigned c = 0; c < n; ++c) {
            was[c] = mesh.OriginalVertex(corners[c]).m_vPosition;
            now[c] = mesh.m_pVertices[corners[c]].m_vPosition;
        }
        if (n == 3) {
            compare((was[1] - was[0]).Cross(was[2] - was[0]), (now[1] - now[0]).Cross(now[2] - now[0]));
            continue;
        }
        compare((was[2] - was[0]).Cross(was[3] - was[1]), (now[2] - now[0]).Cross(now[3] - now[1]));
        for (unsigned c = 0; c < 4; ++c) {
            const unsigned next = (c + 1) % 4, last = (c + 3) % 4;
            compare((was[next] - was[c]).Cross(was[last] - was[c]), (now[next] - now[c]).Cross(now[last] - now[c]));
        }
    }
    return least;
}

// One dab: moves every vertex within `radius` of `centre` by what `move` gives it, noted by
// the guard, then (when `guarded`) takes back what the guard returns. Each vertex is reached
// through the last face holding it, vertex 0 through `firstThrough` when given.
template <class Move>
void Dab(Mesh &mesh, const Vector &centre, float radius, Move &&move, bool guarded, int firstThrough = -1)
{
    std::vector<unsigned> faceOf(mesh.m_iVertexCount);
    for (unsigned f = 0; f < mesh.m_iFaceCount; ++f)
        for (unsigned c = 0; c < mesh.Corners(); ++c)
            faceOf[mesh.FaceVertexIndex(f, c)] = f;
    if (firstThrough >= 0)
        faceOf[0] = unsigned(firstThrough);
    FoldGuard guard;
    guard.Begin();
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
        if ((mesh.OriginalVertex(v).m_vPosition - centre).Length() > radius)
            continue;
        bool created = false;
        ASSERT_NE(mesh.AddToRestoreBuffer(v, created), nullptr);
        const Vector change = move(v);
        const Vector before = mesh.m_pVertices[v].m_vPosition;
        guard.Note(mesh, v, faceOf[v], before, change);
        mesh.SetVertexPosition(v, before + change);
    }
    if (guarded)
        guard.ScaleBack(mesh, [&](unsigned vertex, unsigned, const Vector &change) {
            mesh.SetVertexPosition(vertex, mesh.m_pVertices[vertex].m_vPosition - change);
        });
}

}  // namespace

// Dabs along a line over a grid, each moving its vertices by random amounts up to three edge
// lengths in any direction (far more than any brush: every face around would turn over):
// unguarded, faces fold; guarded, after every dab no face has turned by more than the bound.
TEST(FoldGuard, NoFaceEndsADabTurnedPastTheBoundWhateverTheMoves)
{
    for (const bool triangles : {false, true}) {
        SCOPED_TRACE(triangles ? "triangles" : "quads");
        for (const bool guarded : {false, true}) {
            std::unique_ptr<SubdivLevel> grid = MakeGrid(16, triangles);
            std::mt19937 random(11);
            std::uniform_real_distribution<float> amount(-3.0f, 3.0f);
            float least = 1.0f;
            for (int dab = 0; dab < 12; ++dab) {
                Dab(
                    *grid, Vector(3.0f + float(dab), 8.0f, 0.0f), 3.0f,
                    [&](unsigned) { return Vector(amount(random), amount(random), amount(random)); }, guarded);
                if (guarded)
                    EXPECT_GE(LeastCosine(*grid), FoldGuard::kLeastCosine - 1e-4f) << "dab " << dab;
                least = std::min(least, LeastCosine(*grid));
            }
            if (!guarded)
                EXPECT_LT(least, 0.0f) << "the moves fold faces when nothing guards them";
            else
                EXPECT_GE(least, FoldGuard::kLeastCosine - 1e-4f);
            grid->ClearRestoreBuffer();
        }
    }
}

// Moves that turn no face past the bound: a swell rising smoothly under the dab, and the same
// shift of every vertex. The guard keeps them whole.
TEST(FoldGuard, MovesThatTurnNoFaceOverAreKeptWhole)
{
    std::unique_ptr<SubdivLevel> grid = MakeGrid(16, false);
    const Vector centre(8, 8, 0);
    const auto swell = [&](unsigned v) {
        const float d = (grid->OriginalVertex(v).m_vPosition - centre).Length();
        return Vector(0, 0, 1.5f * std::max(0.0f, 1.0f - d * d / 36.0f));
    };
    Dab(*grid, centre, 6.0f, swell, true);
    for (unsigned v = 0; v < grid->m_iVertexCount; ++v)
        EXPECT_EQ(grid->m_pVertices[v].m_vPosition, grid->OriginalVertex(v).m_vPosition + swell(v)) << v;
    grid->ClearRestoreBuffer();

    const Vector shift(0.4f, -2.0f, 5.0f);
    Dab(*grid, centre, 100.0f, [&](unsigned) { return shift; }, true);
    for (unsigned v = 0; v < grid->m_iVertexCount; ++v)
        EXPECT_EQ(grid->m_pVertices[v].m_vPosition, grid->OriginalVertex(v).m_vPosition + shift) << v;
    grid->ClearRestoreBuffer();
}

// A smooth swell too steep to keep whole, over a grid as noisy as a scan: the faces its flanks
// turn too far differ from one vertex to the next, but neighbours keep alike shares of the
// push, so that what stays of it is a smooth swell, not a pitted band, and no face passes
// the bound.
TEST(FoldGuard, NeighboursKeepAlikeSharesOfAPushTooSteepToKeepWhole)
{
    constexpr unsigned kSide = 24;
    std::unique_ptr<SubdivLevel> grid = MakeGrid(kSide, false, 0.2f);
    const Vector centre(12, 12, 0);
    const auto swell = [&](unsigned v) {
        const Vector at = grid->OriginalVertex(v).m_vPosition - centre;
        const float d = std::sqrt(at.x * at.x + at.y * at.y);
        return Vector(0, 0, 6.0f * std::max(0.0f, 1.0f - d * d / 64.0f));
    };
    Dab(*grid, centre, 8.0f, swell, true);
    EXPECT_GE(LeastCosine(*grid), FoldGuard::kLeastCosine - 1e-4f);
    // Each vertex's share of its push, and how far it differs from its grid neighbours'.
    const auto share = [&](unsigned v) {
        const float push = swell(v).z;
        return push > 0.5f ? (grid->m_pVertices[v].m_vPosition.z - grid->OriginalVertex(v).m_vPosition.z) / push : -1.0f;
    };
    float sum = 0.0f, differences = 0.0f, largest = 0.0f;
    int shares = 0, pairs = 0;
    for (unsigned j = 0; j <= kSide; ++j)
        for (unsigned i = 0; i <= kSide; ++i) {
            const unsigned v = j * (kSide + 1) + i;
            if (share(v) < 0.0f)
                continue;
            sum += share(v);
            ++shares;
            for (const unsigned u : {i < kSide ? v + 1 : v, j < kSide ? v + kSide + 1 : v})
                if (u != v && share(u) >= 0.0f) {
                    const float difference = std::fabs(share(v) - share(u));
                    differences += difference;
                    largest = std::max(largest, difference);
                    ++pairs;
                }
        }
    ASSERT_GT(pairs, 0);
    // Shares found face by face alone differed by 0.16 between neighbours on average, by up to
    // 0.75: a pit beside a bump.
    EXPECT_LT(sum / float(shares), 0.9f) << "the swell turns faces past the bound: some of it is taken back";
    EXPECT_GT(sum / float(shares), 0.05f) << "some of the swell stays";
    EXPECT_LT(differences / float(pairs), 0.05f);
    EXPECT_LT(largest, 0.25f);
    grid->ClearRestoreBuffer();
}

// A strip of three quads whose first corner is pushed across its quad, the other top corners
// raised a little: the first quad's moved corners keep a share s, and smoothing (each share
// takes the least around it, then the mean of those, twice) hands the strip's far end shares
// of its neighbours counted once a face they share: the far corner, whose one face a walk
// around it meets twice, keeps (5s + 1) / 6 and its neighbour (8s + 1) / 9.
TEST(FoldGuard, SmoothingCountsEachSharedFaceOnce)
{
    std::vector<Vector> points;
    for (unsigned j = 0; j < 2; ++j)
        for (unsigned i = 0; i < 4; ++i)
            points.emplace_back(float(i), float(j), 0.0f);
    std::unique_ptr<SubdivLevel> strip = SubdivisionFixtures::MakeBase(points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    const Vector across(2, 2, 0), raise(0, 0, 0.01f);
    Dab(*strip, Vector(0, 0, 0), 100.0f, [&](unsigned v) { return v == 0 ? across : v < 4 ? raise : Vector(0, 0, 0); },
        true);
    const auto kept = [&](unsigned v, const Vector &move) {
        const Vector moved = strip->m_pVertices[v].m_vPosition - strip->OriginalVertex(v).m_vPosition;
        return moved.Dot(move) / move.Dot(move);
    };
    const float s = kept(0, across);
    ASSERT_GT(s, 0.0f);
    ASSERT_LT(s, 0.5f) << "pushed across, the first quad turns over unless its corners are scaled back";
    EXPECT_NEAR(kept(1, raise), s, 1e-5f);
    EXPECT_NEAR(kept(2, raise), (8.0f * s + 1.0f) / 9.0f, 1e-5f);
    EXPECT_NEAR(kept(3, raise), (5.0f * s + 1.0f) / 6.0f, 1e-5f);
    EXPECT_GE(LeastCosine(*strip), FoldGuard::kLeastCosine - 1e-4f);
    strip->ClearRestoreBuffer();
}

namespace {

// Sheets of n × n unit quads (or each cut in two triangles) that share vertex 0 alone, at the
// origin, each spanning its own pair of the `axes` (as scans have, and two faces left meeting
// at a corner by a delete): a fan of faces per sheet at vertex 0, no edge between sheets.
std::unique_ptr<SubdivLevel> MakeSheets(const std::vector<std::pair<Vector, Vector>> &axes, unsigned n, bool triangles)
{
    std::vector<Vector> points{Vector(0, 0, 0)};
    std::vector<SubdivisionFixtures::Polygon> faces;
    for (const auto &[u, w] : axes) {
        const unsigned base = unsigned(points.size());
        const auto at = [&](unsigned i, unsigned j) { return i == 0 && j == 0 ? 0u : base + j * (n + 1) + i - 1; };
        for (unsigned j = 0; j <= n; ++j)
            for (unsigned i = 0; i <= n; ++i)
                if (i || j)
                    points.push_back(u * float(i) + w * float(j));
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = 0; i < n; ++i)
                AddCell(faces, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, triangles);
    }
    return SubdivisionFixtures::MakeBase(points, faces);
}

}  // namespace

// Two and three sheets meeting at one vertex, dabs around it each moving the shared vertex at
// random by up to three edge lengths and the other vertices of one sheet by a fifth of that,
// the shared vertex reached
// through a face of that sheet, as a brush walking it reaches it: every face holding it is
// tried, in every sheet (where only it moves too), and tried again as it is lowered, so that
// no face ends a dab past the bound.
TEST(FoldGuard, EveryFanAtAVertexSheetsShareIsKeptWithinTheBound)
{
    const Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const std::vector<std::pair<const char *, std::vector<std::pair<Vector, Vector>>>> cases = {
        {"two sheets", {{x, y}, {x * -1.0f, z}}},
        {"three sheets", {{x, y}, {y * -1.0f, z}, {x * -1.0f, z * -1.0f}}},
    };
    constexpr unsigned kSide = 5;
    for (const auto &[name, axes] : cases)
        for (const bool triangles : {false, true}) {
            SCOPED_TRACE(std::string(name) + (triangles ? ", triangles" : ", quads"));
            std::unique_ptr<SubdivLevel> sheets = MakeSheets(axes, kSide, triangles);
            const unsigned perSheet = (kSide + 1) * (kSide + 1) - 1;
            std::mt19937 random(17);
            std::uniform_real_distribution<float> amount(-3.0f, 3.0f);
            for (int dab = 0; dab < 24; ++dab) {
                const unsigned sheet = unsigned(dab) % unsigned(axes.size());
                Dab(
                    *sheets, Vector(0, 0, 0), 2.5f,
                    [&](unsigned v) {
                        const float scale = v == 0 ? 1.0f : (v - 1) / perSheet == sheet ? 0.2f : 0.0f;
                        return Vector(amount(random), amount(random), amount(random)) * scale;
                    },
                    true, int(sheet * kSide * kSide * (triangles ? 2 : 1)));
                ASSERT_GE(LeastCosine(*sheets), FoldGuard::kLeastCosine - 1e-4f) << "dab " << dab;
            }
            sheets->ClearRestoreBuffer();
        }
}
