/*
 * Checks how a mesh is saved to and loaded from its binary record. Two fixture meshes, one of
 * quads and one of triangles, are filled with distinctive values, and Write and Read pass them
 * through Mesh::Serialize by way of files in a temporary directory. OldRecord builds by hand the
 * bytes of older versions, so the loader's conversions can be compared with the source mesh.
 * Layout computes byte offsets into a current record, which lets the last tests damage single
 * fields. The field order in OldRecord and the offsets in Layout must both follow the record
 * format, so a format change touches them together.
 */
#include "foundation/Stream.h"
#include "mesh/core/Octree.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace fixtures;

namespace {

// Serialize runs in both directions; the stream's second argument selects writing here and reading
// in Read. The inner scope destroys the stream before the file is read back, so the bytes are
// complete.
QByteArray Write(Mesh &mesh, const TempDir &dir)
{
    const QString path = dir.File("mesh.bin");
    {
        Stream stream(path, true);
        EXPECT_TRUE(mesh.Serialize(stream));
    }
    return TempDir::Read(path);
}

// Loads the bytes into the mesh and returns Serialize's result. It also checks that the result
// agrees with the stream's error flag, so a refusal has to show in both. The file name differs
// from the one in Write, so the two don't overwrite each other.
bool Read(Mesh &mesh, const QByteArray &bytes, const TempDir &dir)
{
    const QString path = dir.File("load.bin");
    TempDir::Write(path, bytes);
    Stream stream(path, false);
    const bool ok = mesh.Serialize(stream);
    EXPECT_EQ(ok, !stream.HasError());
    return ok;
}

// A closed quad mesh with everything a record can hold.
std::unique_ptr<Mesh> MakeFullQuadMesh()
{
    auto mesh = MakeGridCube(2);
    mesh->m_iTCCount = mesh->m_iVertexCount;
    mesh->m_pTCs.SetItemCount(mesh->m_iTCCount, false);
    for (unsigned i = 0; i < mesh->m_iTCCount; ++i)
        mesh->m_pTCs[i] = TC{float(i) / 26.0f, 1.0f - float(i) / 26.0f};
    mesh->CalculateAdjacency();
    // This has to come before m_iFreeze is set below: CalculateNormals(false) resets the faces'
    // m_iFreeze to 0, and the 9 on quad 6 would be lost.
    mesh->CalculateNormals(false);
    BuildMirrorTable(*mesh);
    // A cleared bit 31 on corner 0 marks a face as hidden. The hidden count of 1 and the table of
    // visible faces, which skips 3, are set by hand to match it.
    mesh->m_pQuads[3].m_iIndices[0] &= ~MeshFlags::kBit31;
    mesh->m_iHiddenFaces = 1;
    for (int f : {0, 1, 2, 4})
        mesh->m_aFaceIndexTable.Add(f);
    // Bit 31 of corner 1 is the selection mark, so the selected count is set to 1 with it.
    mesh->m_pQuads[5].m_iIndices[1] |= MeshFlags::kBit31;
    mesh->m_iSelectedFaces = 1;
    mesh->m_pQuads[6].m_iFreeze = 9;
    mesh->m_iFrozenFaces = 1;
    mesh->m_pVertices[4].m_cFreeze = 255;
    // The mask 17 is deliberately not what an old stream would yield: there the mask is derived
    // from m_cFreeze, and 255 gives 255. The two sources of the mask can thus be told apart.
    mesh->m_pVertices[4].m_cMask = 17;
    mesh->m_iFrozenVertices = 1;
    mesh->m_iStamp = 12;
    mesh->m_pQuads[7].m_iStamp = 11;
    mesh->m_pVertices[8].m_iStrokeID = 10;
    mesh->ConvertToGenericMesh();
    mesh->m_aOriginalTCs.Add(TC{0.25f, 0.75f});
    mesh->BuildOctree();
    return mesh;
}

// A triangle mesh holding a fan polygon.
std::unique_ptr<Mesh> MakeFullTriangleMesh()
{
    auto mesh = MakeTriangles({{0, 0, 0}, {1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 1, 0}, {2, 0, 0}},
                              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {1, 5, 2}});
    // Bit 31 of corner 2 joins a triangle to the one before it. Triangles 0, 1 and 2 form one fan
    // and triangle 3 stands alone, which gives the polygon count of 2.
    mesh->m_pTriangles[1].m_iIndices[2] |= MeshFlags::kBit31;
    mesh->m_pTriangles[2].m_iIndices[2] |= MeshFlags::kBit31;
    // A recognisable value that nothing else here sets; the byte comparison of the triangles shows
    // whether it survives a round trip.
    mesh->m_pTriangles[3].m_iReserved = 0xABCD1234;
    mesh->m_iPolygonCount = 2;
    mesh->CalculateAdjacency();
    mesh->CalculateNormals(false);
    mesh->BuildOctree();
    return mesh;
}

// Compares the first count items as raw memory. Both stores must hold at least that many, but may
// hold more. A count of 0 returns true before begin() is used, so empty stores pass.
template <class T>
bool SameBytes(const General::Store<T> &a, const General::Store<T> &b, unsigned count)
{
    return count == 0 || (a.GetItemCount() >= count && b.GetItemCount() >= count &&
           std::memcmp(a.begin(), b.begin(), size_t(count) * sizeof(T)) == 0);
}

}  // namespace

// Saves a mesh, loads it into an empty one and saves that again; the two byte arrays must match.
// The field checks after it catch values that are lost on writing, which equal bytes alone would
// not show.
TEST(MeshRecord, CurrentVersionRoundTripIsByteIdentical)
{
    TempDir dir;
    for (auto make : {MakeFullQuadMesh, MakeFullTriangleMesh}) {
        auto source = make();
        const QByteArray first = Write(*source, dir);
        Mesh loaded;
        ASSERT_TRUE(Read(loaded, first, dir));
        EXPECT_EQ(Write(loaded, dir), first);

        EXPECT_EQ(loaded.m_eType, source->m_eType);
        EXPECT_EQ(loaded.m_iFaceCount, source->m_iFaceCount);
        EXPECT_EQ(loaded.m_iPolygonCount, source->m_iPolygonCount);
        EXPECT_EQ(loaded.m_iOpenEdges, source->m_iOpenEdges);
        EXPECT_EQ(loaded.m_iStamp, source->m_iStamp);
        EXPECT_EQ(loaded.m_bAdjacencyValid, source->m_bAdjacencyValid);
        EXPECT_TRUE(SameBytes(loaded.m_pVertices, source->m_pVertices, source->m_iVertexCount));
        EXPECT_TRUE(SameBytes(loaded.m_pQuads, source->m_pQuads, source->m_pQuads.GetItemCount()));
        EXPECT_TRUE(SameBytes(loaded.m_pTriangles, source->m_pTriangles, source->m_pTriangles.GetItemCount()));
        EXPECT_TRUE(SameBytes(loaded.m_aSymmetry, source->m_aSymmetry, source->m_aSymmetry.GetItemCount()));
        EXPECT_EQ(loaded.m_aGenericFaces.GetItemCount(), source->m_aGenericFaces.GetItemCount());
        EXPECT_EQ(loaded.m_cAABB, source->m_cAABB);
        EXPECT_EQ(loaded.m_pOctree->GetCubeCount(), source->m_pOctree->GetCubeCount());
        // The loaded octree works on the loaded faces.
        for (unsigned f = 0; f < loaded.m_iFaceCount; ++f)
            EXPECT_EQ(loaded.FaceCube(f), source->FaceCube(f));
    }
}

TEST(MeshRecord, NoTextureCoordinatesNoBytes)
{
    TempDir dir;
    auto mesh = MakeFullTriangleMesh();
    const QByteArray without = Write(*mesh, dir);
    // The record is governed by m_iTCCount, not by the size of the store, so six items with a
    // count of 0 must leave the bytes unchanged.
    mesh->m_pTCs.SetItemCount(6, false);  // items in the store, but the count says none
    EXPECT_EQ(Write(*mesh, dir), without);
    Mesh loaded;
    // Starts with three leftover items to show that loading a record without coordinates empties
    // the store.
    loaded.m_pTCs.SetItemCount(3, false);
    ASSERT_TRUE(Read(loaded, without, dir));
    EXPECT_EQ(loaded.m_pTCs.GetItemCount(), 0u);
}

namespace {

// Writes a mesh record the way a stream of an older version held it.
class OldRecord {
public:
    OldRecord(Mesh &mesh, int version) : m_mesh(mesh), m_iVersion(version) {}

    // Appends the fields in stream order, with the version deciding which are present and how wide
    // they are. The mesh needs an octree, since m_pOctree is dereferenced. Call it once per
    // object: m_bytes is not cleared at the start.
    QByteArray Build()
    {
        Mesh &m = m_mesh;
        const int v = m_iVersion;
        Int(v);
        Int(m.m_eType);
        Int(int(m.m_iVertexCount));
        Int(int(m.m_iFaceCount));
        Int(int(m.m_iTCCount));
        Byte(m.m_bAdjacencyValid);
        Byte(m.m_bNormalsValid);
        Int(int(m.m_iStamp));
        if (v > 75) {
            Int(int(m.m_aSymmetry.GetItemCount()));
            Raw(m.m_aSymmetry.begin(), m.m_aSymmetry.GetItemCount() * 4);
        }
        if (v > 46)
            Int(int(m.m_iPolygonCount));
        if (v >= 30)
            Int(int(m.m_iOpenEdges));
        if (v > 7 && v < 30)
            Byte(0);  // the object is hidden
        if (v > 7) {
            Int(int(m.m_iHiddenFaces));
            Int(int(m.m_aFaceIndexTable.GetItemCount()));
            Raw(m.m_aFaceIndexTable.begin(), m.m_aFaceIndexTable.GetItemCount() * 4);
        }
        // Versions above 42 announce the format with the tag 16 and store vertices and faces as
        // they lie in memory. Earlier ones have no tag and use narrower normals.
        const bool current = v > 42;
        if (current)
            Int(16);
        for (unsigned i = 0; i < m.m_iVertexCount; ++i) {
            const Vertex &x = m.m_pVertices[i];
            if (current) {
                Raw(&x, 24);
            } else {
                // An old vertex takes 20 bytes instead of 24: 16 copied as they are, three normal
                // bytes and the freeze byte. The mask is not stored, so the loader has to derive
                // it.
                Raw(&x, 16);
                Narrow(x.m_aNormal, x.m_cFreeze);
            }
        }
        // WithFaces passes the store of quads or of triangles, so the lambda is compiled for both
        // and takes the corner count from the face type.
        m.WithFaces([&](auto &faces) {
            for (unsigned f = 0; f < m.m_iFaceCount; ++f) {
                const auto &face = faces[f];
                constexpr unsigned n = std::remove_reference_t<decltype(face)>::kCorners;
                if (current) {
                    Raw(&face, sizeof(face));
                } else {
                    Raw(&face, 8);
                    Narrow(face.m_aNormal, uint8_t(face.m_iFreeze));
                    // Copies three arrays of n four-byte entries in one go, the indices,
                    // neighbours and texture indices, and so relies on their lying back to back:
                    // 48 bytes for a quad, 36 for a triangle.
                    Raw(face.m_iIndices, 12 * n);
                }
            }
        });
        Raw(m.m_pTCs.begin(), m.m_iTCCount * 8);
        if (v < 218)
            Byte(0);
        Raw(&m.m_cAABB, 24);
        Octree::Octree &o = *m.m_pOctree;
        Int(o.m_iMaxDepth);
        Int(o.m_iRoot);
        Int(o.GetCubeCount());
        for (int c = 0; c < o.GetCubeCount(); ++c) {
            // A cube is written field by field, with zero fillers between the members. It comes to
            // 84 bytes from version 218 on and 85 before, because of the extra byte ahead of the
            // box. Layout's users rely on the 84.
            const Octree::OctreeCube &cube = *o.GetCube(c);
            Raw(cube.m_aChild, 32);
            Int(cube.m_iParent);
            Raw(&cube.m_iDepth, 2);
            Byte(0);
            Byte(0);
            Int(cube.m_iIndex);
            Int(0);
            Int(int(cube.m_aFirst[0]));
            Int(0);
            Int(int(cube.m_aFirst[1]));
            if (v < 218)
                Byte(0);
            Raw(&cube.m_cBox, 24);
        }
        Raw(&o.m_iDeepest, 2);
        if (v < 30)
            Byte(1);  // obsolete
        Int(int(m.m_iSelectedFaces));
        // Versions 20 to 29 carried the lock, name and material of the object inside the mesh
        // record. The loader hands them on through ApplyLegacyObjectState.
        if (v >= 20 && v < 30) {
            Byte(1);  // locked
            const QByteArray name = "old object";
            Int(name.size());
            m_bytes += name;
            Int(3);  // material identifier
        }
        if (v >= 31)
            Int(int(m.m_iFrozenFaces));
        if (v >= 83)
            Int(int(m.m_iFrozenVertices));
        if (v >= 210) {
            Int(int(m.m_aGenericFaces.GetItemCount()));
            // Each generic face is three arrays in a row, each one preceded by its own item count.
            for (GenericFace &g : m.m_aGenericFaces)
                for (auto *store : {&g.m_aVertices, &g.m_aNeighbours, &g.m_aTCIndices}) {
                    Int(int(store->GetItemCount()));
                    Raw(store->begin(), store->GetItemCount() * 4);
                }
        }
        if (v >= 217) {
            Int(int(m.m_aOriginalTCs.GetItemCount()));
            Raw(m.m_aOriginalTCs.begin(), m.m_aOriginalTCs.GetItemCount() * 8);
        }
        return m_bytes;
    }

    // Gives the value a normal component has after being stored as its high byte and read back.
    // For example, 4660 >> 8 is 18, which returns as 4608; -300 >> 8 is -2, which returns as -512.
    static int16_t Widened(int16_t component) { return int16_t(int8_t(component >> 8) * 256); }

private:
    void Int(int value) { Raw(&value, 4); }
    void Byte(unsigned char value) { Raw(&value, 1); }
    void Raw(const void *data, size_t size) { m_bytes.append(static_cast<const char *>(data), qsizetype(size)); }
    // Keeps the high byte of each of the three components and puts the extra byte, the freeze
    // value, in the fourth place. Widened must mirror this.
    void Narrow(const int16_t *normal, uint8_t extra)
    {
        for (int i = 0; i < 3; ++i)
            Byte(uint8_t(int8_t(normal[i] >> 8)));
        Byte(extra);
    }

    Mesh &m_mesh;
    int m_iVersion;
    QByteArray m_bytes;
};

// Records the object state that the loader passes on from old streams, so a test can see whether
// the call came and what it held.
class LegacyMesh : public Mesh {
public:
    void ApplyLegacyObjectState(const LegacyObjectState &state) override
    {
        applied = true;
        this->state = state;
    }
    bool applied = false;
    LegacyObjectState state;
};

// Faces read from an old stream: as stored, with the old streams' fixes applied.
template <class Face>
void ExpectOldFaces(const General::Store<Face> &loaded, const General::Store<Face> &source, unsigned count, int v)
{
    constexpr unsigned n = Face::kCorners;
    for (unsigned f = 0; f < count; ++f) {
        const Face &a = loaded[f], &b = source[f];
        uint32_t expected[n];
        for (unsigned c = 0; c < n; ++c)
            expected[c] = b.m_iIndices[c];
        // Up to version 30 the selection marks are dropped on loading, in step with the selected
        // count of 0 expected by the caller.
        if (v <= 30)
            expected[1] &= ~MeshFlags::kBit31;
        // Before version 47 the fan marks are dropped as well, so each triangle counts as its own
        // polygon.
        if (v < 47 && n == 3)
            expected[2] &= ~MeshFlags::kBit31;
        for (unsigned c = 0; c < n; ++c) {
            EXPECT_EQ(a.m_iIndices[c], expected[c]) << f;
            EXPECT_EQ(a.m_iAdjacent[c], b.m_iAdjacent[c]) << f;
            EXPECT_EQ(a.m_iTCI[c], b.m_iTCI[c]) << f;
        }
        EXPECT_EQ(a.m_iStamp, v <= 35 ? 0u : b.m_iStamp);
        // Old streams hold only the low byte of the freeze value, and it is widened as a signed
        // number: 9 stays 9, while 200 would become -56 and so 65480.
        EXPECT_EQ(a.m_iFreeze, v > 42 ? b.m_iFreeze : uint16_t(int16_t(int8_t(uint8_t(b.m_iFreeze)))));
    }
}

}  // namespace

TEST(MeshRecord, OlderVersionsLoad)
{
    TempDir dir;
    // Mostly pairs on either side of a format change, such as 42 and 43 for the narrow normals or
    // 209 and 210 for the generic faces. Add both neighbours when a new cutoff appears. 11 is the
    // oldest version that loads.
    const int versions[] = {11, 25, 30, 31, 35, 36, 42, 43, 46, 47, 75, 76, 83, 101, 102, 209, 210, 216, 217, 218, 226, 227, 228};
    for (bool triangles : {false, true}) {
        for (int v : versions) {
            SCOPED_TRACE(testing::Message() << (triangles ? "triangles, version " : "quads, version ") << v);
            auto source = triangles ? MakeFullTriangleMesh() : MakeFullQuadMesh();
            LegacyMesh loaded;
            ASSERT_TRUE(Read(loaded, OldRecord(*source, v).Build(), dir));
            EXPECT_EQ(loaded.m_iFaceCount, source->m_iFaceCount);
            // Without a stored polygon count the loader uses the face count: the triangle mesh
            // then reports 4 polygons instead of 2.
            EXPECT_EQ(loaded.m_iPolygonCount, v > 46 ? source->m_iPolygonCount : source->m_iFaceCount);
            EXPECT_EQ(loaded.m_iOpenEdges, v >= 30 ? source->m_iOpenEdges : 0u);
            EXPECT_EQ(loaded.m_iSelectedFaces, v <= 30 ? 0u : source->m_iSelectedFaces);
            EXPECT_EQ(loaded.m_iFrozenFaces, v <= 30 ? 0u : source->m_iFrozenFaces);
            EXPECT_EQ(loaded.m_iFrozenVertices, v >= 83 ? source->m_iFrozenVertices : 0u);
            // Up to version 35 the stamps start afresh: the mesh gets 1, faces and vertices 0. In
            // the quad mesh the stored 12, 11 and 10 are thus ignored.
            EXPECT_EQ(loaded.m_iStamp, v <= 35 ? 1u : source->m_iStamp);
            EXPECT_EQ(loaded.m_aSymmetry.GetItemCount(), v > 75 ? source->m_aSymmetry.GetItemCount() : 0u);
            EXPECT_EQ(loaded.m_aGenericFaces.GetItemCount(), v >= 210 ? source->m_aGenericFaces.GetItemCount() : 0u);
            EXPECT_EQ(loaded.m_aOriginalTCs.GetItemCount(), v >= 217 ? source->m_aOriginalTCs.GetItemCount() : 0u);
            EXPECT_EQ(loaded.applied, v < 30);
            // Versions below 20 still deliver a legacy state, but without lock, name and material,
            // and bHasLocked tells the two apart.
            EXPECT_EQ(loaded.state.bHasLocked, v >= 20 && v < 30);
            if (v >= 20 && v < 30) {
                EXPECT_EQ(loaded.state.sName, QStringLiteral("old object"));
                EXPECT_EQ(loaded.state.iMaterial, 3);
                EXPECT_TRUE(loaded.state.bLocked);
                EXPECT_FALSE(loaded.state.bVisible);
            }
            for (unsigned i = 0; i < source->m_iVertexCount; ++i) {
                const Vertex &a = loaded.m_pVertices[i], &b = source->m_pVertices[i];
                EXPECT_EQ(a.m_vPosition, b.m_vPosition);
                EXPECT_EQ(a.m_iStrokeID, v <= 35 ? 0 : b.m_iStrokeID);
                EXPECT_EQ(a.m_aNormal[1], v > 42 ? b.m_aNormal[1] : OldRecord::Widened(b.m_aNormal[1]));
                EXPECT_EQ(a.m_cFreeze, b.m_cFreeze);
                // For narrow records the mask follows the top bit of the freeze byte: vertex 4
                // with 255 gets the mask 255, and a vertex with 0 gets 0.
                EXPECT_EQ(a.m_cMask, v > 42 ? b.m_cMask : (b.m_cFreeze & 0x80 ? 255 : 0));
            }
            if (triangles)
                ExpectOldFaces(loaded.m_pTriangles, source->m_pTriangles, source->m_iFaceCount, v);
            else
                ExpectOldFaces(loaded.m_pQuads, source->m_pQuads, source->m_iFaceCount, v);
            // Streams before 227 rebuild the octree; later ones keep the stored one.
            QString why;
            EXPECT_TRUE(loaded.m_pOctree->CheckLinks(loaded.m_iFaceCount, [&](unsigned f) { return loaded.NextInCube(f, 0); }, why))
                << why.toStdString();
            for (unsigned f = 0; f < loaded.m_iFaceCount; ++f)
                EXPECT_GE(loaded.FaceCube(f), 0);
        }
    }
}

// OldRecord produces the same fields for versions 10 and 11, so the version number alone causes
// the refusal.
TEST(MeshRecord, StreamsBeforeVersion11AreRefused)
{
    TempDir dir;
    auto source = MakeFullQuadMesh();
    Mesh loaded;
    EXPECT_FALSE(Read(loaded, OldRecord(*source, 10).Build(), dir));
    EXPECT_TRUE(Recorder().LogContains("Mesh record refused"));
}

namespace {

// Offsets into the record of MakeFullQuadMesh written at the current version.
struct Layout {
    // Walks the record in writing order and notes where each part begins. The sizes hold for quads
    // only, as a face counts 64 bytes. The mesh must be the one that was written, since its item
    // counts shift everything after them.
    explicit Layout(Mesh &m)
    {
        // The version takes 4 bytes; the next 22 are the type, three counts, two flag bytes and
        // the stamp. The symmetry count therefore sits at 26.
        symmetry = 4 + 22;
        const int afterSymmetry = symmetry + 4 + 4 * int(m.m_aSymmetry.GetItemCount());
        // Skips the polygon count and the open edge count, 4 bytes each.
        hidden = afterSymmetry + 8;
        faceIndexTable = afterSymmetry + 12;
        // Past the table's count and entries come 4 more bytes for the format tag, which is why
        // the tag is found at vertices - 4.
        vertices = faceIndexTable + 4 + 4 * int(m.m_aFaceIndexTable.GetItemCount()) + 4;
        faces = vertices + 24 * int(m.m_iVertexCount);
        octree = faces + 64 * int(m.m_iFaceCount) + 8 * int(m.m_iTCCount) + 24;
        cubes = octree + 12;
    }
    // Within a quad, the octree link is at 0, the corner indices start at 16, the neighbours at 32
    // and the texture indices at 48. Face(3, 16 + 8) is thus corner 2 of quad 3, 216 bytes past
    // the first face.
    int Face(unsigned f, int field) const { return faces + 64 * int(f) + field; }
    int symmetry, hidden, faceIndexTable, vertices, faces, octree, cubes;
};

// Copies with memcpy because the offsets, such as 26, need not be multiples of 4. The offset is
// not checked, so it must leave 4 bytes before the end.
void Put(QByteArray &bytes, int offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
uint32_t Get(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

}  // namespace

// The loader counts the hidden faces by their marks and ignores the stored number: quad 3 is the
// one hidden face, so the result is 1 each time. Wrong but possible counts are corrected silently,
// and only one above the face count is logged.
TEST(MeshRecord, TheHiddenFaceCountIsTheFacesNotTheFiles)
{
    TempDir dir;
    auto source = MakeFullQuadMesh();
    QByteArray bytes = Write(*source, dir);
    const Layout at(*source);
    ASSERT_EQ(Get(bytes, at.hidden), 1u);
    // A count above the faces, as earlier builds wrote after a remove, is mended and said so.
    for (uint32_t stored : {0u, 4u, source->m_iFaceCount + 1}) {
        Put(bytes, at.hidden, stored);
        Mesh loaded;
        Recorder().Clear();
        ASSERT_TRUE(Read(loaded, bytes, dir)) << stored;
        EXPECT_EQ(loaded.m_iHiddenFaces, 1u) << stored;
        EXPECT_EQ(Recorder().LogContains(QStringLiteral(" Mesh record mended: ")), stored > source->m_iFaceCount)
            << stored;
    }
}

TEST(MeshRecord, CorruptRecordsAreRefusedAndChangeNothing)
{
    TempDir dir;
    auto source = MakeFullQuadMesh();
    const QByteArray good = Write(*source, dir);
    const Layout at(*source);
    const unsigned faces = source->m_iFaceCount;
    ASSERT_EQ(Get(good, at.vertices - 4), 16u);  // the record format tag

    // The chain through the first cube that holds a face.
    unsigned chained = 0;
    // A link with the top bit set ends a chain. Skipping those finds a face with a successor,
    // which can then be pointed at itself to make a loop.
    while (Get(good, at.Face(chained, 0)) >= 0x80000000u)
        ++chained;

    // Each case damages one aspect of a good record. Several values sit exactly one past the valid
    // range, such as faces * 4 for a neighbour, whose last valid entry is faces * 4 - 1. Others
    // aim at size arithmetic: 0x20000000 coordinates of 8 bytes and 0x40000000 symmetry entries of
    // 4 both make 2^32 bytes, which is 0 in 32 bits and would pass a check done in that width.
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"face type", [&](QByteArray &b) { Put(b, 4, 7); }},
        {"vertex count past the file", [&](QByteArray &b) { Put(b, 8, 0x10000000); }},
        {"face count past the file", [&](QByteArray &b) { Put(b, 12, 0x7FFFFFFF); }},
        {"texture count past the file", [&](QByteArray &b) { Put(b, 16, 0x20000000); }},
        {"fewer vertices than the corners name", [&](QByteArray &b) { Put(b, 8, Get(b, 8) - 1); }},
        {"symmetry count past the file", [&](QByteArray &b) { Put(b, at.symmetry, 0x40000000); }},
        {"symmetry entry", [&](QByteArray &b) { Put(b, at.symmetry + 4 + 8, faces * 4 + 2); }},
        {"visible-face table entry", [&](QByteArray &b) { Put(b, at.faceIndexTable + 4 + 4, faces); }},
        {"corner index", [&](QByteArray &b) { Put(b, at.Face(3, 16 + 8), 1000 | 0x80000000u); }},
        {"neighbour", [&](QByteArray &b) { Put(b, at.Face(2, 32 + 4), faces * 4); }},
        {"texture index past the texture coordinates", [&](QByteArray &b) { Put(b, at.Face(4, 48 + 8), Get(b, 16)); }},
        {"negative texture index", [&](QByteArray &b) { Put(b, at.Face(0, 48), 0xFFFFFFFEu); }},
        {"octree link past the faces", [&](QByteArray &b) { Put(b, at.Face(1, 0), faces + 3); }},
        {"octree chain that loops", [&](QByteArray &b) { Put(b, at.Face(chained, 0), chained); }},
        {"chain end in another cube", [&](QByteArray &b) {
             // Finds the first face that ends a chain and raises its link by one, so the end names
             // a different cube from the one whose chain it closes.
             unsigned f = 0;
             while (Get(b, at.Face(f, 0)) < 0x80000000u)
                 ++f;
             Put(b, at.Face(f, 0), Get(b, at.Face(f, 0)) + 1);
         }},
        {"octree cube count", [&](QByteArray &b) { Put(b, at.octree + 8, 0x01000000); }},
        {"octree root", [&](QByteArray &b) { Put(b, at.octree + 4, 5000); }},
        {"octree depth limit", [&](QByteArray &b) { Put(b, at.octree, 100000); }},
        {"octree child", [&](QByteArray &b) {
             // The children are the first entries of a cube's 84 bytes, so this overwrites child 0
             // of the root.
             const int root = int(Get(b, at.octree + 4));
             Put(b, at.cubes + 84 * root, 777);
         }},
        {"octree parent", [&](QByteArray &b) { Put(b, at.cubes + 84 * 0 + 32, 3); }},
        {"octree depths near the limit", [&](QByteArray &b) {
             // Consistent between parents and children, but a deeper tree would wrap around.
             for (int c = 0; c < int(Get(b, at.octree + 8)); ++c) {
                 // The depth is a 16-bit value after 32 bytes of children and 4 of parent. It is
                 // copied as two bytes because Put would also overwrite the two that follow.
                 int16_t depth = 0;
                 std::memcpy(&depth, b.constData() + at.cubes + 84 * c + 36, 2);
                 depth = int16_t(depth + 32000);
                 std::memcpy(b.data() + at.cubes + 84 * c + 36, &depth, 2);
             }
         }},
        {"cut inside the vertices", [&](QByteArray &b) { b.truncate(at.vertices + 30); }},
        {"cut inside the octree", [&](QByteArray &b) { b.truncate(at.cubes + 50); }},
        {"cut at the last byte", [&](QByteArray &b) { b.chop(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        c.damage(bad);
        // A new mesh with its own octree for each case, so that one failed load cannot influence
        // the next.
        auto mesh = MakeCube();
        mesh->BuildOctree();
        const QByteArray before = Write(*mesh, dir);
        // The pointer is compared too, because an octree that was replaced by an equal one would
        // still write the same bytes.
        Octree::Octree *octree = mesh->m_pOctree;
        // Without this, the refusal logged by the previous case would satisfy the check below.
        Recorder().Clear();
        EXPECT_FALSE(Read(*mesh, bad, dir));
        EXPECT_TRUE(Recorder().LogContains(" Mesh record refused: ")) << Recorder().log.toStdString();
        EXPECT_EQ(mesh->m_pOctree, octree);
        EXPECT_EQ(Write(*mesh, dir), before);
    }
}
