/*
 * Checks a tree of bounding spheres over mesh faces, and the box tree made from it, against
 * hand-worked shapes and against a test of every face. Each test generates a mesh, builds the
 * sphere tree and then reads its nodes, picks with segments or asks whether a ball is free; a
 * BoxTree is built from a finished sphere tree. An empty face list given to Build stands for the
 * whole mesh. Memory limit, shell and recorder are shared by the whole run, so a test that
 * replaces one puts it back before it ends.
 */
#include "foundation/Memory.h"
#include "mapping/BTree.h"
#include "mapping/BoxTree.h"
#include "mapping/MappingGlobals.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>

using General::Vector;

namespace {

// Triangles with their first corner at the given points, each a small upright sliver.
std::unique_ptr<Mesh> TrianglesAt(const std::vector<Vector> &firstCorners, float size = 0.1f)
{
    // Corners are not shared between triangles, so face i owns vertices 3i to 3i+2 and its number
    // equals the index of its point. The second point, for example, gets base 3 and the triangle
    // {3, 4, 5}.
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 3>> triangles;
    for (const Vector &p : firstCorners) {
        const unsigned base = unsigned(positions.size());
        positions.push_back(p);
        positions.push_back(p + Vector(size, 0, 0));
        positions.push_back(p + Vector(0, size, size));
        triangles.push_back({base, base + 1, base + 2});
    }
    return fixtures::MakeTriangles(positions, triangles);
}

// Meant for leaves: there m_iFirst leads to a face list closed by kEndOfFaces, while in an inner
// node the same field leads to the first child. The result is sorted so that a comparison does not
// depend on the order within the leaf.
std::vector<unsigned> LeafFaces(const BTree::Tree &tree, const BTree::Node *node)
{
    std::vector<unsigned> faces;
    for (const uint32_t *f = tree.FacesAt(node->m_iFirst); *f != BTree::Node::kEndOfFaces; ++f)
        faces.push_back(*f);
    std::sort(faces.begin(), faces.end());
    return faces;
}

// Keeps repeats and the order of arrival, so a test can detect a face reported twice by comparing
// the vector's size with that of a set made from it.
struct CollectingVisitor : BTree::Visitor {
    void Face(Mesh &, unsigned face) override { faces.push_back(face); }
    std::vector<unsigned> faces;
};

// The hit parameter of a segment on a triangle, both sides; negative for none.
float HitParameter(const Mesh &mesh, unsigned face, const Vector &a, const Vector &b)
{
    // Möller-Trumbore intersection. The direction d keeps its full length, so the resulting t is a
    // fraction of the segment: 0 at a, 1 at b.
    const Vector p0 = mesh.CornerPosition(face, 0), e1 = mesh.CornerPosition(face, 1) - p0,
                 e2 = mesh.CornerPosition(face, 2) - p0, d = b - a;
    const Vector h = d.Cross(e2);
    const float det = e1.Dot(h);
    // The determinant nears zero when the segment runs parallel to the triangle or the triangle
    // has no area. Dividing by it would give infinite or undefined values for u, v and t, so such
    // a pair counts as no hit.
    if (std::fabs(det) < 1e-12f)
        return -1.0f;
    const Vector s = a - p0, q = s.Cross(e1);
    const float u = s.Dot(h) / det, v = d.Dot(q) / det, t = e2.Dot(q) / det;
    // All bounds are inclusive, so a segment that crosses an edge or corner, or just ends on the
    // surface, is a hit. Both signs of the determinant pass, which makes the test two-sided.
    return u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1 ? t : -1.0f;
}

// Segment against triangle, both sides.
bool Hits(const Mesh &mesh, unsigned face, const Vector &a, const Vector &b) { return HitParameter(mesh, face, a, b) >= 0; }

// Holds one cancel request. The first call to TakeCancelRequest returns true and clears the flag,
// later calls return false, so a cleared `requested` also proves that the build asked.
class CancellingShell : public General::ShellServices::Quiet {
public:
    bool TakeCancelRequest() override { return std::exchange(requested, false); }
    bool requested = true;
};

}  // namespace

TEST(FaceTree, SmallFaceCountsMakeEmptyTreesLeavesAndOneSplit)
{
    // For a leaf root, firstChild holds the root's own faces and secondChild stays empty. The
    // table brackets the leaf limit: five faces still fit in one leaf, six are divided three and
    // three.
    struct Case {
        unsigned faces;
        bool leafRoot;
        std::vector<unsigned> firstChild, secondChild;
    };
    const Case cases[] = {
        {0, false, {}, {}},
        {1, true, {0}, {}},
        {5, true, {0, 1, 2, 3, 4}, {}},
        {6, false, {0, 1, 2}, {3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faces);
        std::vector<Vector> corners;
        // The first corners rise along x with the face number, so a split by position is also a
        // split by number and the expected halves can be written down.
        for (unsigned i = 0; i < c.faces; ++i)
            corners.push_back(Vector(float(i), 0, 0));
        auto mesh = TrianglesAt(corners);
        BTree::Tree tree;
        General::Store<unsigned> all;
        ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
        EXPECT_EQ(tree.GetFaceCount(), c.faces);
        // Without faces the build succeeds but leaves no root. Queries must cope with that null
        // root: a pick reports nothing, and even a ball of radius 100 is free.
        if (!c.faces) {
            EXPECT_EQ(tree.GetRoot(), nullptr);
            CollectingVisitor visitor;
            float smallest = 1e9f;
            tree.Pick(visitor, BTree::Ray(Vector(-1, 0, 0), Vector(10, 0, 0)), smallest, 0);
            EXPECT_TRUE(visitor.faces.empty());
            EXPECT_TRUE(tree.IsFree(Vector(0, 0, 0), 100.0f));
            continue;
        }
        const BTree::Node *root = tree.GetRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->IsLeaf(), c.leafRoot);
        if (c.leafRoot) {
            EXPECT_EQ(LeafFaces(tree, root), c.firstChild);
            continue;
        }
        // Children are found through offsets into the tree's heap, not pointers. A face list is
        // addressed by the same kind of offset, which is what allows the order check at the end of
        // this test.
        const BTree::Node *first = tree.NodeAt(root->m_iFirst), *second = tree.NodeAt(root->m_iSecond);
        ASSERT_TRUE(first->IsLeaf() && second->IsLeaf());
        EXPECT_EQ(LeafFaces(tree, first), c.firstChild);
        EXPECT_EQ(LeafFaces(tree, second), c.secondChild);
        // The root and its two leaves.
        EXPECT_EQ(tree.GetNodeCount(), 3u);
        EXPECT_EQ(tree.GetMaxDepth(), 1u);
        // Depth first in the heap: the first leaf's face list comes before the second child.
        EXPECT_LT(first->m_iFirst, root->m_iSecond);
    }
}

TEST(FaceTree, SplitsAlongTheLongestSideWithTiesOnX)
{
    // Six faces whose first corners order differently along each axis; the first child
    // takes the three lowest along the chosen axis.
    struct Case {
        Vector scale;
        std::vector<unsigned> firstHalf;
    };
    // Multiplied by the scale, each row spans 5 or 15 units. With y tripled the extents are 5, 15
    // and 5, the lowest y values 0, 1 and 2 belong to faces 5, 4 and 3, and the first child must
    // hold {3, 4, 5}. With z tripled the lowest values belong to faces 2, 4 and 0.
    const float ax[6] = {0, 1, 2, 3, 4, 5}, ay[6] = {5, 4, 3, 2, 1, 0}, az[6] = {2, 5, 0, 4, 1, 3};
    const Case cases[] = {
        {Vector(1, 1, 1), {0, 1, 2}},  // equal extents: x
        {Vector(1, 3, 1), {3, 4, 5}},  // y longest
        {Vector(1, 1, 3), {0, 2, 4}},  // z longest
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        std::vector<Vector> corners;
        for (unsigned i = 0; i < 6; ++i)
            corners.push_back(Vector(ax[i] * c.scale.x, ay[i] * c.scale.y, az[i] * c.scale.z));
        // Size 0 collapses each triangle onto its first corner, so the extents come from the table
        // alone and the equal case is an exact tie.
        auto mesh = TrianglesAt(corners, 0.0f);
        BTree::Tree tree;
        General::Store<unsigned> all;
        ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
        const BTree::Node *root = tree.GetRoot();
        ASSERT_FALSE(root->IsLeaf());
        EXPECT_EQ(LeafFaces(tree, tree.NodeAt(root->m_iFirst)), c.firstHalf);
    }
}

TEST(FaceTree, BuildsOverAListedSubsetOnly)
{
    auto mesh = TrianglesAt({Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0), Vector(3, 0, 0)});
    // The list is neither complete nor ascending. The leaf must hold the mesh's own face numbers 1
    // and 3, not the positions 0 and 1 in this list.
    General::Store<unsigned> listed;
    listed.Add(3);
    listed.Add(1);
    BTree::Tree tree;
    ASSERT_TRUE(tree.Build(*mesh, listed, 0, 0));
    EXPECT_EQ(tree.GetFaceCount(), 2u);
    EXPECT_EQ(LeafFaces(tree, tree.GetRoot()), (std::vector<unsigned>{1, 3}));
}

TEST(FaceTree, OffsetsWidenTheBoxesButNotTheRadius)
{
    // A unit quad in the xy plane facing +z.
    auto mesh = fixtures::MakeQuads({Vector(-1, -1, 0), Vector(1, -1, 0), Vector(1, 1, 0), Vector(-1, 1, 0)},
                                    {{0, 1, 2, 3}});
    // The offsets are expected to shift the box along z, so the normals are set by hand to point
    // fully that way before the build reads them.
    for (unsigned v = 0; v < 4; ++v)
        mesh->m_pVertices[v].m_aNormal[2] = 32767;
    struct Case {
        float first, second, centerZ;
    };
    // centerZ is the midpoint between the two offset surfaces: offsets 2 and 1 give (2 + 1) / 2 =
    // 1.5, and the plain surface at z = 0 has no part in it. Opposite offsets such as 0.5 and -0.5
    // cancel out.
    for (const Case &c : {Case{0, 0, 0}, Case{0.5f, -0.5f, 0}, Case{1, 0, 0.5f}, Case{2, 1, 1.5f}}) {
        BTree::Tree tree;
        General::Store<unsigned> all;
        ASSERT_TRUE(tree.Build(*mesh, all, c.first, c.second));
        EXPECT_NEAR(tree.GetRoot()->m_vCenter.z, c.centerZ, 1e-6f) << c.first << " " << c.second;
        // The radius reaches the plain corners from the moved centre.
        EXPECT_NEAR(tree.GetRoot()->m_fRadius2, 2.0f + c.centerZ * c.centerZ, 1e-5f);
    }
}

TEST(FaceTree, TooSmallAHeapIsGrownByAnEighthAndTheBuildRedone)
{
    // One face needs a node and a two-entry face list (32 bytes) but gets 20 at first.
    auto mesh = TrianglesAt({Vector(0, 0, 0)});
    BTree::Tree tree;
    General::Store<unsigned> all;
    // The call succeeds from the caller's view, although several attempts run out of space inside
    // it.
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
    // Each step adds an eighth in whole bytes: 20 + 2 = 22, 22 + 2 = 24, 24 + 3 = 27, 27 + 3 = 30,
    // 30 + 3 = 33. Growth ends at 33, the first size that holds the 32 bytes needed.
    for (const char *line : {"BTree: Allocating heap with size 20\n", "BTree: Changing heap size from 20 to 22\n",
                             "from 22 to 24\n", "from 24 to 27\n", "from 27 to 30\n", "from 30 to 33\n"})
        EXPECT_TRUE(Recorder().LogContains(QString::fromLatin1(line))) << line;
    EXPECT_FALSE(Recorder().LogContains(QStringLiteral("from 33 to")));
    EXPECT_EQ(tree.GetHeapSize(), 33u);
    // Exactly one build's worth is in use, so a retry must start from an empty heap and not append
    // to what the failed attempt left.
    EXPECT_EQ(tree.GetHeapUsed(), 32u);
    EXPECT_EQ(LeafFaces(tree, tree.GetRoot()), std::vector<unsigned>{0});
    // Running out of heap is a normal path of the build here and must not be reported as a broken
    // assertion.
    EXPECT_FALSE(Recorder().LogContains(QStringLiteral("Assertion failed")));
    ASSERT_FALSE(Recorder().progressTexts.isEmpty());
    EXPECT_EQ(Recorder().progressTexts.last(), QStringLiteral("creating balanced tree..."));
}

TEST(FaceTree, ARefusedHeapOrACancelFailsTheBuild)
{
    // A thousand faces make the node heap far larger than the 100 spare bytes granted below.
    std::vector<Vector> corners;
    for (unsigned i = 0; i < 1000; ++i)
        corners.push_back(Vector(float(i), 0, 0));
    auto mesh = TrianglesAt(corners);
    General::Store<unsigned> all;
    {
        BTree::Tree tree;
        // The limit leaves room for one FaceInfo per face and 100 bytes more. The build can
        // therefore get its working array but is refused the heap, and has to fail without leaving
        // a root.
        General::SetMemoryLimit(General::GetCountedMemory() + 1000 * sizeof(BTree::FaceInfo) + 100);
        EXPECT_FALSE(tree.Build(*mesh, all, 0, 0));
        // The limit holds for the whole program, so it is lifted at once; later allocations in the
        // run would otherwise be refused too.
        General::SetMemoryLimit(~uint64_t(0));
        EXPECT_EQ(tree.GetRoot(), nullptr);
    }
    {
        CancellingShell host;
        General::InstallShell(&host);
        BTree::Tree tree;
        // EXPECT and not ASSERT: a failed ASSERT would leave the function while the shell still
        // points at `host`, which dies with this block.
        EXPECT_FALSE(tree.Build(*mesh, all, 0, 0));
        General::InstallShell(&Recorder());  // the run's recording shell again
        EXPECT_FALSE(host.requested);  // the request is taken
        EXPECT_EQ(tree.GetRoot(), nullptr);
        // The same tree builds once nobody cancels.
        EXPECT_TRUE(tree.Build(*mesh, all, 0, 0));
    }
}

TEST(FaceTree, PicksFindEveryFaceASegmentHitsOnBothThreads)
{
    // Fixed seeds repeat the same triangles and segments, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f), offset(-0.8f, 0.8f);
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 3>> triangles;
    // Unconnected triangles, each corner within 0.8 per axis of a random centre in a cube 20 wide.
    // Their spheres overlap in many places, so a segment has to follow several branches of the
    // tree.
    for (unsigned f = 0; f < 2000; ++f) {
        const Vector c(coordinate(random), coordinate(random), coordinate(random));
        for (int k = 0; k < 3; ++k)
            positions.push_back(c + Vector(offset(random), offset(random), offset(random)));
        triangles.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    auto mesh = fixtures::MakeTriangles(positions, triangles);
    BTree::Tree tree;
    General::Store<unsigned> all;
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));

    std::vector<std::pair<Vector, Vector>> segments;
    for (int s = 0; s < 300; ++s)
        segments.push_back({Vector(coordinate(random), coordinate(random), coordinate(random)),
                            Vector(coordinate(random), coordinate(random), coordinate(random))});
    // The reference comes from testing every face directly, without the tree.
    std::vector<std::set<unsigned>> expected;
    size_t hits = 0;
    for (const auto &[a, b] : segments) {
        std::set<unsigned> hit;
        for (unsigned f = 0; f < mesh->m_iFaceCount; ++f)
            if (Hits(*mesh, f, a, b))
                hit.insert(f);
        hits += hit.size();
        expected.push_back(hit);
    }
    // Without enough real hits the comparisons below would mostly match empty sets with empty sets
    // and prove little.
    ASSERT_GT(hits, 50u);  // the segments do meet the surface

    // A marker text: if picking changed the label from either thread, the last check would see it.
    Recorder().memoryLabel = QStringLiteral("untouched");
    const uint64_t counted = General::GetCountedMemory();
    // Run once per thread with separate outputs and its own thread id, so the two runs share just
    // the tree, the mesh and the segments. A pick reports faces of leaves whose spheres the
    // segment meets, which may be more than it really hits, so the candidates are filtered with
    // the exact test before they are compared.
    auto pickAll = [&](unsigned threadId, std::vector<std::set<unsigned>> &found, bool &unique) {
        unique = true;
        for (const auto &[a, b] : segments) {
            CollectingVisitor visitor;
            float smallest = 1e30f;
            tree.Pick(visitor, BTree::Ray(a, b), smallest, threadId);
            std::set<unsigned> hit;
            for (unsigned f : visitor.faces)
                if (Hits(*mesh, f, a, b))
                    hit.insert(f);
            std::set<unsigned> distinct(visitor.faces.begin(), visitor.faces.end());
            // A face must arrive once per pick, and the visitor's own counter must agree with the
            // number of calls.
            unique = unique && distinct.size() == visitor.faces.size() && visitor.m_iFacesVisited == visitor.faces.size();
            found.push_back(hit);
        }
    };
    std::vector<std::set<unsigned>> found0, found1;
    bool unique0 = false, unique1 = false;
    std::thread worker([&] { pickAll(1, found1, unique1); });
    pickAll(0, found0, unique0);
    // found1 and unique1 belong to the worker until this join; reading them earlier would be a
    // data race.
    worker.join();
    EXPECT_EQ(found0, expected);
    EXPECT_EQ(found1, expected);
    EXPECT_TRUE(unique0 && unique1);
    // Picking allocates nothing, so no worker thread reaches the memory label.
    EXPECT_EQ(General::GetCountedMemory(), counted);
    EXPECT_EQ(Recorder().memoryLabel, QStringLiteral("untouched"));
}

namespace {

// The hit nearest `centre`, ties to the smaller parameter, then the lower face.
struct Nearest {
    // The mesh is held by reference and must outlive this object; the end points are copies.
    Nearest(const Mesh &m, Vector a, Vector b, float c) : mesh(m), start(a), end(b), centre(c) {}
    void operator()(unsigned face)
    {
        ++tested;
        Take(face, HitParameter(mesh, face, start, end));
    }
    // Entry for callers that already have the parameter, such as the box walk. The call operator
    // computes t first and then comes here, so both obey the same choice.
    void Take(unsigned face, float t)
    {
        if (t < 0)
            return;
        const float d = std::fabs(t - centre);
        // The tie rules make the result independent of the order in which faces arrive. With
        // centre 0.5, hits at 0.25 and 0.75 are equally far and 0.25 wins even if it comes second;
        // two faces hit at the same t are settled by the lower number.
        if (d < best || (d == best && (t < this->t || (t == this->t && face < this->face)))) {
            best = d;
            this->t = t;
            this->face = face;
        }
    }
    const Mesh &mesh;
    Vector start, end;
    float centre;
    // An infinite distance lets the first hit win whatever t and face hold.
    float best = INFINITY, t = 0;
    // The largest unsigned value stands for no hit, so two searches that both find nothing compare
    // equal.
    unsigned face = ~0u, tested = 0;
};

}  // namespace

TEST(FaceTree, NearestFirstWalksChooseWhatEveryFaceWouldChoose)
{
    // A crumpled sheet of slivers crossed by short segments, as a bake casts them: each
    // walk passes over most of the tree and still finds the hit a test of every face finds.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), jitter(-0.02f, 0.02f);
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 3>> triangles;
    for (unsigned j = 0; j < 40; ++j)
        for (unsigned i = 0; i < 40; ++i) {
            // Cells are 1/40 = 0.025 apart but the triangle legs are 0.03 long, so neighbours
            // overlap. Together with the jittered heights this lets one segment cross several
            // faces, which is what makes the choice of the nearest matter.
            const float x = float(i) / 40, y = float(j) / 40, z = 0.05f * std::sin(7 * x) * std::cos(5 * y);
            const unsigned base = unsigned(positions.size());
            positions.push_back(Vector(x, y, z + jitter(random)));
            positions.push_back(Vector(x + 0.03f, y, z + jitter(random)));
            positions.push_back(Vector(x, y + 0.03f, z + jitter(random)));
            triangles.push_back({base, base + 1, base + 2});
        }
    auto mesh = fixtures::MakeTriangles(positions, triangles);
    BTree::Tree tree;
    General::Store<unsigned> all;
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
    BTree::BoxTree boxes;
    // The box tree takes the sphere tree as input, so that one has to be built first.
    ASSERT_TRUE(boxes.Build(tree, *mesh));

    unsigned hits = 0, boxTested = 0, boxFaces = 0;
    for (int s = 0; s < 200; ++s) {
        // The segment passes through p on the plane z = 0, leaning up to 0.2 in x and y, and
        // reaches about 0.14 above and below it. The sheet stays within 0.05 + 0.02 = 0.07 of the
        // plane, so the ends lie clear of it on both sides.
        const Vector p(unit(random), unit(random), 0.0f);
        const Vector n = Vector(jitter(random) * 10, jitter(random) * 10, 1).Normalized();
        const Vector a = p + n * 0.15f, b = p - n * 0.15f;
        // Nearest to the start, to the middle and to the end of the segment.
        for (float centre : {0.0f, 0.5f, 1.0f}) {
            Nearest every(*mesh, a, b, centre);
            for (unsigned f = 0; f < mesh->m_iFaceCount; ++f)
                every(f);
            Nearest spheres(*mesh, a, b, centre), inBoxes(*mesh, a, b, centre);
            unsigned tested = 0;
            // The callback lowers spheres.best, the same variable handed to the walk as its bound.
            // The walk may skip what lies farther off, but not a face that would win a tie.
            tree.PickNearest(BTree::Ray(a, b), centre, spheres.best, [&](unsigned f) { spheres(f); }, tested);
            unsigned boxTriangles = 0;
            // This walk takes a start and a direction. With b - a unnormalised, the t it passes to
            // the callback has the same scale as HitParameter, so Take can use it directly.
            boxes.PickNearest(
                a, b - a, centre, inBoxes.best, [&](unsigned f, float t, float, float) { inBoxes.Take(f, t); },
                tested, boxTriangles);
            EXPECT_EQ(spheres.face, every.face) << s << " " << centre;
            EXPECT_EQ(inBoxes.face, every.face) << s << " " << centre;
            // The box walk computes t with its own arithmetic, hence a tolerance here, while the
            // chosen face must match exactly.
            EXPECT_NEAR(inBoxes.t, every.t, 1e-5f);
            hits += every.face != ~0u;
            boxFaces += boxTriangles;
            ++boxTested;
        }
    }
    // At least half of the 200 * 3 = 600 searches have to find something.
    EXPECT_GT(hits, 300u);
    // The walks look at a few leaves, not the sheet.
    EXPECT_LT(boxFaces / boxTested, mesh->m_iFaceCount / 20);
}

TEST(FaceTree, SegmentsThroughTheSharedDiagonalOfAQuadHitOneOfItsHalves)
{
    // A sheet of bent quads; each segment passes through a point of a quad's 1-3 diagonal,
    // which both halves share. Rounding must not put it outside both.
    std::mt19937 random(5);
    // The positions below lie around x = 100 and y = -50, where floats are spaced more coarsely
    // than near zero, so rounding on the diagonal has a real effect.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), bend(-0.05f, 0.05f), lean(-0.3f, 0.3f);
    constexpr unsigned n = 16;
    std::vector<Vector> positions;
    std::vector<std::array<unsigned, 4>> quads;
    for (unsigned j = 0; j <= n; ++j)
        for (unsigned i = 0; i <= n; ++i)
            positions.push_back(Vector(3.7f * float(i) / n + 100.0f, 2.3f * float(j) / n - 50.0f, bend(random)));
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            // A row holds n + 1 = 17 vertices, so the first quad is {0, 1, 18, 17}. Going round
            // the corners in this order makes q[1] and q[3] the ends of the shared diagonal.
            const unsigned a = j * (n + 1) + i;
            quads.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    auto mesh = fixtures::MakeQuads(positions, quads);
    BTree::Tree tree;
    General::Store<unsigned> all;
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
    BTree::BoxTree boxes;
    ASSERT_TRUE(boxes.Build(tree, *mesh));
    unsigned missed = 0;
    for (int s = 0; s < 20000; ++s) {
        // The product can round up to the number of quads; the remainder then wraps the index to 0
        // instead of reading past the end.
        const auto &q = quads[unsigned(unit(random) * float(quads.size())) % quads.size()];
        const Vector &p1 = positions[q[1]], &p3 = positions[q[3]];
        const Vector p = p1 + (p3 - p1) * unit(random);
        const Vector d = Vector(lean(random), lean(random), 1).Normalized();
        const Vector a = p + d * 0.5f, b = p - d * 0.5f;
        bool hit = false;
        unsigned tested = 0, triangles = 0;
        // The bound stays infinite because the callback leaves it alone, so any triangle the walk
        // reports counts as a hit.
        const float best = INFINITY;
        boxes.PickNearest(a, b - a, 0.5f, best, [&](unsigned, float, float, float) { hit = true; }, tested, triangles);
        // Misses are summed and checked once, so a fault gives one message instead of thousands.
        missed += !hit;
    }
    EXPECT_EQ(missed, 0u);
}

TEST(FaceTree, PickRefusesThirdThreadAndReportsTheSmallestSphere)
{
    // Has to precede the pick with thread id 2, which logs an assertion on purpose.
    Recorder().ExpectAssertionFailures();
    auto mesh = TrianglesAt({Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0), Vector(3, 0, 0), Vector(4, 0, 0),
                             Vector(5, 0, 0)});
    BTree::Tree tree;
    General::Store<unsigned> all;
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
    CollectingVisitor visitor;
    float smallest = 1e30f;
    const BTree::Ray through(Vector(-1, 0.01f, 0.01f), Vector(10, 0.01f, 0.01f));
    // Thread ids 0 and 1 are accepted. With 2 the pick must return without visiting a face, after
    // logging the condition that failed.
    tree.Pick(visitor, through, smallest, 2);
    EXPECT_TRUE(visitor.faces.empty());
    EXPECT_TRUE(Recorder().LogContains(QStringLiteral("!(iThreadID >= 2)")));

    tree.Pick(visitor, through, smallest, 0);
    EXPECT_EQ(visitor.faces.size(), 6u);
    // Six faces make a root with two leaves. Two tests mean that the children's spheres are
    // checked and the root's own is not counted.
    EXPECT_EQ(visitor.m_iSpheresTested, 2u);
    const BTree::Node *root = tree.GetRoot();
    // The reported value is a squared radius, lowered from the 1e30 it started with.
    EXPECT_EQ(smallest, std::min(tree.NodeAt(root->m_iFirst)->m_fRadius2, tree.NodeAt(root->m_iSecond)->m_fRadius2));

    // A segment 50 units away still costs both sphere tests, but neither leaf is opened.
    CollectingVisitor missing;
    tree.Pick(missing, BTree::Ray(Vector(-1, 50, 0), Vector(10, 50, 0)), smallest, 1);
    EXPECT_TRUE(missing.faces.empty());
    EXPECT_EQ(missing.m_iSpheresTested, 2u);
}

TEST(FaceTree, IsFreeCountsATouchingSphereAsTouching)
{
    // One leaf: centre at the origin, radius 1.
    auto mesh = fixtures::MakeQuads({Vector(1, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, -1, 0)},
                                    {{0, 1, 2, 3}});
    BTree::Tree tree;
    General::Store<unsigned> all;
    ASSERT_TRUE(tree.Build(*mesh, all, 0, 0));
    EXPECT_EQ(tree.GetRadius(), 1.0f);
    // The distance 3 equals 1 + 2, so the spheres just touch and the place is not free; with 1.99
    // a gap of 0.01 remains. A ball of radius 0 inside the sphere is not free either.
    EXPECT_FALSE(tree.IsFree(Vector(3, 0, 0), 2.0f));
    EXPECT_TRUE(tree.IsFree(Vector(3, 0, 0), 1.99f));
    EXPECT_FALSE(tree.IsFree(Vector(0, 0, 0), 0.0f));
}

TEST(FaceTree, MeshesBuildTheirTreeThroughTheInstalledFactory)
{
    // Installs the factory that GetBTree depends on, so it comes before the mesh is asked for its
    // tree.
    InitializeMappingGlobals();
    auto mesh = TrianglesAt({Vector(0, 0, 0), Vector(1, 0, 0)});
    FaceTree *tree = mesh->GetBTree();
    ASSERT_NE(tree, nullptr);
    auto *balanced = dynamic_cast<BTree::Tree *>(tree);
    ASSERT_NE(balanced, nullptr);
    EXPECT_EQ(balanced->GetFaceCount(), 2u);
    // A second request returns the same tree and does not build another.
    EXPECT_EQ(mesh->GetBTree(), tree);
}
