// Importing a mesh as a new sculpt layer of an object.
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/LayerMoves.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/Object.h"
#include "mesh/object/VertexIdRefusal.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using fixtures::Vector;

bool Near(const Vector &a, const Vector &b) { return (a - b).Length() < 1e-5f; }

class ImportLayer : public testing::Test {
protected:
    void SetUp() override
    {
        Recorder().tempFolder = m_dir.Path();
        m_pObject = Sheet();
        m_pObject->SetObjectName("target");
        m_aOriginal = Positions(*m_pObject);
    }

    // A 4 × 3 sheet of quads with one texture coordinate per vertex.
    static std::unique_ptr<Object> Sheet()
    {
        auto object = fixtures::MakeWavySheet<Object>(4, 3, 11);
        object->m_iTotalFaceCount = object->m_iFaceCount;
        object->m_iTotalVertexCount = object->m_iVertexCount;
        object->m_iTCCount = object->m_iVertexCount;
        object->m_pTCs.SetItemCount(object->m_iTCCount, false);
        for (unsigned v = 0; v < object->m_iVertexCount; ++v)
            object->m_pTCs[v] = TC{float(v % 5) / 4.0f, float(v / 5) / 3.0f};
        object->CalculateAdjacency();
        return object;
    }
    // A copy of the target, named "sculpt", every vertex moved by `move`.
    std::unique_ptr<Object> Copy(const Vector &move)
    {
        auto copy = std::make_unique<Object>(static_cast<const Mesh &>(*m_pObject));
        copy->SetObjectName("sculpt");
        for (unsigned v = 0; v < copy->m_iVertexCount; ++v)
            copy->m_pVertices[v].m_vPosition = m_aOriginal[v] + move * float(v % 3);
        return copy;
    }
    static std::vector<Vector> Positions(const Mesh &mesh)
    {
        std::vector<Vector> p;
        for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
            p.push_back(mesh.m_pVertices[v].m_vPosition);
        return p;
    }
    Vector Offset(Layer3D *layer, unsigned v)
    {
        LayerLevel *data = layer->GetLevel(m_pObject.get());
        const int index = data ? data->FindVertex(v, false) : -1;
        return index >= 0 ? data->GetVertexData(index)->m_vOffset : Vector(0, 0, 0);
    }
    // A visible layer locked to the level with an offset on every other vertex.
    Layer3D *SculptedLayer()
    {
        Layer3D *layer = m_pObject->CreateLayer(nullptr, nullptr);
        EXPECT_TRUE(layer->LockToLevel(m_pObject.get()));
        LayerLevel *data = layer->GetLevel(m_pObject.get());
        for (unsigned v = 0; v < m_pObject->m_iVertexCount; v += 2)
            data->SetOffset(v, data->FindVertex(v, true), Vector(0.0f, 0.0f, 0.5f));
        EXPECT_TRUE(data->Extend());
        m_pObject->SetActiveLayer(layer);
        return layer;
    }
    void ExpectRefused(const QString &message)
    {
        EXPECT_EQ(Recorder().statusMessages, QStringList{message});
        EXPECT_EQ(Recorder().statusStates, std::vector<int>{2});
    }

    TempDir m_dir;
    std::unique_ptr<Object> m_pObject;
    std::vector<Vector> m_aOriginal;
};

TEST_F(ImportLayer, AnUnchangedCopyGivesZeroOffsetsAndLeavesTheMesh)
{
    auto copy = Copy(Vector(0, 0, 0));
    ASSERT_TRUE(m_pObject->ImportLayer(*copy, 0, true, 0.001f));
    Layer3D *layer = m_pObject->GetActiveLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetName(), "sculpt");
    EXPECT_EQ(layer->m_pLockedMesh, m_pObject.get());
    LayerLevel *data = layer->GetLevel(m_pObject.get());
    ASSERT_EQ(data->m_iVertexCount, m_pObject->m_iVertexCount);
    for (unsigned i = 0; i < data->m_iVertexCount; ++i) {
        EXPECT_EQ(data->m_aData[i].m_vOffset, Vector(0, 0, 0));
        EXPECT_EQ(data->m_aData[i].m_iGlobalVertexIndex, int(i));
    }
    EXPECT_EQ(Positions(*m_pObject), m_aOriginal);
}

TEST_F(ImportLayer, ByVertexIdTheDifferencesBecomeTheLayer)
{
    auto copy = Copy(Vector(0.25f, 0, -0.5f));
    ASSERT_TRUE(m_pObject->ImportLayer(*copy, 0, true, 0.001f));
    Layer3D *layer = m_pObject->GetActiveLayer();
    const std::vector<Vector> imported = Positions(*copy);
    for (unsigned v = 0; v < imported.size(); ++v) {
        EXPECT_TRUE(Near(m_pObject->m_pVertices[v].m_vPosition, imported[v])) << v;
        EXPECT_TRUE(Near(Offset(layer, v), imported[v] - m_aOriginal[v])) << v;
    }
    EXPECT_TRUE(m_pObject->m_pVertices[0].m_aNormal[2] != 0 || m_pObject->m_pVertices[0].m_aNormal[1] != 0);
    // Hiding the layer gives the object its own shape back.
    layer->SetVisible(false);
    for (unsigned v = 0; v < imported.size(); ++v)
        EXPECT_TRUE(Near(m_pObject->m_pVertices[v].m_vPosition, m_aOriginal[v])) << v;
}

TEST_F(ImportLayer, IsolationMeasuresWithoutTheOtherLayersAndPutsThemBack)
{
    Layer3D *sculpted = SculptedLayer();
    const std::vector<Vector> withLayer = Positions(*m_pObject);
    auto copy = Copy(Vector(0, 0.25f, 0));
    ASSERT_TRUE(m_pObject->ImportLayer(*copy, 0, true, 0.001f));
    Layer3D *layer = m_pObject->GetActiveLayer();
    // The new layer comes right after the layer that was active.
    ASSERT_NE(layer, sculpted);
    EXPECT_EQ(sculpted->m_pNext, layer);
    const std::vector<Vector> imported = Positions(*copy);
    for (unsigned v = 0; v < imported.size(); ++v) {
        // The new offsets are measured from the shape without the other layer ...
        EXPECT_TRUE(Near(Offset(layer, v), imported[v] - m_aOriginal[v])) << v;
        // ... whose offsets are on the mesh again afterwards.
        EXPECT_TRUE(Near(m_pObject->m_pVertices[v].m_vPosition, imported[v] + (withLayer[v] - m_aOriginal[v]))) << v;
    }
}

TEST_F(ImportLayer, RefusalsCreateNothingAndMoveNothing)
{
    Layer3D *sculpted = SculptedLayer();
    const std::vector<Vector> before = Positions(*m_pObject);
    const QString name = m_pObject->GetObjectName();
    struct Case {
        const char *what;
        int mode;
        std::function<std::unique_ptr<Object>()> make;
        QString message;
    };
    const std::vector<Case> cases = {
        {"fewer vertices", 0,
         [] {
             auto small = fixtures::MakeWavySheet<Object>(2, 2, 1);
             return small;
         },
         QStringLiteral("ERROR: The imported mesh and level 0 of %1 differ in vertex count!").arg(name)},
        {"other vertex ids", 0,
         [&] {
             // Part of a larger level, whose ids name none of the target's vertices.
             auto copy = Copy(Vector(0, 0, 1));
             copy->m_iTotalVertexCount = copy->m_iVertexCount + 100;
             for (unsigned v = 0; v < copy->m_iVertexCount; ++v)
                 copy->m_aVertexMap.Add({int(v), int(v + 100)});
             return copy;
         },
         QStringLiteral("ERROR: The vertex IDs cannot be matched with level 0 of %1!").arg(name)},
        {"vertices listed in another order, each face renumbered to match", 0,
         [&] {
             // The same surface: paired by order, vertices would take others' places. Vertex v
             // is listed at v * 7 mod n (a reversed list would turn the sheet half round onto
             // its own faces).
             auto copy = Copy(Vector(0, 0, 0));
             const std::vector<Vector> was = Positions(*copy);
             const unsigned n = copy->m_iVertexCount;
             for (unsigned v = 0; v < n; ++v)
                 copy->m_pVertices[v * 7 % n].m_vPosition = was[v];
             for (unsigned f = 0; f < copy->m_iFaceCount; ++f)
                 for (unsigned k = 0; k < 4; ++k) {
                     uint32_t &corner = copy->m_pQuads[f].m_iIndices[k];
                     corner = (corner & ~MeshFlags::kIndexMask) | ((corner & MeshFlags::kIndexMask) * 7 % n);
                 }
             return copy;
         },
         QStringLiteral("ERROR: The faces of the imported mesh are not those of level 0 of %1!").arg(name)},
        {"triangles", 1,
         [] {
             auto triangles = fixtures::MakeTriangles<Object>({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)},
                                                              {{0, 1, 2}});
             return triangles;
         },
         "ERROR: This operation works yet on quadric meshes only!"},
        {"no texture coordinates", 1,
         [&] {
             auto copy = Copy(Vector(0, 0, 1));
             copy->m_iTCCount = 0;
             return copy;
         },
         "ERROR: UV coordinates must exist on the source!"},
        {"a target without texture coordinates", 1,
         [&] {
             auto copy = Copy(Vector(0, 0, 1));
             // Level 0 has no level below to make them from.
             m_pObject->m_iTCCount = 0;
             return copy;
         },
         "ERROR: UV coordinates cannot be automatically created on the target!"},
        {"three texture coordinates", 1,
         [&] {
             auto copy = Copy(Vector(0, 0, 1));
             copy->m_iTCCount = 3;
             return copy;
         },
         "ERROR: At least 4 UV coordinates must exist on the source!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().statusMessages.clear();
        Recorder().statusStates.clear();
        auto imported = c.make();
        EXPECT_FALSE(m_pObject->ImportLayer(*imported, c.mode, true, 0.001f));
        ExpectRefused(c.message);
        EXPECT_EQ(m_pObject->LayerCount(), 1);
        EXPECT_EQ(m_pObject->GetFirstLayer(), sculpted);
        EXPECT_EQ(Positions(*m_pObject), before);
        m_pObject->m_iTCCount = m_pObject->m_pTCs.GetItemCount();
    }
}

// The corners of polygon `polygon` of a sheet of quads, or of fans of two triangles.
std::array<unsigned, 4> PolygonCorners(const Mesh &mesh, unsigned polygon)
{
    std::array<unsigned, 4> corners{};
    for (unsigned c = 0; c < 4; ++c)
        corners[c] = mesh.m_eType == Mesh::typeTriangular ? mesh.FaceVertexIndex(polygon * 2 + c / 3, c < 3 ? c : 2)
                                                          : mesh.FaceVertexIndex(polygon, c);
    return corners;
}

// A copy of `mesh` whose polygon `polygon` has the corners `corners` makes of its own.
std::unique_ptr<Object> WithPolygon(const Mesh &mesh, unsigned polygon,
                                    const std::function<std::array<unsigned, 4>(std::array<unsigned, 4>)> &corners)
{
    auto copy = std::make_unique<Object>(mesh);
    copy->SetObjectName("file");
    const bool fans = copy->m_eType == Mesh::typeTriangular;
    const unsigned first = fans ? polygon * 2 : polygon;
    const std::array<unsigned, 4> was = PolygonCorners(mesh, polygon);
    const std::array<unsigned, 4> now = corners(was);
    auto set = [](uint32_t &index, unsigned vertex) {
        index = (index & ~MeshFlags::kIndexMask) | (vertex & MeshFlags::kIndexMask);
    };
    if (fans) {
        // A fan from the first corner: (0, 1, 2) and (0, 2, 3).
        const unsigned fan[2][3] = {{now[0], now[1], now[2]}, {now[0], now[2], now[3]}};
        for (unsigned t = 0; t < 2; ++t)
            for (unsigned c = 0; c < 3; ++c)
                set(copy->m_pTriangles[first + t].m_iIndices[c], fan[t][c]);
    } else {
        for (unsigned c = 0; c < 4; ++c)
            set(copy->m_pQuads[first].m_iIndices[c], now[c]);
    }
    return copy;
}

// Faces are compared as the file writes them: a polygon (a mixed mesh holds each as a fan of
// triangles from its first corner) read from any corner in the same turn, and as many of each
// face as the level holds. The refusal's box names the file's face by its place among the
// file's polygons, counted from 1.
TEST_F(ImportLayer, FacesArePairedAsPolygonsWhateverCornerTheyStartFrom)
{
    const auto fromSecond = [](std::array<unsigned, 4> c) { return std::array<unsigned, 4>{c[1], c[2], c[3], c[0]}; };
    const auto turnedBack = [](std::array<unsigned, 4> c) { return std::array<unsigned, 4>{c[0], c[3], c[2], c[1]}; };
    auto quads = Sheet();
    quads->SetObjectName("target");
    auto fans = std::make_unique<Object>(*fixtures::MakeTriangleSheet(4, 3, 11, true));
    // The sheet with its last quad held twice.
    auto doubled = std::make_unique<Object>(static_cast<const Mesh &>(*quads));
    ASSERT_TRUE(doubled->m_pQuads.SetItemCount(doubled->m_iFaceCount + 1, true));
    doubled->m_pQuads[doubled->m_iFaceCount] = doubled->m_pQuads[doubled->m_iFaceCount - 1];
    ++doubled->m_iFaceCount;
    ++doubled->m_iPolygonCount;
    // The fans written as their triangles, each a face of its own, as Export Levels writes a
    // mixed level; `turned` (when not -1) turned back.
    const auto asTriangles = [&](int turned) {
        auto copy = std::make_unique<Object>(static_cast<const Mesh &>(*fans));
        copy->SetObjectName("file");
        for (unsigned t = 0; t < copy->m_iFaceCount; ++t)
            copy->m_pTriangles[t].m_iIndices[2] &= ~MeshFlags::kBit31;
        copy->m_iPolygonCount = copy->m_iFaceCount;
        if (turned >= 0) {
            uint32_t(&corners)[3] = copy->m_pTriangles[unsigned(turned)].m_iIndices;
            const uint32_t second = corners[1] & MeshFlags::kIndexMask, third = corners[2] & MeshFlags::kIndexMask;
            corners[1] = (corners[1] & ~MeshFlags::kIndexMask) | third;
            corners[2] = (corners[2] & ~MeshFlags::kIndexMask) | second;
        }
        return copy;
    };
    struct Case {
        const char *what;
        Object &level;
        std::function<std::unique_ptr<Object>()> file;
        QString refusal;  // empty when taken
    };
    const std::vector<Case> cases = {
        {"fans written as their triangles", *fans, [&] { return asTriangles(-1); }, {}},
        {"fans written as their triangles, one turned back", *fans, [&] { return asTriangles(10); },
         QStringLiteral("Its face 11 is no face of level 0 of fans (it joins the file's vertices ")},
        {"a quad the level holds twice", *doubled,
         [&] { return std::make_unique<Object>(static_cast<const Mesh &>(*doubled)); }, {}},
        {"a quad from its second corner", *quads, [&] { return WithPolygon(*quads, 5, fromSecond); }, {}},
        {"a fan from its second corner", *fans, [&] { return WithPolygon(*fans, 5, fromSecond); }, {}},
        {"a fan turned back", *fans, [&] { return WithPolygon(*fans, 5, turnedBack); },
         QStringLiteral("Its face 6 is no face of level 0 of fans")},
        {"a face the level holds once written twice, another left out", *quads,
         [&] { return WithPolygon(*quads, 11, [&](auto) { return fromSecond(PolygonCorners(*quads, 0)); }); },
         QStringLiteral("Its face 12 is no face of level 0 of target")},
    };
    fans->SetObjectName("fans");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto file = c.file();
        const QString refusal = VertexIdRefusal(c.level, *file);
        if (c.refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal.toStdString();
        const int layers = c.level.LayerCount();
        EXPECT_EQ(c.level.ImportLayer(*file, 0, true, 0.001f), c.refusal.isEmpty());
        EXPECT_EQ(c.level.LayerCount(), layers + int(c.refusal.isEmpty()));
    }
}

// A 4 x 4 grid's list written backwards, faces renumbered to match, has the grid's faces
// (turned half round, the grid maps onto itself): taken, its moves are far, the corners
// trading places across the diagonal. A sculpt (every vertex raised, one pulled out far)
// is not.
TEST_F(ImportLayer, MovesTellAListWrittenBackwardsFromASculpt)
{
    const float diagonal = std::sqrt(32.0f);
    struct Case {
        const char *what;
        std::function<void(Object &file, const std::vector<Vector> &grid)> edit;
        bool far;
        float farthest;
    };
    const std::vector<Case> cases = {
        {"a list written backwards",
         [](Object &file, const std::vector<Vector> &grid) {
             const unsigned n = file.m_iVertexCount;
             for (unsigned v = 0; v < n; ++v)
                 file.m_pVertices[n - 1 - v].m_vPosition = grid[v] + Vector(0, 0, 0.01f);
             for (unsigned f = 0; f < file.m_iFaceCount; ++f)
                 for (uint32_t &corner : file.m_pQuads[f].m_iIndices)
                     corner = (corner & ~MeshFlags::kIndexMask) | (n - 1 - (corner & MeshFlags::kIndexMask));
         },
         true, diagonal},
        {"a sculpt",
         [](Object &file, const std::vector<Vector> &grid) {
             for (unsigned v = 0; v < file.m_iVertexCount; ++v)
                 file.m_pVertices[v].m_vPosition = grid[v] + Vector(0, 0, v == 12 ? 6.0f : 0.3f);
         },
         false, 6.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto level = fixtures::MakeGrid<Object>(4);
        const std::vector<Vector> grid = Positions(*level);
        auto file = std::make_unique<Object>(static_cast<const Mesh &>(*level));
        c.edit(*file, grid);
        ASSERT_TRUE(level->ImportLayer(*file, 0, true, 0.001f));
        const LayerMoves moves = MeasureMoves(*level->GetActiveLayer()->GetLevel(level.get()), *level);
        EXPECT_EQ(moves.Far(), c.far) << moves.median << " of " << moves.across;
        EXPECT_NEAR(moves.farthest, c.farthest, 0.02f);
    }
}

TEST_F(ImportLayer, ByTextureCoordinatesVerticesArePairedWhereverTheyAre)
{
    // The source lists its vertices in reverse order; its texture coordinates follow them.
    auto copy = Copy(Vector(0, 0, 0.75f));
    const std::vector<Vector> moved = Positions(*copy);
    const unsigned n = copy->m_iVertexCount;
    for (unsigned v = 0; v < n; ++v) {
        copy->m_pVertices[n - 1 - v].m_vPosition = moved[v];
        copy->m_pTCs[n - 1 - v] = m_pObject->m_pTCs[v];
    }
    for (unsigned f = 0; f < copy->m_iFaceCount; ++f)
        for (unsigned k = 0; k < 4; ++k) {
            Quad &quad = copy->m_pQuads[f];
            const unsigned v = quad.m_iIndices[k] & MeshFlags::kIndexMask;
            quad.m_iIndices[k] = (quad.m_iIndices[k] & ~MeshFlags::kIndexMask) | (n - 1 - v);
            quad.m_iTCI[k] = int32_t(n - 1 - v);
        }
    ASSERT_TRUE(m_pObject->ImportLayer(*copy, 1, false, 0.01f));
    Layer3D *layer = m_pObject->GetActiveLayer();
    for (unsigned v = 0; v < n; ++v) {
        EXPECT_TRUE(Near(m_pObject->m_pVertices[v].m_vPosition, moved[v])) << v;
        EXPECT_TRUE(Near(Offset(layer, v), moved[v] - m_aOriginal[v])) << v;
    }
}

TEST_F(ImportLayer, ByTextureCoordinatesAnUnmatchedCornerKeepsItsPlace)
{
    auto copy = Copy(Vector(0, 0, 0.75f));
    // Vertex 7's coordinate moves away from every target coordinate.
    copy->m_pTCs[7] = TC{5.0f, 5.0f};
    ASSERT_TRUE(m_pObject->ImportLayer(*copy, 1, false, 0.01f));
    EXPECT_EQ(m_pObject->m_pVertices[7].m_vPosition, m_aOriginal[7]);
    EXPECT_EQ(m_pObject->GetActiveLayer()->GetLevel(m_pObject.get())->m_iVertexCount, m_pObject->m_iVertexCount - 1);
}

}  // namespace

namespace {
// The undo history as far as layers go: the layers whose creation it holds.
class HistoryOfLayers : public MeshEdits::Quiet {
public:
    HistoryOfLayers() { MeshEdits::Install(this); }
    ~HistoryOfLayers() override { MeshEdits::Install(nullptr); }
    Layer3D *AddLayer(Object &object, Layer3D *after) override
    {
        Layer3D *layer = MeshEdits::Quiet::AddLayer(object, after);
        if (layer)
            added.push_back(layer);
        return layer;
    }
    std::vector<Layer3D *> added;
};
}  // namespace

TEST_F(ImportLayer, RefusedMemoryKeepsTheHistoryAndTheLayersInStep)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        m_pObject = Sheet();
        m_aOriginal = Positions(*m_pObject);
        SculptedLayer();
        const std::vector<Vector> before = Positions(*m_pObject);
        auto copy = Copy(Vector(0, 0, 1));
        HistoryOfLayers history;
        unsigned refused = 0;
        bool done = false;
        for (uint64_t room = 0; room < 200000 && !done; room += 64) {
            General::SetMemoryLimit(General::GetCountedMemory() + room);
            done = m_pObject->ImportLayer(*copy, mode, true, 0.01f);
            General::SetMemoryLimit(~uint64_t(0));
            if (done)
                break;
            ++refused;
            // Every layer the history made is still there (empty), and the mesh has not moved.
            for (Layer3D *layer : history.added) {
                bool present = false;
                for (int i = 0; i < m_pObject->LayerCount(); ++i)
                    present = present || m_pObject->GetLayerByIndex(i) == layer;
                ASSERT_TRUE(present) << room;
                const LayerLevel *data = layer->GetLevel(m_pObject.get());
                EXPECT_TRUE(!data || data->m_iVertexCount == 0) << room;
            }
            EXPECT_EQ(m_pObject->LayerCount(), 1 + int(history.added.size())) << room;
            EXPECT_EQ(Positions(*m_pObject), before) << room;
        }
        EXPECT_GT(refused, 0u);
        ASSERT_TRUE(done);
        ASSERT_FALSE(history.added.empty());
        Layer3D *imported = history.added.back();
        // Measured without the other layer, as when memory is plenty.
        for (unsigned v = 0; v < m_pObject->m_iVertexCount; ++v)
            EXPECT_TRUE(Near(Offset(imported, v), Vector(0, 0, 1) * float(v % 3))) << v;
    }
}
