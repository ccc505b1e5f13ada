/*
 * Checks that a stroke written to an operation history and read back undoes and redoes itself, on
 * a plain mesh, a subdivided level and a layer. Stroke() makes a live operation, and Replay()
 * appends it to a buffer, destroys it, reads it back through the factory installed in SetUp() and
 * executes it. Executing a stored operation exchanges its state with the mesh, so what Replay()
 * returns is the opposite step and goes into the other buffer next. HandRecord writes the stored
 * form directly, to show which records are refused on reading.
 */
#include "BrushFixtures.h"

#include "foundation/OperationBuffer.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "operations/brushes/VertexBrushes.h"

#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

using General::Vector;
using namespace Operations;

namespace {

// Adds to the brush fixture the factory that turns stored records back into operations, and
// helpers for replaying them and for comparing meshes exactly.
class VertexUndo : public BrushTestBase {
protected:
    void SetUp() override
    {
        BrushTestBase::SetUp();
        // The history stores a type number with the data, and the factory makes an empty operation
        // of that type to read into. Tool and segment are null because a replayed operation works
        // from its stored data and takes no new samples.
        OperationBuffer::SetFactory([](int type) -> std::unique_ptr<General::Recordable> {
            switch (type) {
            case kSoftBrush:
                return std::make_unique<SoftBrushOperation>(nullptr, nullptr, 0);
            case kVertex:
                return std::make_unique<VertexOperation>(nullptr, nullptr, 0);
            default:
                return nullptr;
            }
        });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(), so the factory is gone before the base fixture
        // is taken down.
        OperationBuffer::SetFactory(nullptr);
        BrushTestBase::TearDown();
    }

    std::unique_ptr<SoftBrushOperation> Stroke(Mesh *mesh, const std::vector<Vector> &points)
    {
        auto op = std::make_unique<SoftBrushOperation>(&m_tool, &m_segment, 0);
        for (const Vector &point : points) {
            // The face is searched on the mesh that was passed in, since a subdivided level has
            // other faces than the base grid. Each sample has to be accepted here; the test with
            // spaced dabs runs its own loop because some of its samples are skipped.
            PickInfo pick = Pick(mesh, FaceAt(*mesh, point), point);
            EXPECT_TRUE(op->AddPoint(&pick, m_tool.GetSize(), 1.0f, Vector(0, 0, 0)));
        }
        return op;
    }

    // Writes the operation to `history`, drops it, reads it back and executes it.
    std::unique_ptr<General::Recordable> Replay(std::unique_ptr<General::Recordable> op, OperationBuffer &history)
    {
        EXPECT_TRUE(history.Append(*op, 0));
        // The live object is destroyed before reading, so whatever comes back can stem only from
        // the stored bytes.
        op.reset();
        char kind = -1;
        auto back = history.ReadPrevious(kind);
        // Callers check for null before they go on, so a record that cannot be read ends the test
        // there.
        if (!back)
            return nullptr;
        EXPECT_TRUE(static_cast<Operation *>(back.get())->Execute());
        return back;
    }

    static std::vector<Vertex> Vertices(const Mesh &mesh)
    {
        // Copies the vertices out of the mesh, so a snapshot does not change when the mesh is
        // moved later.
        return std::vector<Vertex>(mesh.m_pVertices.GetBuffer(), mesh.m_pVertices.GetBuffer() + mesh.m_iVertexCount);
    }
    static bool SamePositions(const std::vector<Vertex> &a, const std::vector<Vertex> &b)
    {
        if (a.size() != b.size())
            return false;
        // Compares bytes and not values, so even 0 and -0 count as different. This is what makes
        // "bit for bit" hold for positions.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i].m_vPosition, &b[i].m_vPosition, sizeof(Vector)) != 0)
                return false;
        return true;
    }
};

TEST_F(VertexUndo, AStrokeOnASubdividedLevelComesBackBitForBit)
{
    ASSERT_TRUE(SubdivisionFixtures::Subdivide(*m_object));
    SubdivLevel *level = m_object->GetNextLevel(false);
    ASSERT_NE(level, nullptr);
    // The level's normals are brought up to date before the snapshot, because the undone normals
    // are compared with it further down.
    level->CalculateNormals(false);
    m_tool.m_iDirection = 0;
    const std::vector<Vertex> before = Vertices(*level);

    auto op = Stroke(level, {{2, 2, 0}, {2.7f, 3.1f, 0}, {3.5f, 3.3f, 0}, {6, 6, 0}});
    // The finished stroke lets go of its segment here; the operation must be able to undo without
    // it.
    m_segment = StrokeSegment();
    const std::vector<Vertex> after = Vertices(*level);
    ASSERT_FALSE(SamePositions(before, after));
    // Executed right after its live stroke, the operation leaves the mesh as it is.
    EXPECT_TRUE(op->Execute());
    EXPECT_TRUE(SamePositions(Vertices(*level), after));

    OperationBuffer undo(m_dir.File("undo")), redo(m_dir.File("redo"));
    auto undone = Replay(std::move(op), undo);
    ASSERT_NE(undone, nullptr);
    EXPECT_TRUE(SamePositions(Vertices(*level), before));
    // After the undo the normals may differ from the snapshot by 2 packed units here, while the
    // positions have to match exactly.
    for (unsigned v = 0; v < level->m_iVertexCount; ++v)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(level->m_pVertices[v].m_aNormal[k], before[v].m_aNormal[k], 2) << v;
    EXPECT_GT(m_brushServices.redraws, 0);

    auto redone = Replay(std::move(undone), redo);
    ASSERT_NE(redone, nullptr);
    EXPECT_TRUE(SamePositions(Vertices(*level), after));
    // This third replay writes a record that has itself been read back twice, so an undo made from
    // a redo has to be as exact as the first one.
    auto again = Replay(std::move(redone), undo);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SamePositions(Vertices(*level), before));
}

TEST_F(VertexUndo, AStrokeOnALayerRestoresTheLayersOffsets)
{
    Layer3D *layer = m_object->CreateLayer(nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->LockToLevel(m_object));
    // With an active layer the stroke goes into the layer's offsets, and the mesh shows the base
    // position plus the offset times the layer's strength.
    m_object->SetActiveLayer(layer);
    LayerLevel *data = layer->GetLevel(m_object);
    ASSERT_NE(data, nullptr);
    const std::vector<Vertex> before = Vertices(*m_object);

    auto op = Stroke(m_object, {{4, 4, 0}, {5, 4.5f, 0}});
    EXPECT_TRUE(op->Execute());
    ASSERT_GT(data->m_iVertexCount, 0u);
    // Execute() must have merged the stroke's fresh offsets into m_aData; the copy taken below
    // would otherwise miss them.
    EXPECT_FALSE(data->m_aNewData.HasItems());
    std::vector<LayerLevel::VertexData> stroked(data->m_aData.begin(), data->m_aData.end());
    for (const auto &record : stroked) {
        // A layer stores records just for the vertices it touches, so the position in m_aData is
        // not a mesh index; the record names its mesh vertex itself.
        const unsigned v = unsigned(record.m_iGlobalVertexIndex);
        EXPECT_NEAR((P(v) - (before[v].m_vPosition + record.m_vOffset)).Length(), 0.0f, 1e-5f) << v;
    }

    // The layer's strength changes between the stroke and its undo: offsets still come back.
    layer->SetTransparency(0.5f, true, false);
    OperationBuffer undo(m_dir.File("undo")), redo(m_dir.File("redo"));
    auto undone = Replay(std::move(op), undo);
    ASSERT_NE(undone, nullptr);
    for (unsigned i = 0; i < data->m_iVertexCount; ++i) {
        // The offset must be exactly zero, while the shown position is a float sum and gets a
        // small tolerance.
        EXPECT_EQ(data->m_aData[i].m_vOffset, Vector(0, 0, 0)) << i;
        const unsigned v = unsigned(data->m_aData[i].m_iGlobalVertexIndex);
        EXPECT_NEAR((P(v) - before[v].m_vPosition).Length(), 0.0f, 1e-6f) << v;
    }

    auto redone = Replay(std::move(undone), redo);
    ASSERT_NE(redone, nullptr);
    ASSERT_EQ(data->m_iVertexCount, stroked.size());
    for (unsigned i = 0; i < data->m_iVertexCount; ++i) {
        EXPECT_EQ(data->m_aData[i].m_vOffset, stroked[i].m_vOffset) << i;
        const unsigned v = unsigned(data->m_aData[i].m_iGlobalVertexIndex);
        // The redone offset is the full one, but it shows at half strength: an offset of 0.2 moves
        // the vertex by 0.1.
        EXPECT_NEAR((P(v) - (before[v].m_vPosition + stroked[i].m_vOffset * 0.5f)).Length(), 0.0f, 1e-5f) << v;
    }
}

TEST_F(VertexUndo, ASpacedStrokeAndItsCompanionComeBackBitForBit)
{
    // The companion's wider ring is part of the stroke's undo data, also when the tool stops
    // spacing its dabs in the middle of the stroke and the companion goes.
    for (bool dropped : {false, true}) {
        Reset();
        m_tool.m_bSpacedDab = true;
        m_tool.m_iDirection = 0;
        const std::vector<Vertex> before = Vertices(*m_object);
        auto op = std::make_unique<SoftBrushOperation>(&m_tool, &m_segment, 0);
        // The second point is about 0.36 from the first, closer than the spacing of 0.8, so it is
        // skipped and the results of AddPoint() are not checked. Clearing the flag at index 3
        // leaves two spaced dabs with an answer and the last two points without one.
        const Vector points[] = {{2, 2, 0}, {2.3f, 2.2f, 0}, {4, 3, 0}, {6, 5, 0}, {6.5f, 6.5f, 0}};
        for (size_t i = 0; i < std::size(points); ++i) {
            if (dropped && i == 3)
                m_tool.m_bSpacedDab = false;
            PickInfo pick = Pick(m_object, FaceAt(*m_object, points[i]), points[i]);
            op->AddPoint(&pick, m_tool.GetSize(), 1.0f, Vector(0, 0, 0));
        }
        EXPECT_EQ(op->GetCompanion() == nullptr, dropped);
        m_segment = StrokeSegment();
        const std::vector<Vertex> after = Vertices(*m_object);
        ASSERT_FALSE(SamePositions(before, after)) << dropped;
        EXPECT_TRUE(op->Execute());

        OperationBuffer undo(m_dir.File("undo")), redo(m_dir.File("redo"));
        auto undone = Replay(std::move(op), undo);
        ASSERT_NE(undone, nullptr);
        EXPECT_TRUE(SamePositions(Vertices(*m_object), before)) << dropped;
        auto redone = Replay(std::move(undone), redo);
        ASSERT_NE(redone, nullptr);
        EXPECT_TRUE(SamePositions(Vertices(*m_object), after)) << dropped;
    }
}

// Positions and packed normals of every vertex and face, as bytes.
std::string Bits(const Mesh &mesh)
{
    // The bytes go into one string, so a single comparison covers the positions, the vertex
    // normals and the face normals. WithFaces() hands over the face array whatever its type, hence
    // the generic lambda.
    std::string bits;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v) {
        const Vertex &vertex = mesh.m_pVertices[v];
        bits.append(reinterpret_cast<const char *>(&vertex.m_vPosition), sizeof vertex.m_vPosition);
        bits.append(reinterpret_cast<const char *>(vertex.m_aNormal), sizeof vertex.m_aNormal);
    }
    mesh.WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < mesh.m_iFaceCount; ++f)
            bits.append(reinterpret_cast<const char *>(faces[f].m_aNormal), sizeof faces[f].m_aNormal);
    });
    return bits;
}

// The stroke stamp of every vertex: what a carry-down reads to know what was sculpted.
std::vector<int32_t> Stamps(Mesh &mesh)
{
    std::vector<int32_t> stamps;
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        stamps.push_back(mesh.VertexStrokeID(v));
    return stamps;
}

TEST_F(VertexUndo, UndoAndRedoGiveBackPositionsAndNormalsBitForBit)
{
    // On a curved surface normals recomputed around the stroke sum their faces in another
    // order than the stroke and the whole-mesh computation did, and a layer's offsets
    // taken off again round: neither may show after any number of undos and redos.
    for (bool onLayer : {false, true}) {
        Reset();
        for (unsigned v = 0; v < m_object->m_iVertexCount; ++v) {
            Vector &p = m_object->m_pVertices[v].m_vPosition;
            p.z = 0.7f * std::sin(1.3f * p.x) * std::cos(0.9f * p.y);
        }
        // The heights were written directly, so the normals are computed again before the
        // snapshot; the stroke would otherwise start from those of the flat grid.
        m_object->CalculateNormals(false);
        if (onLayer) {
            Layer3D *layer = m_object->CreateLayer(nullptr, nullptr);
            ASSERT_NE(layer, nullptr);
            ASSERT_TRUE(layer->LockToLevel(m_object));
            m_object->SetActiveLayer(layer);
            // A strength such as 0.37 has no exact binary form, so scaling an offset by it and
            // taking it off again rounds.
            layer->SetTransparency(0.37f, true, false);
        }
        const std::string before = Bits(*m_object);
        const std::vector<int32_t> stampsBefore = Stamps(*m_object);
        std::unique_ptr<General::Recordable> record =
            Stroke(m_object, {{1.3f, 2.1f, 0}, {2.7f, 3.1f, 0}, {3.5f, 3.9f, 0}, {5.2f, 5.6f, 0}});
        m_segment = StrokeSegment();
        const std::string after = Bits(*m_object);
        const std::vector<int32_t> stampsAfter = Stamps(*m_object);
        // Both guards make sure that the stroke changed something; an undo could otherwise pass by
        // doing nothing.
        ASSERT_NE(before, after) << onLayer;
        ASSERT_NE(stampsBefore, stampsAfter) << onLayer;
        EXPECT_TRUE(static_cast<Operation *>(record.get())->Execute());

        // The stamps come back too, those of the vertices around the stroke's among them: an
        // undone stroke left stamped would be carried down by the next export as sculpt.
        OperationBuffer undo(m_dir.File("undo")), redo(m_dir.File("redo"));
        // One exact round trip could still hide a small drift. Each cycle starts from the record
        // the last one produced, so an error would be carried along and show in a later cycle.
        for (int cycle = 0; cycle < 3; ++cycle) {
            record = Replay(std::move(record), undo);
            ASSERT_NE(record, nullptr);
            // The strings hold raw bytes, so they are compared inside EXPECT_TRUE; EXPECT_EQ would
            // print both of them on a failure.
            EXPECT_TRUE(Bits(*m_object) == before) << "undo " << cycle << (onLayer ? " on a layer" : "");
            EXPECT_EQ(Stamps(*m_object), stampsBefore) << "undo " << cycle << (onLayer ? " on a layer" : "");
            record = Replay(std::move(record), redo);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(Bits(*m_object) == after) << "redo " << cycle << (onLayer ? " on a layer" : "");
            EXPECT_EQ(Stamps(*m_object), stampsAfter) << "redo " << cycle << (onLayer ? " on a layer" : "");
        }
    }
}

// A record written by hand: one target, no segments, one change of vertex 0, `positions`
// positions and, unless they are -1, the normal of vertex `normalVertex` and the stroke stamp
// of vertex `stampVertex`.
class HandRecord : public General::Recordable {
public:
    // A value of -1 for `normalVertex` or `stampVertex` leaves that section out. The cases for
    // negative vertices therefore use -2 and -7, which are written to the record.
    HandRecord(int id, int layer, int vertex, int positions, int normalVertex, int stampVertex)
        : m_id(id), m_layer(layer), m_vertex(vertex), m_positions(positions), m_normalVertex(normalVertex),
          m_stampVertex(stampVertex)
    {
    }
    void Serialize(Stream &stream) override
    {
        // The order of the fields is the stored format and has to match what VertexOperation
        // reads: object id and layer, the changes, the layer positions, the normals, the stamps
        // and the propagation flag. Each list follows its own count, so a count of 0 is followed
        // at once by the next section.
        int count = 1, segments = 0, changes = 1;
        float x = 1, y = 2, z = 3;
        stream.Serialize(count).Serialize(m_id).Serialize(m_layer).Serialize(segments).Serialize(changes);
        stream.Serialize(m_vertex).Serialize(x).Serialize(y).Serialize(z);
        stream.Serialize(m_positions);
        for (int i = 0; i < m_positions; ++i)
            stream.Serialize(x).Serialize(y).Serialize(z);
        int vertexNormals = m_normalVertex == -1 ? 0 : 1, faceNormals = 0;
        int16_t normal[4] = {0, 0, 32767, 0};
        stream.Serialize(vertexNormals);
        if (vertexNormals) {
            stream.Serialize(m_normalVertex);
            for (int16_t &component : normal)
                stream.Serialize(component);
        }
        stream.Serialize(faceNormals);
        int stamps = m_stampVertex == -1 ? 0 : 1, stamp = 3, propagation = 1;
        stream.Serialize(stamps);
        if (stamps)
            stream.Serialize(m_stampVertex).Serialize(stamp);
        stream.Serialize(propagation);
    }
    // Makes the factory read these bytes into a VertexOperation.
    int GetType() const override { return kVertex; }

private:
    int m_id, m_layer, m_vertex, m_positions, m_normalVertex, m_stampVertex;
};

TEST_F(VertexUndo, RecordsNamingWhatTheSceneLacksAreRefused)
{
    // Cases are refused unless they say otherwise. The three sound ones matter most: they prove
    // that the hand-written layout is readable, so the refusals come from the one wrong value and
    // not from a broken format.
    struct Case {
        const char *what;
        int id, layer, vertex, positions = 0, normalVertex = -1, stampVertex = -1;
        bool accepted = false;
    } cases[] = {
        {"a sound record", 0, -1, 0, 0, -1, -1, true},
        {"a sound record with a normal", 0, -1, 0, 0, 3, -1, true},
        {"a sound record with a stamp", 0, -1, 0, 0, -1, 5, true},
        {"an unknown object", (5 << 16), -1, 0},
        {"an unknown level", 7, -1, 0},
        {"nothing", -1, -1, 0},
        {"an unknown layer", 0, 3, 0},
        {"a vertex past the mesh", 0, -1, int(kN + 1) * int(kN + 1)},
        {"a negative vertex", 0, -1, -4},
        {"layer positions without a layer", 0, -1, 0, 1},
        {"a normal of a vertex past the mesh", 0, -1, 0, 0, int(kN + 1) * int(kN + 1)},
        {"a normal of a negative vertex", 0, -1, 0, 0, -2},
        {"a stamp of a vertex past the mesh", 0, -1, 0, 0, -1, int(kN + 1) * int(kN + 1)},
        {"a stamp of a negative vertex", 0, -1, 0, 0, -1, -7},
    };
    // Ids hold the object above bit 16 and the level below, so 5 << 16 names a missing object and
    // 7 a missing level. (kN + 1) × (kN + 1) is the vertex count, which makes it the first index
    // past the end.
    for (const Case &c : cases) {
        const std::vector<Vertex> before = Vertices(*m_object);
        OperationBuffer history(m_dir.File("history"));
        HandRecord record(c.id, c.layer, c.vertex, c.positions, c.normalVertex, c.stampVertex);
        ASSERT_TRUE(history.Append(record, 0));
        char kind = -1;
        auto back = history.ReadPrevious(kind);
        // The refusal comes while reading: no operation is returned, so there is nothing to
        // execute and the mesh must be untouched.
        EXPECT_EQ(back != nullptr, c.accepted) << c.what;
        if (!c.accepted)
            EXPECT_TRUE(SamePositions(Vertices(*m_object), before)) << c.what;
    }
}

}  // namespace
