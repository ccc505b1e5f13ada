// The mesh record of the scene stream, and the conversion to generic polygons.
//
// The vertex, face and texture-coordinate arrays travel as memory images, so a
// record read from a file is checked whole (counts against the file's size, every
// corner, neighbour, symmetry and octree reference against the mesh's counts)
// before it replaces anything: a record that fails leaves the mesh as it was.
#include "mesh/core/Mesh.h"
#include "mesh/core/Octree.h"

#include "foundation/Progress.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

using namespace MeshFlags;

namespace {

// Stores a mesh as one record and loads it back, and separately turns the mesh's triangles or
// quads into many-sided polygons. Storing writes the members straight out in a fixed order;
// loading walks the same order with branches on the stream version, so a change to one side must
// be matched on the other. The loader collects everything in a staged record, widens older
// layouts, applies fixes for old versions, runs the checks and then moves the stores into the
// mesh. The polygon conversion works on the mesh in memory and fills the generic faces that the
// record also carries.
constexpr int kTagCurrent = 16;
// The tag stands in the stream just before the vertex array and picks the record sizes. Streams up
// to version 42 carry no tag and are taken to have this old layout.
constexpr int kTagOld = 8;
// Compare the whole entry with this value before masking off the top bit; once masked it would
// look like an ordinary corner number.
constexpr uint32_t kNoMirror = 0xFFFFFFFF;

// Writes `count` records of the store, padding with zeros when the store holds fewer,
// so that the record stays readable whatever the counters say.
template <class T>
void WriteRecords(Stream &stream, const General::Store<T> &store, unsigned count)
{
    const unsigned held = std::min(count, store.GetItemCount());
    if (!TV_CHECK(held == count))
        Log(" Mesh record: %u of %u items padded\n", count - held, count);
    if (held)
        stream.Write(store.begin(), uint64_t(held) * sizeof(T));
    static const T zero{};
    // With a count of 10 and 7 items held, this writes three zero records, so the array is as long
    // as the count stored ahead of it says.
    for (unsigned i = held; i < count; ++i)
        stream.Write(&zero, sizeof(T));
}

// Old records: the normal as three signed bytes and one more byte, which widens
// (sign-extended to 16 bits) into the freeze value.
void WidenNormal(const unsigned char *bytes, int16_t *normal, unsigned char *extra)
{
    // The cast to int8_t restores the sign before scaling: 0x7F becomes 32512 and 0x80 becomes
    // -32768, so both ends fit 16 bits.
    for (int i = 0; i < 3; ++i)
        normal[i] = int16_t(int8_t(bytes[i]) * 256);
    // A byte of 0xFF becomes -1 and so fills both target bytes with 0xFF; extra must therefore
    // have two writable bytes.
    const int16_t widened = int16_t(int8_t(bytes[3]));
    std::memcpy(extra, &widened, 2);
}

// Reads count records of the old size into the store and widens them in place, last first.
template <class T, class Widen>
bool ReadWidened(Stream &stream, General::Store<T> &store, unsigned count, unsigned oldSize, Widen widen)
{
    // The old records are read packed into the front of the store that will hold the wide ones.
    // The store must already have count items, and oldSize may exceed neither sizeof(T) nor the
    // 64-byte scratch buffer.
    unsigned char *bytes = reinterpret_cast<unsigned char *>(store.begin());
    if (count && stream.Read(bytes, uint64_t(count) * oldSize) != uint64_t(count) * oldSize)
        return false;
    // Going backwards keeps unread records intact. With 20-byte old records and, say, a 24-byte T,
    // record 2 moves from offset 40 to 48 while record 1 still lies untouched at 20 to 39. Going
    // forwards, record 0 would overwrite the start of record 1.
    for (unsigned i = count; i-- > 0;) {
        unsigned char old[64];
        // The copy is needed because a record's old and new places can overlap, as they do fully
        // for record 0.
        std::memcpy(old, bytes + uint64_t(i) * oldSize, oldSize);
        // Starting from a value-initialised record gives defined contents to whatever the old
        // layout does not supply.
        T record{};
        widen(old, record);
        std::memcpy(bytes + uint64_t(i) * sizeof(T), &record, sizeof(T));
    }
    return true;
}

// Old face layout: octree link, stamp, four bytes of normal and freeze, then three arrays of n
// 32-bit values. That makes 12 + 12n bytes, 48 for a triangle and 60 for a quad, which are the
// sizes LoadRecord passes to ReadWidened.
template <class Face>
void WidenFace(const unsigned char *old, Face &face)
{
    constexpr unsigned n = Face::kCorners;
    std::memcpy(&face.m_iOctree, old, 4);
    std::memcpy(&face.m_iStamp, old + 4, 4);
    WidenNormal(old + 8, face.m_aNormal, reinterpret_cast<unsigned char *>(&face.m_iFreeze));
    std::memcpy(face.m_iIndices, old + 12, 4 * n);
    std::memcpy(face.m_iAdjacent, old + 12 + 4 * n, 4 * n);
    // The texture indices start at byte 36 in a triangle and at byte 44 in a quad.
    std::memcpy(face.m_iTCI, old + 12 + 8 * n, 4 * n);
}

// Old vertex layout: 12 bytes of position, 4 of stroke number and 4 of normal and freeze, 20 in
// total.
void WidenVertex(const unsigned char *old, Vertex &vertex)
{
    std::memcpy(&vertex.m_vPosition, old, 12);
    std::memcpy(&vertex.m_iStrokeID, old + 12, 4);
    WidenNormal(old + 16, vertex.m_aNormal, &vertex.m_cFreeze);
}

// A record read but not yet checked.
struct StagedRecord {
    // The type decides which of the two face stores below is filled; the other stays empty.
    int32_t type = Mesh::typeQuadric;
    uint32_t vertexCount = 0, faceCount = 0, tcCount = 0;
    bool adjacencyValid = false, normalsValid = false;
    uint32_t stamp = 1;
    // The has... flags record that the stream's version held the table. Where one stays false, the
    // commit leaves the mesh's own table in place.
    bool hasSymmetry = false;
    General::Store<unsigned int> symmetry{"mesh symmetry"};
    // LoadRecord seeds these counts from the mesh, so a stream too old to hold one of them keeps
    // the mesh's value unless a version rule sets it.
    uint32_t polygonCount = 0, openEdges = 0, hiddenFaces = 0;
    bool hasFaceIndexTable = false;
    General::Store<int> faceIndexTable{"mesh face index table"};
    General::Store<Vertex> vertices{"mesh vertex data"};
    General::Store<Triangle> triangles{"mesh triangle data"};
    General::Store<Quad> quads{"mesh quad data"};
    General::Store<TC> tcs{"meh texture coordinates"};
    AABB box;
    // Owned here until the commit releases it to the mesh, so a refused record frees its tree on
    // the way out.
    std::unique_ptr<Octree::Octree> octree;
    uint32_t selectedFaces = 0, frozenFaces = 0, frozenVertices = 0;
    bool hasGenericFaces = false;
    General::Store<GenericFace> genericFaces{"unknown"};
    bool hasOriginalTCs = false;
    General::Store<TC> originalTCs{"unknown"};
    // State from streams before version 30 that is handed to ApplyLegacyObjectState after the
    // commit.
    Mesh::LegacyObjectState legacy;
};

// Stops at the first bad reference and describes it in why. The store must already hold
// r.faceCount faces, as the loop indexes it by that count.
template <class Face>
bool CheckFaces(const General::Store<Face> &faces, const StagedRecord &r, QString &why)
{
    constexpr unsigned n = Face::kCorners;
    for (unsigned f = 0; f < r.faceCount; ++f) {
        const Face &face = faces[f];
        for (unsigned c = 0; c < n; ++c) {
            // The mask strips the flag bits that share the word with the vertex number; comparing
            // the raw word would refuse any face with bit 31 set.
            if ((face.m_iIndices[c] & kIndexMask) >= r.vertexCount) {
                why = QStringLiteral("face %1 names vertex %2 of %3").arg(f).arg(face.m_iIndices[c] & kIndexMask).arg(r.vertexCount);
                return false;
            }
            // Texture indices are looked up unchecked when drawing and partitioning. Without
            // texture coordinates they mean nothing; "not assigned yet" is a legal state.
            if (r.tcCount && uint32_t(face.m_iTCI[c]) >= r.tcCount && uint32_t(face.m_iTCI[c]) != MeshFlags::kNoTC) {
                // The comparison is made unsigned, so a negative index other than kNoTC is refused
                // as well.
                why = QStringLiteral("face %1 names texture coordinate %2 of %3").arg(f).arg(face.m_iTCI[c]).arg(r.tcCount);
                return false;
            }
            // Negative entries are open edges (or, on partial levels, neighbours off the level).
            if (face.m_iAdjacent[c] >= 0 && unsigned(face.m_iAdjacent[c]) / n >= r.faceCount) {
                // A link is face * n + slot, so the division recovers the face: in a quad mesh,
                // entry 22 is slot 2 of face 5.
                why = QStringLiteral("face %1 names neighbour %2 of %3").arg(f).arg(face.m_iAdjacent[c] / int(n)).arg(r.faceCount);
                return false;
            }
        }
    }
    return true;
}

// Checks the staged data without changing it. It expects the stores to be sized and the octree to
// exist, so it has to run after the whole record has been read.
bool CheckRecord(const StagedRecord &r, int version, QString &why)
{
    const unsigned n = r.type == Mesh::typeTriangular ? 3 : 4;
    // The polygon and open-edge counts are those of the whole level as it was read, which a
    // level whose faces were partly or wholly removed no longer holds: they bound nothing
    // here (the level's totals clamp the open edges where they are used).
    // Counters above the faces held are mended after the commit, from the faces' own flags.
    if (!(r.type == Mesh::typeTriangular ? CheckFaces(r.triangles, r, why) : CheckFaces(r.quads, r, why)))
        return false;
    // Entries are examined when the table has one for each face. An entry is mirror face * n +
    // corner with a separate top bit: for triangles, 0x80000007 masks to 7, which is corner 1 of
    // face 2.
    if (r.symmetry.GetItemCount() == r.faceCount) {
        for (unsigned f = 0; f < r.faceCount; ++f) {
            const uint32_t entry = r.symmetry[f];
            if (entry != kNoMirror && (entry & 0x7FFFFFFF) / n >= r.faceCount) {
                why = QStringLiteral("the symmetry entry of face %1 is out of range").arg(f);
                return false;
            }
        }
    }
    if (r.faceIndexTable.GetItemCount() > r.faceCount) {
        why = QStringLiteral("its visible-face table is longer than its faces");
        return false;
    }
    // The length test above does not bound the entries themselves, so each one is compared with
    // the face count too.
    for (int face : r.faceIndexTable) {
        if (face < 0 || unsigned(face) >= r.faceCount) {
            why = QStringLiteral("its visible-face table names face %1").arg(face);
            return false;
        }
    }
    // Held in 64 bits so that polygons * 16 below cannot wrap for a large count.
    const uint64_t polygons = r.genericFaces.GetItemCount();
    for (unsigned g = 0; g < r.genericFaces.GetItemCount(); ++g) {
        const GenericFace &face = r.genericFaces[g];
        const unsigned m = face.m_aVertices.GetItemCount();
        // The three arrays run in parallel, one entry per corner. Equal lengths are established
        // first because the loop below indexes all of them by the vertex count.
        if (face.m_aNeighbours.GetItemCount() != m || face.m_aTCIndices.GetItemCount() != m) {
            why = QStringLiteral("generic face %1 is inconsistent").arg(g);
            return false;
        }
        for (unsigned j = 0; j < m; ++j) {
            // Neighbours are coded as polygon * 16 + edge, as ConvertToGenericMesh writes them.
            // With 10 polygons the largest accepted value is 159, and 0xFFFFFFFF stands for no
            // neighbour.
            const uint32_t neighbour = face.m_aNeighbours[j];
            const uint32_t tc = face.m_aTCIndices[j];
            if (face.m_aVertices[j] >= r.vertexCount || (neighbour != 0xFFFFFFFF && neighbour >= polygons * 16) ||
                (r.tcCount && tc >= r.tcCount && tc != MeshFlags::kNoTC)) {
                why = QStringLiteral("generic face %1 is out of range").arg(g);
                return false;
            }
        }
    }
    // Older streams rebuild the octree, so only a tree that is kept must match the faces.
    if (version >= 227) {
        // The tree's chains run through m_iOctree in the face records, so CheckLinks gets a
        // function that reads that link from whichever store is in use.
        const bool ok = r.type == Mesh::typeTriangular
                            ? r.octree->CheckLinks(r.faceCount, [&](unsigned f) { return r.triangles[f].m_iOctree; }, why)
                            : r.octree->CheckLinks(r.faceCount, [&](unsigned f) { return r.quads[f].m_iOctree; }, why);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// Storing and loading share this entry point; the stream's direction picks the half that runs.
bool Mesh::Serialize(Stream &stream) { return stream.IsStoring() ? StoreRecord(stream) : LoadRecord(stream); }

bool Mesh::StoreRecord(Stream &stream)
{
    // Storing has no version branches, so the stream must be of the current version for the loader
    // to read the fields back in the same places.
    TV_ASSERT(stream.GetVersion() == Stream::kCurrentVersion);
    int32_t type = m_eType == typeTriangular ? typeTriangular : typeQuadric;
    bool adjacency = m_bAdjacencyValid, normals = m_bNormalsValid;
    int tag = kTagCurrent;
    // The counts go ahead of the arrays because the loader sizes its stores and tests the
    // remaining file length from them.
    stream.Serialize(type).Serialize(m_iVertexCount).Serialize(m_iFaceCount).Serialize(m_iTCCount);
    stream.Serialize(adjacency).Serialize(normals).Serialize(m_iStamp);
    stream.WriteArray(m_aSymmetry);
    stream.Serialize(m_iPolygonCount).Serialize(m_iOpenEdges).Serialize(m_iHiddenFaces);
    stream.WriteArray(m_aFaceIndexTable);
    stream.Serialize(tag);
    // The chains run through the face records: in a build's order, a tree holds the same bytes
    // however its faces left and came back (a face hidden and shown again).
    if (m_pOctree)
        m_pOctree->OrderChains();
    WriteRecords(stream, m_pVertices, m_iVertexCount);
    if (type == typeTriangular)
        WriteRecords(stream, m_pTriangles, m_iFaceCount);
    else
        WriteRecords(stream, m_pQuads, m_iFaceCount);
    // Nothing is written for a count of zero, and the loader likewise reads nothing, so the two
    // stay in step.
    if (m_iTCCount)
        WriteRecords(stream, m_pTCs, m_iTCCount);
    m_cAABB.Serialize(stream);
    if (m_pOctree)
        m_pOctree->Serialize(stream);
    stream.Serialize(m_iSelectedFaces).Serialize(m_iFrozenFaces).Serialize(m_iFrozenVertices);
    unsigned generic = m_aGenericFaces.GetItemCount();
    // The number of polygons comes first, then three counted arrays for each; the loader's minimum
    // of 12 bytes a polygon rests on those three counts.
    stream.Serialize(generic);
    for (GenericFace &face : m_aGenericFaces) {
        stream.WriteArray(face.m_aVertices);
        stream.WriteArray(face.m_aNeighbours);
        stream.WriteArray(face.m_aTCIndices);
    }
    stream.WriteArray(m_aOriginalTCs);
    // The writes above are not tested one by one; a failure in the stream shows up here.
    return !stream.HasError();
}

bool Mesh::LoadRecord(Stream &stream)
{
    const int v = stream.GetVersion();
    // Logs the reason, puts the stream in error and returns false, so that a failed step can leave
    // with a single return.
    auto refuse = [&](const QString &why) {
        Log(" Mesh record refused: %s\n", why.toLocal8Bit().constData());
        stream.SetError(QStringLiteral("a mesh record is refused: %1").arg(why));
        return false;
    };
    if (v < 11)
        return refuse(QStringLiteral("streams before version 11 are not supported"));

    StagedRecord r;
    // Fields that older streams lack start from the mesh's present values. A version 50 stream,
    // for example, has no frozen-vertex count, so the mesh's own count is carried through to the
    // commit.
    r.polygonCount = m_iPolygonCount;
    r.openEdges = m_iOpenEdges;
    r.hiddenFaces = m_iHiddenFaces;
    r.box = m_cAABB;
    r.selectedFaces = m_iSelectedFaces;
    r.frozenFaces = m_iFrozenFaces;
    r.frozenVertices = m_iFrozenVertices;

    stream.Serialize(r.type).Serialize(r.vertexCount).Serialize(r.faceCount).Serialize(r.tcCount);
    stream.Serialize(r.adjacencyValid).Serialize(r.normalsValid).Serialize(r.stamp);
    // Tested before the type and counts are used, since a short read would leave them meaningless.
    if (stream.HasError())
        return refuse(QStringLiteral("the record is cut short"));
    if (r.type != typeTriangular && r.type != typeQuadric)
        return refuse(QStringLiteral("unknown face type %1").arg(r.type));
    if (v > 75 && !(r.hasSymmetry = stream.ReadArray(r.symmetry)))
        return refuse(QStringLiteral("the symmetry table does not fit the file"));
    // Up to version 46 no polygon count was stored and each face counts as its own polygon; the
    // fix for triangle flags further down makes the faces agree with that.
    if (v > 46)
        stream.Serialize(r.polygonCount);
    else
        r.polygonCount = r.faceCount;
    if (v >= 30)
        stream.Serialize(r.openEdges);
    if (v > 7 && v < 30) {
        r.legacy.bHasVisible = true;
        stream.Serialize(r.legacy.bVisible);
    }
    // Versions below 11 have been refused, so this holds for any stream that gets here.
    if (v > 7) {
        stream.Serialize(r.hiddenFaces);
        if (!(r.hasFaceIndexTable = stream.ReadArray(r.faceIndexTable)))
            return refuse(QStringLiteral("the visible-face table does not fit the file"));
    }
    int tag = kTagOld;
    if (v > 42)
        stream.Serialize(tag);
    // An unknown tag raises an assertion and is then read as the old layout, so the code below has
    // just two layouts to handle.
    if (tag != kTagCurrent && tag != kTagOld) {
        AssertFailed(__FILE__, __LINE__, "iNP == 8", nullptr);
        tag = kTagOld;
    }
    const unsigned vertexSize = tag == kTagCurrent ? sizeof(Vertex) : 20;
    const unsigned faceSize = r.type == typeTriangular ? (tag == kTagCurrent ? sizeof(Triangle) : 48)
                                                       : (tag == kTagCurrent ? sizeof(Quad) : 60);
    // The length test comes before any allocation, so an absurd count is refused instead of asking
    // for huge stores. The products are 64-bit: 300 million old triangles need 14.4 billion bytes,
    // which would wrap in 32 bits.
    if (stream.HasError() ||
        !stream.Expect(uint64_t(r.vertexCount) * vertexSize + uint64_t(r.faceCount) * faceSize + uint64_t(r.tcCount) * sizeof(TC)))
        return refuse(QStringLiteral("%1 vertices, %2 faces and %3 texture coordinates do not fit the file")
                          .arg(r.vertexCount)
                          .arg(r.faceCount)
                          .arg(r.tcCount));

    const bool sized = r.vertices.SetItemCount(r.vertexCount, false) &&
                       (r.type == typeTriangular ? r.triangles.SetItemCount(r.faceCount, false)
                                                 : r.quads.SetItemCount(r.faceCount, false)) &&
                       (r.tcCount == 0 || r.tcs.SetItemCount(r.tcCount, false));
    // Running out of memory is shown to the user in a message box instead of going through refuse;
    // the mesh has not been touched at this point either.
    if (!sized) {
        stream.SetError();
        General::Shell().CriticalMessage(
            QCoreApplication::translate("Mesh", "Not enough memory to (re)create mesh data!"));
        return false;
    }
    bool read = true;
    // Current records are taken as they lie in the file, straight into the stores. Old ones go
    // through ReadWidened, with the sizes that the length test used.
    if (tag == kTagCurrent) {
        read = stream.Transfer(r.vertices.begin(), uint64_t(r.vertexCount) * sizeof(Vertex)) &&
               (r.type == typeTriangular ? stream.Transfer(r.triangles.begin(), uint64_t(r.faceCount) * sizeof(Triangle))
                                         : stream.Transfer(r.quads.begin(), uint64_t(r.faceCount) * sizeof(Quad)));
    } else {
        read = ReadWidened(stream, r.vertices, r.vertexCount, 20, WidenVertex) &&
               (r.type == typeTriangular ? ReadWidened(stream, r.triangles, r.faceCount, 48, WidenFace<Triangle>)
                                         : ReadWidened(stream, r.quads, r.faceCount, 60, WidenFace<Quad>));
    }
    if (read && r.tcCount)
        read = stream.Transfer(r.tcs.begin(), uint64_t(r.tcCount) * sizeof(TC));
    if (!read)
        return refuse(QStringLiteral("the record is cut short"));

    // From here the order mirrors StoreRecord: box, octree, counters, generic faces, saved texture
    // coordinates.
    if (!r.box.Serialize(stream))
        return refuse(QStringLiteral("the record is cut short"));
    // Read even for versions whose tree is rebuilt at the end, because the stream has to move past
    // it to reach the fields behind it.
    r.octree = std::make_unique<Octree::Octree>(this);
    if (!r.octree->Serialize(stream))
        return refuse(QStringLiteral("the octree does not fit the file"));
    // Streams before version 30 hold one more byte here. Its value is dropped, but skipping the
    // read would shift each field that follows.
    if (v < 30) {
        unsigned char obsolete = 0;
        stream.Serialize(obsolete);
    }
    stream.Serialize(r.selectedFaces);
    // These fields exist in versions 20 to 29 and are consumed in exactly this order.
    if (v >= 20 && v < 30) {
        r.legacy.bHasLocked = true;
        stream.Serialize(r.legacy.bLocked);
        stream >> r.legacy.sName;
        stream.Serialize(r.legacy.iMaterial);
    }
    if (v >= 31)
        stream.Serialize(r.frozenFaces);
    if (v >= 83)
        stream.Serialize(r.frozenVertices);
    if (v >= 210) {
        unsigned count = 0;
        stream.Serialize(count);
        // Each generic face holds at least its three counts.
        if (stream.HasError() || !stream.Expect(uint64_t(count) * 12))
            return refuse(QStringLiteral("the generic faces do not fit the file"));
        if (!r.genericFaces.SetItemCount(count, false)) {
            stream.SetError();
            General::Shell().CriticalMessage(
                QCoreApplication::translate("Mesh", "Not enough memory to (re)create mesh data!"));
            return false;
        }
        for (GenericFace &face : r.genericFaces)
            if (!stream.ReadArray(face.m_aVertices) || !stream.ReadArray(face.m_aNeighbours) ||
                !stream.ReadArray(face.m_aTCIndices))
                return refuse(QStringLiteral("the generic faces do not fit the file"));
        r.hasGenericFaces = true;
    }
    if (v >= 217 && !(r.hasOriginalTCs = stream.ReadArray(r.originalTCs)))
        return refuse(QStringLiteral("the saved texture coordinates do not fit the file"));
    // The plain Serialize calls above do not report failure themselves, so a record cut inside one
    // of those fields is caught here, before its values are used.
    if (stream.HasError())
        return refuse(QStringLiteral("the record is cut short"));

    // Fixes for old streams.
    const unsigned n = r.type == typeTriangular ? 3 : 4;
    // Hands fn the corner indices and the stamp of each face by reference, so one fix can change
    // either face type.
    auto eachFace = [&](auto fn) {
        if (r.type == typeTriangular)
            for (unsigned f = 0; f < r.faceCount; ++f)
                fn(r.triangles[f].m_iIndices, r.triangles[f].m_iStamp);
        else
            for (unsigned f = 0; f < r.faceCount; ++f)
                fn(r.quads[f].m_iIndices, r.quads[f].m_iStamp);
    };
    // For streams up to version 30, bit 31 of the second corner is cleared on each face, and the
    // selected and frozen counts restart at zero whatever was read or carried over.
    if (v <= 30) {
        eachFace([](uint32_t *indices, uint32_t &) { indices[1] &= ~kBit31; });
        r.selectedFaces = 0;
        r.frozenFaces = 0;
    }
    // Bit 31 of a triangle's third corner marks it as continuing the polygon of the triangle
    // before it. With the bit cleared each triangle stands alone, which matches the polygon count
    // set to the face count for these versions.
    if (v < 47 && n == 3)
        eachFace([](uint32_t *indices, uint32_t &) { indices[2] &= ~kBit31; });
    // Stroke numbers and face stamps are reset together with the mesh's stamp: with the faces at 0
    // and the mesh at 1, no face carries the mesh's current stamp.
    if (v <= 35) {
        for (Vertex &vertex : r.vertices)
            vertex.m_iStrokeID = 0;
        eachFace([](uint32_t *, uint32_t &stamp) { stamp = 0; });
        r.stamp = 1;
    }

    QString why;
    // Runs after the version fixes, so that it judges the data exactly as it will be committed.
    if (!CheckRecord(r, v, why))
        return refuse(why);
    // Earlier builds could leave a counter above what a level held after faces were taken away;
    // the flags say what the counts are.
    const bool countersAbove = r.hiddenFaces > r.faceCount || r.selectedFaces > r.faceCount ||
                               r.frozenFaces > r.faceCount || r.frozenVertices > r.vertexCount;
    if (!r.box.IsEmpty() && !r.box.IsFinite()) {
        Log(" Mesh record: the bounding box is not finite and is recomputed\n");
        r.box.Reset();
    }

    // Commit.
    m_eType = r.type;
    // No path from here on returns false, so anything that can refuse the record has to come
    // before this point.
    m_iVertexCount = r.vertexCount;
    m_iFaceCount = r.faceCount;
    TopologyChanged();
    m_iTCCount = r.tcCount;
    m_bAdjacencyValid = r.adjacencyValid;
    m_bNormalsValid = r.normalsValid;
    m_iStamp = r.stamp;
    // Streams up to version 75 have no symmetry table, and the mesh then keeps the one it had.
    if (r.hasSymmetry)
        m_aSymmetry = std::move(r.symmetry);
    m_iPolygonCount = r.polygonCount;
    m_iOpenEdges = r.openEdges;
    m_iHiddenFaces = r.hiddenFaces;
    if (r.hasFaceIndexTable)
        m_aFaceIndexTable = std::move(r.faceIndexTable);
    m_pVertices = std::move(r.vertices);
    // Both face stores are moved whatever the type. The one not in use is empty in the staged
    // record, which clears out the mesh's former faces of that type.
    m_pTriangles = std::move(r.triangles);
    m_pQuads = std::move(r.quads);
    if (r.tcCount)
        m_pTCs = std::move(r.tcs);
    else
        m_pTCs.Clear();
    m_cAABB = r.box;
    // The mesh holds its tree through a raw pointer, so the old tree is deleted before the staged
    // one gives up ownership.
    delete m_pOctree;
    m_pOctree = r.octree.release();
    m_iSelectedFaces = r.selectedFaces;
    m_iFrozenFaces = r.frozenFaces;
    m_iFrozenVertices = r.frozenVertices;
    if (r.hasGenericFaces)
        m_aGenericFaces = std::move(r.genericFaces);
    if (r.hasOriginalTCs)
        m_aOriginalTCs = std::move(r.originalTCs);
    // Stroke state and the face tree belong to the data that was replaced.
    m_aModifiedFaces.Clear();
    m_iRestoreCount = 0;
    m_iRestoreLayerCount = 0;
    DeleteBTree();
    if (r.legacy.bHasVisible || r.legacy.bHasLocked)
        ApplyLegacyObjectState(r.legacy);
    // The count follows the faces' flags, whatever the file says.
    m_iHiddenFaces = 0;
    // Bit 31 of the first corner is set on a visible face, so a face with the bit clear counts as
    // hidden.
    WithFaces([&](const auto &faces) {
        for (unsigned f = 0; f < std::min(m_iFaceCount, faces.GetItemCount()); ++f)
            m_iHiddenFaces += (faces[f].m_iIndices[0] & kBit31) == 0;
    });
    // The flag was worked out from the file's counters before the commit, and the message prints
    // those staged values, not the recounted ones.
    if (countersAbove) {
        Log(" Mesh record mended: counters above its %u faces and %u vertices (%u hidden, %u selected, %u frozen "
            "faces, %u frozen vertices) were recounted from the faces' flags\n",
            r.faceCount, r.vertexCount, r.hiddenFaces, r.selectedFaces, r.frozenFaces, r.frozenVertices);
        stream.AddNote(QCoreApplication::translate("Mesh", "The marks counted on %1 were counted again from its faces.")
                           .arg(GetName()));
        RecountMarks();
    }
    // Replaces the tree that was read but not checked for these versions. It has to follow the
    // commit because it works on the mesh's own faces.
    if (v < 227)
        BuildOctree();
    return true;
}

// Works in two passes: the first gathers each polygon's outer corners and the number of the
// polygon across each edge, the second turns those numbers into references to a particular edge.
// Failure to get memory is thrown as General::Error; a mesh without polygons returns at once and
// keeps its present generic faces.
void Mesh::ConvertToGenericMesh()
{
    if (m_iPolygonCount == 0)
        return;
    // Comes first because the neighbour code below, h * 16 + k, has room for edges 0 to 15 only.
    // The face and polygon counts are taken after the split for the same reason.
    SplitLargePolygons();
    const unsigned n = Corners();
    const unsigned faceCount = std::min(m_iFaceCount, WithFaces([](const auto &faces) { return faces.GetItemCount(); }));
    // Maps each face to the number of its polygon, so that the triangles of one fan add to the
    // same generic face.
    General::Store<unsigned int> polygonOf("unknown");
    unsigned polygons = 0;
    if (!NumberPolygons(polygonOf, polygons))
        throw General::Error(0, QCoreApplication::translate("Mesh", "Not enough memory"));
    // A mismatch is logged and the conversion goes on with the number found, which sizes the array
    // and bounds the second pass.
    if (!TV_CHECK(polygons == m_iPolygonCount))
        Log(" Generic mesh: %u polygons found, %u expected\n", polygons, m_iPolygonCount);
    m_aGenericFaces.Clear();
    if (!m_aGenericFaces.SetItemCount(polygons, false))
        throw General::Error(0, QCoreApplication::translate("Mesh", "Not enough memory"));

    General::ProgressMeter &meter = General::Progress();
    meter.Start(QStringLiteral("converting to generic mesh..."), 3 * uint64_t(faceCount) + polygons, 100);
    // Failed additions are noted here and thrown after both passes, so the progress meter is ended
    // first.
    bool ok = true;
    WithFaces([&](const auto &faces) {
        using Face = std::remove_cvref_t<decltype(faces[0])>;
        for (unsigned f = 0; f < faceCount; ++f) {
            const Face &face = faces[f];
            GenericFace &g = m_aGenericFaces[polygonOf[f]];
            for (unsigned i = 0; i < n; ++i) {
                // SlotFrom(i) is the adjacency slot of the edge that leaves corner i. Taking that
                // edge pairs each added corner with the neighbour across the edge that starts
                // there.
                const int32_t entry = face.m_iAdjacent[Face::SlotFrom(i)];
                const bool inside = entry >= 0 && unsigned(entry) / n < faceCount;
                const uint32_t neighbour = inside ? polygonOf[unsigned(entry) / n] : 0xFFFFFFFF;
                // A square split into (0,1,2) and (0,2,3) shows the effect: the first triangle
                // adds 0 and 1 and skips its edge from 2 to 0; the second skips the edge from 0 to
                // 2 and adds 2 and 3. The outline comes out as 0, 1, 2, 3.
                if (neighbour == polygonOf[f])
                    continue;  // an inner diagonal of a fan
                const uint32_t vertex = face.m_iIndices[i] & kIndexMask;
                if (std::find(g.m_aVertices.begin(), g.m_aVertices.end(), vertex) != g.m_aVertices.end())
                    continue;
                // The three arrays grow together so that one index serves them all; after a failed
                // addition, ok stops any further ones.
                ok = ok && g.m_aVertices.Add(vertex) >= 0 && g.m_aTCIndices.Add(uint32_t(face.m_iTCI[i])) >= 0 &&
                     g.m_aNeighbours.Add(neighbour) >= 0;
            }
            meter.Advance(3);
        }
    });
    // Second pass: name the neighbour's edge that runs between the same two corners.
    for (GenericFace &g : m_aGenericFaces) {
        const unsigned m = g.m_aVertices.GetItemCount();
        for (unsigned j = 0; j < m; ++j) {
            // Still a plain polygon number here. Just this entry is rewritten below, and the
            // search reads the other polygon's vertices, not its neighbours, so the order of
            // polygons does not matter.
            const uint32_t h = g.m_aNeighbours[j];
            if (h == 0xFFFFFFFF || h >= polygons)
                continue;
            // Edge j runs from corner j to the next one, and the modulo closes the outline from
            // the last corner back to the first.
            const uint32_t a = g.m_aVertices[j], b = g.m_aVertices[(j + 1) % m];
            const GenericFace &other = m_aGenericFaces[h];
            const unsigned mo = other.m_aVertices.GetItemCount();
            for (unsigned k = 0; k < mo; ++k) {
                const uint32_t c = other.m_aVertices[k], d = other.m_aVertices[(k + 1) % mo];
                // Both directions are accepted, so the shared edge is also found when the two
                // polygons wind the same way.
                if ((c == a && d == b) || (c == b && d == a)) {
                    // Edge 3 of polygon 5 becomes 83; dividing by 16 gives the polygon back and
                    // the remainder the edge.
                    g.m_aNeighbours[j] = h * 16 + k;
                    break;
                }
            }
        }
        meter.Advance();
    }
    meter.End();
    if (!ok)
        throw General::Error(0, QCoreApplication::translate("Mesh", "Not enough memory"));
}
