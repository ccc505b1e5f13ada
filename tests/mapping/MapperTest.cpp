/*
 * Checks the mapper from a single texel up to whole runs with several workers. The texel tests
 * fill 1 × 1 maps through TexelBench, which sets the mapper's working state directly and bypasses
 * Start. The run tests use the MapperTest fixture, write float maps into a temporary folder and
 * compare them with a formula or with the bytes of another run. Sheet and Planes supply most of
 * the geometry, so expected numbers in the tests depend on their vertex order and extents.
 */
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "mapping/Mapper.h"
#include "mapping/MappingGlobals.h"
#include "mapping/MappingHost.h"
#include "mesh/object/Object.h"
#include "MappingFixtures.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using General::Vector;
using MapExtraction::MapBuffer;
using MapExtraction::Mapper;

namespace {

constexpr float kPi = 3.14159265f;

// A sheet of n × n quads over the unit square, UVs equal to x and y, heights from `height`.
template <class M>
std::unique_ptr<M> Sheet(unsigned n, const std::function<float(float, float)> &height, float scale = 1.0f)
{
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 4>> quads;
    for (unsigned j = 0; j <= n; ++j)
        for (unsigned i = 0; i <= n; ++i) {
            const float x = float(i) / float(n), y = float(j) / float(n);
            // Scale stretches x alone, and the height is sampled at the stretched x, so a scale of
            // 3 gives u from 0 to 3.
            positions.emplace_back(x * scale, y, height(x * scale, y));
        }
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            // Vertices run row by row, n + 1 to a row. With n = 4, quad (1, 1) has index 5 and a =
            // 6, giving corners 6, 7, 12, 11, counter-clockwise seen from +z.
            const unsigned a = j * (n + 1) + i;
            quads.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    auto mesh = fixtures::MakeQuads<M>(positions, quads);
    // One texture coordinate per vertex. The loop reads positions[v] for each mesh vertex, so
    // MakeQuads has to keep their count and order.
    mesh->m_iTCCount = mesh->m_iVertexCount;
    mesh->m_pTCs.SetItemCount(mesh->m_iTCCount, false);
    for (unsigned v = 0; v < mesh->m_iVertexCount; ++v)
        mesh->m_pTCs[v] = TC{positions[v].x, positions[v].y};
    mesh->m_iTotalFaceCount = mesh->m_iFaceCount;
    mesh->m_iTotalVertexCount = mesh->m_iVertexCount;
    mesh->CalculateAdjacency();
    mesh->CalculateNormals(false);
    return mesh;
}

// Peaks at ±0.05, well inside the ±0.2 that a search distance of 0.4 reaches from a flat sheet at
// z = 0.
float Bump(float x, float y) { return 0.05f * std::sin(2 * kPi * x) * std::cos(2 * kPi * y); }

// The normal of a height field is (-df/dx, -df/dy, 1) normalised; fx and fy are the derivatives of
// Bump and must change along with it.
Vector BumpNormal(float x, float y)
{
    const float fx = 0.05f * 2 * kPi * std::cos(2 * kPi * x) * std::cos(2 * kPi * y);
    const float fy = -0.05f * 2 * kPi * std::sin(2 * kPi * x) * std::sin(2 * kPi * y);
    return Vector(-fx, -fy, 1).Normalized();
}

float Flat(float, float) { return 0.0f; }

// A mapper over a low sheet and a high object, writing float maps into a temporary folder.
class MapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeMappingGlobals();
        // A failed assertion in SetUp keeps the test body from running, so no test bakes into an
        // invalid folder.
        ASSERT_TRUE(m_cDir.isValid());
    }

    void Configure(Mapper &mapper, SubdivLevel &low, Object &high, const QString &prefix = QStringLiteral("m"))
    {
        // The meshes go in before ConfigureFloatBake; the other way round, choosing the high mesh
        // would reset the 0.4 search distance.
        mapper.m_aLowMesh.SetValue(&low, true);
        mapper.m_aHighMesh.SetValue(&high, true);
        fixtures::ConfigureFloatBake(mapper, QDir(m_cDir.path()), prefix, 32, 0.4f);
    }

    QByteArray Bytes(const QString &name)
    {
        // A file that cannot be opened reads as empty, so two missing files compare equal; pair an
        // equality check with a check for emptiness.
        QFile file(m_cDir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_cDir;
};

// Sets up a mapper by hand for single texel evaluations on a flat low sheet.
struct TexelBench {
    TexelBench(std::unique_ptr<Object> highMesh, int normalType, int displacementType)
        : low(Sheet<SubdivLevel>(1, Flat)), high(std::move(highMesh))
    {
        InitializeMappingGlobals();
        // The search settings come before SetupSearch; a test that changes one afterwards has to
        // call SetupSearch again.
        mapper.m_aSearchDistance.SetValue(0.4f, true);
        mapper.m_aRayCenter.SetValue(2, true);
        mapper.m_aCreateNormalMap.SetValue(true, true);
        mapper.m_aCreateDisplacementMap.SetValue(true, true);
        mapper.SetupSearch();
        mapper.m_pWorkingMesh = low.get();
        mapper.m_eWorkingDisplacementType = displacementType == MapBuffer::typeByte ? 0 : 3;
        mapper.m_cNormalMap.Allocate(1, 1, normalType, 3);
        mapper.m_cDisplacementMap.Allocate(1, 1, displacementType, 1);
        if (high) {
            EXPECT_NE(high->GetBTree(), nullptr);
            mapper.m_aHighMeshes.Add(high.get());
        }
        mapper.PrepareMatrices();
    }
    // The list points at an object that `high` owns, so it is emptied before the mapper is
    // destroyed. Members then go in reverse order: mapper first, the meshes after it.
    ~TexelBench() { mapper.m_aHighMeshes.Clear(); }

    void Evaluate()
    {
        // Equal weights on vertices 0, 1 and 3 of the one-quad sheet put the texel at (2/3, 1/3,
        // 0), away from every edge of the triangle.
        const float weights[3] = {1.0f / 3, 1.0f / 3, 1.0f / 3};
        const unsigned vertices[3] = {0, 1, 3}, frames[3] = {0, 0, 0};
        mapper.EvaluateTexel(0, 0, weights, vertices, frames, 0);
    }

    std::unique_ptr<SubdivLevel> low;
    std::unique_ptr<Object> high;
    Mapper mapper;
};

// A high object of flat sheets at the given heights over the unit square.
std::unique_ptr<Object> Planes(std::vector<float> heights)
{
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 4>> quads;
    for (float z : heights) {
        const unsigned b = unsigned(positions.size());
        // Each plane extends one unit beyond the unit square on all sides and has its own four
        // vertices, so the second plane uses 4 to 7.
        positions.insert(positions.end(), {Vector(-1, -1, z), Vector(2, -1, z), Vector(2, 2, z), Vector(-1, 2, z)});
        quads.push_back({b, b + 1, b + 2, b + 3});
    }
    auto object = fixtures::MakeQuads<Object>(positions, quads);
    object->m_iTotalFaceCount = object->m_iFaceCount;
    object->m_iTotalVertexCount = object->m_iVertexCount;
    object->CalculateNormals(false);
    return object;
}

}  // namespace

TEST(TexelEvaluation, ChoosesTheHitNearestTheCentreAndClampsToTheSearchRange)
{
    // Search distance 0.4: the segment runs from z = +0.2 (t = 0) to z = -0.2 (t = 1).
    struct Case {
        std::vector<float> planes;
        float scale;
        int expectedByte;
    };
    // The expected byte is 255 × (0.5 + z × scale / 0.4), clamped and then truncated. Height 0
    // gives 127.5, hence 127; -0.04 gives 0.4 × 255 = 102; 0.15 × 3 = 0.45 lies beyond 0.2 and
    // gives 255.
    const Case cases[] = {
        {{0.0f}, 1.0f, 127},           // on the low surface: the middle of the range
        {{0.2f}, 1.0f, 255},           // at the outer end
        {{0.15f}, 3.0f, 255},          // scaled beyond the outer end: clamped
        {{-0.15f}, 3.0f, 0},           // and beyond the inner end
        {{0.12f, -0.04f}, 1.0f, 102},  // t = 0.2 and t = 0.6 around the centre 0.5: the second
        {{-0.04f, 0.12f}, 1.0f, 102},  // whichever face the tree gives first
    };
    for (const Case &c : cases) {
        TexelBench bench(Planes(c.planes), MapBuffer::typeByte, MapBuffer::typeByte);
        bench.mapper.m_fDisplacementScale = c.scale;
        bench.Evaluate();
        // GetValue returns the byte as a fraction of one; rounding after the multiplication
        // recovers the whole number despite float error.
        EXPECT_EQ(int(std::lround(bench.mapper.m_cDisplacementMap.GetValue(0, 0, 0) * 255)), c.expectedByte)
            << "planes " << c.planes.front() << " scale " << c.scale;
        // The count stays 1 with two planes, since it counts the texel and not the faces along its
        // segment.
        EXPECT_EQ(bench.mapper.m_aThreadStatistics[0].m_iHits, 1u);
    }
}

TEST(TexelEvaluation, RayCentreSettingPicksOuterInnerOrNearest)
{
    // From the outer end at +0.2 the segment meets 0.12 first and -0.04 last, which settles 0 and
    // 1. Setting 2 takes -0.04 because it is 0.04 from the low surface, against 0.12.
    const struct {
        int centre;
        float expected;
    } cases[] = {{0, 0.12f}, {1, -0.04f}, {2, -0.04f}};
    for (const auto &c : cases) {
        TexelBench bench(Planes({0.12f, -0.04f}), MapBuffer::typeFloat, MapBuffer::typeFloat);
        bench.mapper.m_aRayCenter.SetValue(c.centre, true);
        // The bench has already run SetupSearch with setting 2, so it runs again to take up the
        // new one.
        bench.mapper.SetupSearch();
        bench.Evaluate();
        EXPECT_NEAR(bench.mapper.m_cDisplacementMap.GetValue(0, 0, 0), c.expected, 1e-5f) << c.centre;
    }
}

TEST(TexelEvaluation, MissWritesFlatTangentNormalAndMiddleGrey)
{
    // The plane at 0.5 lies beyond the outer end of the segment at 0.2, so nothing is met.
    TexelBench bench(Planes({0.5f}), MapBuffer::typeByte, MapBuffer::typeByte);
    bench.mapper.m_aNormalMapSpace.SetValue(1, true);
    bench.Evaluate();
    const MapBuffer &n = bench.mapper.m_cNormalMap;
    // The normal (0, 0, 1) is stored as n × 0.5 + 0.5: 0 becomes 127.5, truncated to 127, and 1
    // becomes 255.
    EXPECT_EQ(int(std::lround(n.GetValue(0, 0, 0) * 255)), 127);
    EXPECT_EQ(int(std::lround(n.GetValue(0, 0, 1) * 255)), 127);
    EXPECT_EQ(int(std::lround(n.GetValue(0, 0, 2) * 255)), 255);
    EXPECT_EQ(int(std::lround(bench.mapper.m_cDisplacementMap.GetValue(0, 0, 0) * 255)), 127);
    // A hit exactly on the low surface also writes 127, so the displacement alone cannot reveal a
    // miss; the counter does.
    EXPECT_EQ(bench.mapper.m_aThreadStatistics[0].m_iMisses, 1u);
}

TEST(TexelEvaluation, RegionFacesAreThoseWhoseUVBoxMeetsTheRegion)
{
    auto low = Sheet<SubdivLevel>(4, Flat);  // faces of 0.25 × 0.25
    General::Store<unsigned int> faces;
    // Touching the border counts; a region inside one face, with no corner of it, finds it.
    ASSERT_TRUE(Mapper::CollectRegionFaces(*low, faces, 0.5f, 0.5f, 1.0f, 1.0f, false));
    // Columns and rows 1 to 3 make nine: column 1 spans 0.25 to 0.5 and counts because it touches
    // the region's border.
    EXPECT_EQ(faces.GetItemCount(), 9u);
    ASSERT_TRUE(Mapper::CollectRegionFaces(*low, faces, 0.3f, 0.3f, 0.4f, 0.4f, false));
    ASSERT_EQ(faces.GetItemCount(), 1u);
    // The region lies in column 1 of row 1, and 1 × 4 + 1 = 5.
    EXPECT_EQ(faces[0], 5u);
    low->m_iTCCount = 0;
    EXPECT_FALSE(Mapper::CollectRegionFaces(*low, faces, 0, 0, 1, 1, false));
}

TEST(TexelEvaluation, QuadWalkStepsAcrossEdgesButNotOutOfTheMesh)
{
    auto low = Sheet<SubdivLevel>(4, Flat);
    unsigned quad = 0;
    // u = 0.6 lies in column 2, yet one call crosses one edge, so the walk arrives at quad 1
    // first.
    EXPECT_TRUE(Mapper::StepToNeighbourQuad(*low, 0.6f, 0.1f, quad));
    EXPECT_EQ(quad, 1u);
    quad = 5;
    EXPECT_FALSE(Mapper::StepToNeighbourQuad(*low, 0.3f, 0.3f, quad));  // inside
    quad = 0;
    // False covers both "already inside" and "no neighbour there"; in the second case the quad
    // index must stay as it was.
    EXPECT_FALSE(Mapper::StepToNeighbourQuad(*low, -0.2f, 0.1f, quad));  // beyond an open edge
    EXPECT_EQ(quad, 0u);
}

TEST(MapperSetup, SubdivisionStepsAndMemoryEstimate)
{
    Mapper mapper;
    mapper.m_aMapWidth.SetValue(1024, true);
    mapper.m_aMapHeight.SetValue(512, true);
    const struct {
        int setting;
        float extent;
        int steps;
    } cases[] = {{0, 0.25f, 0}, {1, 0.25f, 5}, {3, 0.25f, 7}, {1, 0.0f, 0}, {2, 1e-9f, 0}};
    // The last two cases have a zero or nearly zero extent, which must give no steps and not a
    // negative count.
    for (const auto &c : cases) {
        mapper.m_aLowSubdivision.SetValue(c.setting, true);
        EXPECT_EQ(mapper.SubdivisionSteps(c.extent), c.steps) << c.setting << " " << c.extent;
    }
    // Far past 32 bits.
    EXPECT_EQ(Mapper::EstimateRegionMemory(50000000u, 6), uint64_t(96) * 4096 * 50000000u);
    // The estimate is 96 bytes a face, times 4 for each step, so 6 steps multiply by 4096. These
    // arguments come to more than 2^86 bytes, which must saturate and not wrap to a small number.
    EXPECT_EQ(Mapper::EstimateRegionMemory(0xFFFFFFFFu, 24), UINT64_MAX);
}

TEST_F(MapperTest, RefusesARunWithoutHighSurface)
{
    auto low = Sheet<SubdivLevel>(2, Flat);
    Mapper mapper;
    auto high = Planes({0.0f});
    Configure(mapper, *low, *high);
    mapper.m_aHighMesh.SetValue(nullptr, true);
    // A missing high mesh is reported by a thrown error, unlike the failures during a run, where
    // Start returns false and fills m_sFailure.
    try {
        mapper.Start();
        FAIL() << "a run without high surface started";
    } catch (const General::Error &error) {
        EXPECT_EQ(error.GetMessage(), QStringLiteral("No high resolution mesh specified"));
    }
    EXPECT_TRUE(QDir(m_cDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MapperTest, BakedSheetMatchesTheAnalyticSurface)
{
    auto low = Sheet<SubdivLevel>(4, Flat);
    auto high = Sheet<Object>(96, Bump);
    Mapper mapper;
    Configure(mapper, *low, *high);
    mapper.m_aSmoothNormals.SetValue(true, true);
    const int modeBefore = low->m_iIndexMode;
    ASSERT_TRUE(mapper.Start());
    // The bake used its own tangent frames: the view's lookup is as it was.
    EXPECT_EQ(low->m_iIndexMode, modeBefore);
    EXPECT_FALSE(low->m_aTNB.HasItems());

    MapBuffer normal, displacement;
    normal.Allocate(32, 32, MapBuffer::typeFloat, 3);
    displacement.Allocate(32, 32, MapBuffer::typeFloat, 1);
    ASSERT_TRUE(normal.Load(m_cDir.filePath(QStringLiteral("m_normal_0001"))));
    ASSERT_TRUE(displacement.Load(m_cDir.filePath(QStringLiteral("m_disp_0001"))));
    float worstD = 0, worstN = 0;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            // Texel x stands for its centre: of 32 texels the first is at 0.5 / 32 = 0.015625.
            const float u = (x + 0.5f) / 32, v = (y + 0.5f) / 32;
            worstD = std::max(worstD, std::fabs(displacement.GetValue(x, y, 0) - Bump(u, v)));
            const Vector truth = BumpNormal(u, v);
            // Object-space normals in a float map are stored as signed values, so they compare
            // directly with no decoding.
            const Vector baked(normal.GetValue(x, y, 0), normal.GetValue(x, y, 1), normal.GetValue(x, y, 2));
            worstN = std::max(worstN, (baked - truth).Length());
        }
    // Along a row, quads 1/96 wide stray from the sine by about 3e-5 at most, so the limit leaves
    // room for interpolation.
    EXPECT_LT(worstD, 1e-3f);
    EXPECT_LT(worstN, 0.02f);
}

TEST_F(MapperTest, URangeOfThreeMakesThreeTiles)
{
    auto low = Sheet<SubdivLevel>(6, Flat, 3.0f);
    for (unsigned v = 0; v < low->m_iTCCount; ++v)
        low->m_pTCs[v].u = low->m_pVertices[v].m_vPosition.x;
    auto high = Planes({0.05f});
    // Widens the plane from -1..2 to -2..4 in x, so that it lies over the whole low sheet from 0
    // to 3.
    for (unsigned v = 0; v < high->m_iVertexCount; ++v)
        high->m_pVertices[v].m_vPosition.x *= 2;
    Mapper mapper;
    Configure(mapper, *low, *high);
    mapper.m_aProcessMultipleTiles.SetValue(true, true);
    ASSERT_TRUE(mapper.Start());
    EXPECT_EQ(mapper.m_iRegionsDone, 3u);
    for (const char *id : {"0001", "0002", "0003"})
        EXPECT_FALSE(Bytes(QStringLiteral("m_disp_%1.tif").arg(QLatin1String(id))).isEmpty()) << id;

    Mapper single;
    Configure(single, *low, *high, QStringLiteral("s"));
    single.m_aProcessMultipleTiles.SetValue(false, true);
    ASSERT_TRUE(single.Start());
    EXPECT_EQ(single.m_iRegionsDone, 1u);
    // One tile gives two files, the normal map and the displacement map; the prefix keeps the
    // first run's files out of the count.
    EXPECT_EQ(QDir(m_cDir.path()).entryList({QStringLiteral("s_*")}, QDir::Files).size(), 2);
}

TEST_F(MapperTest, EdgeBleedingGrowsOneRingPerPass)
{
    // One quad over UV [0.375, 0.625]²: 8 × 8 texels of a 32 × 32 map.
    auto low = Sheet<SubdivLevel>(1, Flat);
    // These follow Sheet's row-by-row vertex order, not the order around the quad.
    const float uv[4][2] = {{0.375f, 0.375f}, {0.625f, 0.375f}, {0.375f, 0.625f}, {0.625f, 0.625f}};
    for (unsigned v = 0; v < 4; ++v)
        low->m_pTCs[v] = TC{uv[v][0], uv[v][1]};
    auto high = Planes({0.05f});
    for (int bleed : {0, 3}) {
        Mapper mapper;
        Configure(mapper, *low, *high, QStringLiteral("b%1").arg(bleed));
        mapper.m_aEdgeBleeding.SetValue(bleed, true);
        // The stages are called by hand so that the face table and the maps can be read from the
        // mapper afterwards.
        mapper.CheckLowResMesh();
        mapper.SetupSearch();
        ASSERT_TRUE(mapper.Prepare());
        unsigned covered = 0, filled = 0;
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x) {
                covered += mapper.m_aFaceIndexTable[y * 32 + x] != Mapper::kNoFace;
                filled += std::fabs(mapper.m_cDisplacementMap.GetValue(x, y, 0) - 0.05f) < 1e-5f;
            }
        // Each pass adds a texel on every side, corners included: 3 passes give 8 + 6 = 14 a side,
        // 196 texels.
        const unsigned side = 8 + 2 * unsigned(bleed);
        EXPECT_EQ(covered, side * side) << bleed;
        EXPECT_EQ(filled, side * side) << bleed;
    }
}

namespace {

class SmallMemoryMapper : public Mapper {
public:
    // Left at 0, this means no memory at all, which the starved run below relies on.
    uint64_t m_iAvailable = 0;

protected:
    uint64_t AvailableMemory() const override { return m_iAvailable; }
};

}  // namespace

TEST_F(MapperTest, LowMemorySplitsTheTileAndKeepsTheMaps)
{
    auto low = Sheet<SubdivLevel>(8, Flat);
    auto high = Sheet<Object>(48, Bump);
    Mapper whole;
    Configure(whole, *low, *high, QStringLiteral("w"));
    whole.m_aEdgeBleeding.SetValue(2, true);
    ASSERT_TRUE(whole.Start());
    EXPECT_EQ(whole.m_iRegionsSplit, 0u);

    // 64 faces need 6144 bytes, a quarter (with its border faces) at most 2400.
    SmallMemoryMapper split;
    // A quarter touches 5 × 5 faces, and 25 × 96 = 2400. The test needs 8000 bytes to be too few
    // for the whole tile's 6144 but enough for a quarter.
    split.m_iAvailable = 8000;
    Configure(split, *low, *high, QStringLiteral("p"));
    split.m_aEdgeBleeding.SetValue(2, true);
    ASSERT_TRUE(split.Start()) << qPrintable(split.m_sFailure);
    EXPECT_GT(split.m_iRegionsSplit, 0u);
    // Equal bytes show that neither the split nor the two bleeding passes leave a trace at the
    // region borders.
    EXPECT_EQ(Bytes(QStringLiteral("w_disp_0001.tif")), Bytes(QStringLiteral("p_disp_0001.tif")));
    EXPECT_EQ(Bytes(QStringLiteral("w_normal_0001.tif")), Bytes(QStringLiteral("p_normal_0001.tif")));
    EXPECT_FALSE(Bytes(QStringLiteral("p_disp_0001.tif")).isEmpty());

    // With nothing to spare the split gives up at its depth limit.
    SmallMemoryMapper starved;
    Configure(starved, *low, *high, QStringLiteral("z"));
    EXPECT_FALSE(starved.Start());
    EXPECT_TRUE(starved.m_sFailure.startsWith(QStringLiteral("Cannot split region")));
}

TEST_F(MapperTest, OneAndTwoWorkersWriteTheSameFiles)
{
    // Two layers of quads over the same UVs at different heights: every texel is covered
    // twice, and the lower triangle index must decide it whichever thread ends last.
    auto layer = Sheet<SubdivLevel>(6, Flat);
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 4>> quads;
    for (int copy = 0; copy < 2; ++copy)
        for (unsigned f = 0; f < layer->m_iFaceCount; ++f) {
            std::array<unsigned, 4> q;
            for (unsigned c = 0; c < 4; ++c) {
                // Every corner gets its own vertex, so no faces are joined. Faces 0 to 35 form the
                // layer at z = 0 and 36 to 71 the one at 0.1.
                q[c] = unsigned(positions.size());
                positions.push_back(layer->CornerPosition(f, c) + Vector(0, 0, copy ? 0.1f : 0.0f));
            }
            quads.push_back(q);
        }
    auto low = fixtures::MakeQuads<SubdivLevel>(positions, quads);
    low->m_iTCCount = low->m_iVertexCount;
    low->m_pTCs.SetItemCount(low->m_iTCCount, false);
    for (unsigned v = 0; v < low->m_iVertexCount; ++v)
        low->m_pTCs[v] = TC{positions[v].x, positions[v].y};
    low->m_iTotalFaceCount = low->m_iFaceCount;
    low->m_iTotalVertexCount = low->m_iVertexCount;
    low->CalculateNormals(false);
    // The heights stay between 0.04 and 0.06, between the two layers, so the sign of the
    // displacement tells which layer a texel used.
    auto high = Sheet<Object>(32, [](float x, float y) { return 0.05f + Bump(x, y) * 0.2f; });

    QByteArray first;
    // Two workers run twice because their timing can differ between runs; each result is compared
    // with the first single-worker run.
    for (int workers : {1, 2, 2, 1}) {
        Mapper mapper;
        const QString prefix = QStringLiteral("t%1").arg(workers);
        Configure(mapper, *low, *high, prefix);
        mapper.m_iWorkers = workers;
        mapper.m_aEdgeBleeding.SetValue(1, true);
        ASSERT_TRUE(mapper.Start());
        const QByteArray bytes = Bytes(prefix + QStringLiteral("_disp_0001.tif")) +
                                 Bytes(prefix + QStringLiteral("_normal_0001.tif"));
        ASSERT_FALSE(bytes.isEmpty());
        if (first.isEmpty())
            first = bytes;
        EXPECT_EQ(bytes, first) << workers << " workers";
        // Prefixes repeat in this loop, so a file left behind could pass for the output of a later
        // run.
        QFile::remove(m_cDir.filePath(prefix + QStringLiteral("_disp_0001.tif")));
        QFile::remove(m_cDir.filePath(prefix + QStringLiteral("_normal_0001.tif")));
    }
    // The first layer (z = 0) owns the texels: the high sheet lies above it.
    MapBuffer displacement;
    displacement.Allocate(32, 32, MapBuffer::typeFloat, 1);
    Mapper check;
    Configure(check, *low, *high, QStringLiteral("c"));
    ASSERT_TRUE(check.Start());
    ASSERT_TRUE(displacement.Load(m_cDir.filePath(QStringLiteral("c_disp_0001"))));
    // The upper layer would give about -0.05 here.
    EXPECT_GT(displacement.GetValue(16, 16, 0), 0.0f);
}

namespace {

// Remembers what the progress display shows.
// Cancels as soon as it is asked while the faces are being rasterised.
class CancellingShell : public General::ShellServices::Quiet {
public:
    void ProgressStart(const QString &text, uint64_t) override { shown = text; }
    bool TakeCancelRequest() override
    {
        // The match is on the exact progress text; if the mapper words that stage differently,
        // this shell does not cancel.
        if (shown != QStringLiteral("map extraction..."))
            return false;
        ++asked;
        return true;
    }
    QString shown;
    int asked = 0;
};

}  // namespace

TEST_F(MapperTest, CancelFailsTheRunAndStopsTheWorker)
{
    auto low = Sheet<SubdivLevel>(8, Flat);
    auto high = Planes({0.05f});
    CancellingShell host;
    // The shell is a local object installed globally, so it must be replaced before it goes out of
    // scope. An assertion that returns early between here and the second InstallShell would leave
    // a dangling pointer.
    General::InstallShell(&host);
    Mapper mapper;
    Configure(mapper, *low, *high);
    mapper.m_iWorkers = 2;
    const bool ok = mapper.Start();
    General::InstallShell(&Recorder());  // the run's recording shell again
    EXPECT_FALSE(ok);
    EXPECT_EQ(mapper.m_sFailure, QStringLiteral("Process tile failed"));
    // One yes must be enough: the run stops without asking a second time.
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(QDir(m_cDir.path()).entryList(QDir::Files).isEmpty());
}
