/*
 * Holds the basic life of a mesh: sizing and freeing its stores, reading corners through the
 * flagged face indices, recounting marks and keeping pre-stroke vertices. Face indices carry flags
 * in their top bits, so vertex lookups mask them first. During a stroke, AddToRestoreBuffer copies
 * a vertex aside and puts the entry's number in the live stamp field; the original-vertex readers
 * follow that number until ClearRestoreBuffer puts the stamps back. Position changes also tell the
 * octree and the video buffers, which keep data derived from the vertices.
 */
#include "mesh/core/Mesh.h"

#include "mesh/core/FaceTree.h"
#include "mesh/object/MeshEdits.h"
#include "mesh/object/MeshHost.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/MeshWatcher.h"
#include "mesh/core/Octree.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>

#include <new>

// SelectAllFaces compares against this record's address to tell a bare mesh from a derived one.
constinit General::TypeInfo Mesh::s_typeInfo{&General::Node::s_typeInfo, "Mesh", &Mesh::Create};

// Numbers start at 1 and are shared by all meshes. Relaxed order is enough, as only their being
// distinct matters.
uint64_t Mesh::NextTopology()
{
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

Mesh::Mesh() : General::Node(QString()) { m_pOctree = new Octree::Octree(this); }

// Delegates to the default constructor first, so the octree exists before the stores are sized.
// Only the face store of the chosen type is filled; the other stays empty.
Mesh::Mesh(unsigned faceCount, unsigned vertexCount, unsigned, unsigned tcCount, bool quads) : Mesh()
{
    m_iFaceCount = faceCount;
    m_eType = quads ? typeQuadric : typeTriangular;
    m_iVertexCount = vertexCount;
    m_iTCCount = tcCount;
    // Stops at the first store that is refused; a mesh without texture coordinates skips theirs.
    const bool sized = (quads ? m_pQuads.SetItemCount(faceCount, false) : m_pTriangles.SetItemCount(faceCount, false)) &&
                       m_pVertices.SetItemCount(vertexCount, false) &&
                       (tcCount == 0 || m_pTCs.SetItemCount(tcCount, false));
    if (!sized) {
        m_pQuads.Clear();
        m_pTriangles.Clear();
        m_pVertices.Clear();
        m_pTCs.Clear();
        // The delegated constructor has finished, so the destructor runs and frees the rest.
        throw std::bad_alloc();
    }
}

Mesh::~Mesh()
{
    if (MeshSwitches::s_bVerbose)
        Log(" Destructing mesh\n");
    // Watchers are told while the vertices and faces can still be read.
    MeshWatcher::NotifyDestroyed(*this);
    FreeMeshData();
    if (MeshSwitches::s_bVerbose)
        Log(" Deleting octree\n");
    delete m_pOctree;
    delete m_pBTree;
}

// Works from the counts, not from what the stores have reserved, and widens them to 64 bits before
// multiplying.
uint64_t Mesh::GetMemorySize() const
{
    return uint64_t(m_iVertexCount) * sizeof(Vertex) +
           uint64_t(m_iFaceCount) * (m_eType == typeQuadric ? sizeof(Quad) : sizeof(Triangle)) +
           uint64_t(m_iTCCount) * sizeof(TC);
}

Object *Mesh::GetObject()
{
    TV_ASSERT(false);
    return nullptr;
}

bool Mesh::PrepareSymmetry() { return false; }

Placement *Mesh::GetPlacement() { return nullptr; }

// The vertex and face counts and the texture coordinates stay as they are, so a caller that goes
// on using the mesh has to set them itself.
void Mesh::FreeMeshData()
{
    m_pVertices.Clear();
    m_pTriangles.Clear();
    m_pQuads.Clear();
    m_aGenericFaces.Clear();
    TopologyChanged();
    m_bAdjacencyValid = false;
    m_bNormalsValid = false;
    m_aSymmetry.Clear();
}

// Valid only for a triangular mesh. The corner wraps in the lookup, and the mask strips the flag
// bits from the index.
Vertex &Mesh::TriangleVertex(unsigned triangle, unsigned corner)
{
    TV_ASSERT(triangle < m_iFaceCount);
    TV_ASSERT(corner < 3);
    const unsigned vertex = m_pTriangles[triangle].m_iIndices[corner % 3] & MeshFlags::kIndexMask;
    TV_ASSERT(vertex < m_iVertexCount);
    return m_pVertices[vertex];
}

Vertex &Mesh::QuadVertex(unsigned quad, unsigned corner)
{
    TV_ASSERT(quad < m_iFaceCount);
    TV_ASSERT(corner < 4);
    const unsigned vertex = m_pQuads[quad].m_iIndices[corner % 4] & MeshFlags::kIndexMask;
    TV_ASSERT(vertex < m_iVertexCount);
    return m_pVertices[vertex];
}

General::Vector Mesh::CornerPosition(unsigned face, unsigned corner) const
{
    return m_pVertices[FaceVertexIndex(face, corner)].m_vPosition;
}

// Picks the numbering that per-corner data uses: by vertex, by texture coordinate, one entry per
// corner, or through a table. In the last two the corner does not wrap and must be below the
// corner count. A mesh whose mode was never set holds -1 and throws.
unsigned Mesh::GetCornerIndex(unsigned face, unsigned corner) const
{
    const unsigned n = Corners();
    switch (m_iIndexMode) {
    case 0:
        return FaceVertexIndex(face, corner);
    case 1:
        return WithFaces([&](const auto &faces) { return unsigned(faces[face].m_iTCI[corner % n]); });
    case 2:
        // On quads, corner 2 of face 5 is entry 22.
        return face * n + corner;
    case 3:
        return m_aCornerIndexTable[face * n + corner];
    default:
        throw General::Error(0, QCoreApplication::translate("Mesh", "Invalid mesh data"));
    }
}

// Checks the index against the store itself, not m_iTCCount, and throws instead of reading past
// the end.
const TC &Mesh::GetFaceTC(unsigned face, unsigned corner) const
{
    const unsigned index = WithFaces([&](const auto &faces) { return unsigned(faces[face].m_iTCI[corner % Corners()]); });
    if (index >= m_pTCs.GetItemCount())
        throw General::Error(0, QCoreApplication::translate("Mesh", "Invalid texture coordinate index"));
    return m_pTCs[index];
}

bool Mesh::IsFaceSelected(unsigned face) const
{
    return WithFaces([&](const auto &faces) { return (faces[face].m_iIndices[1] & MeshFlags::kBit31) != 0; });
}

void Mesh::RecountMarks()
{
    m_iSelectedFaces = m_iFrozenFaces = m_iFrozenVertices = 0;
    WithFaces([&](const auto &faces) {
        // The smaller of count and store size bounds the loop, so a count ahead of its store
        // cannot lead past the records.
        for (unsigned f = 0; f < std::min(m_iFaceCount, faces.GetItemCount()); ++f) {
            const auto &face = faces[f];
            m_iSelectedFaces += (face.m_iIndices[0] & MeshFlags::kBit31) && (face.m_iIndices[1] & MeshFlags::kBit31);
            // Only the low byte decides whether a face is frozen; the higher bits are ignored
            // here.
            m_iFrozenFaces += (face.m_iFreeze & 0xFF) != 0;
        }
    });
    for (unsigned v = 0; v < std::min(m_iVertexCount, m_pVertices.GetItemCount()); ++v)
        m_iFrozenVertices += m_pVertices[v].m_cFreeze != 0;
}

QString Mesh::CounterAboveHeld() const
{
    const struct {
        const char *name;
        uint32_t count, held;
    } counters[] = {{"hidden faces", m_iHiddenFaces, m_iFaceCount},
                    {"selected faces", m_iSelectedFaces, m_iFaceCount},
                    {"frozen faces", m_iFrozenFaces, m_iFaceCount},
                    {"frozen vertices", m_iFrozenVertices, m_iVertexCount}};
    // A counter equal to its limit passes. With 12 hidden of 10 faces the text reads "hidden faces
    // counts 12 of 10 held", and later counters are not looked at.
    for (const auto &c : counters)
        if (c.count > c.held)
            return QStringLiteral("%1 counts %2 of %3 held").arg(QLatin1String(c.name)).arg(c.count).arg(c.held);
    return {};
}

// Moves the vertex alone: normals and bounds are not recalculated here.
void Mesh::SetVertexPosition(unsigned vertex, const General::Vector &position)
{
    if (!TV_CHECK(vertex < m_iVertexCount))
        return;
    // Picks test a vertex's pre-stroke position; it moves only for a vertex the stroke has not recorded.
    if (m_pOctree && !HasRestoreEntry(vertex))
        m_pOctree->InvalidateFaceCopies();
    m_pVertices[vertex].m_vPosition = position;
    MarkVertexBuffer(vertex);
}

// The factors apply to the normals themselves, so positions stretched by 2 along x call for a
// normal factor of 0.5 there.
void Mesh::ScaleNormals(const General::Vector &scale)
{
    for (unsigned v = 0; v < m_iVertexCount; ++v) {
        Vertex &vertex = m_pVertices[v];
        General::Vector n = UnpackNormal(vertex.m_aNormal);
        n = General::Vector(n.x * scale.x, n.y * scale.y, n.z * scale.z);
        // Uneven factors change the length: (0.6, 0.8, 0) scaled by (1, 0.5, 1) is 0.72 long and
        // becomes about (0.83, 0.55, 0).
        n.Normalize();
        PackNormal(n, vertex.m_aNormal);
    }
}

// --- stroke restore buffer ----------------------------------------------------

const int16_t *Mesh::OriginalVertexNormal(unsigned vertex) { return OriginalVertex(vertex).m_aNormal; }

const Vertex &Mesh::OriginalFaceVertex(unsigned face, unsigned corner)
{
    return OriginalVertex(FaceVertexIndex(face, corner));
}

// Has to be called before the vertex is first changed in a stroke, because the entry copies the
// live record as it stands. Later calls return the same entry with `created` false, so the first
// copy is kept.
StoredVertexInfo *Mesh::AddToRestoreBuffer(unsigned vertex, bool &created)
{
    created = false;
    if (!TV_CHECK(vertex < m_iVertexCount))
        return nullptr;
    Vertex &live = m_pVertices[vertex];
    if (HasRestoreEntry(vertex))
        return &m_aRestoreBuffer[uint32_t(live.m_iStrokeID)];
    if (!m_aRestoreBuffer.EnsureIndex(m_iRestoreCount)) {
        TV_ASSERT(false);
        MeshSwitches::s_bOutOfMemory = true;
        return nullptr;
    }
    StoredVertexInfo &entry = m_aRestoreBuffer[m_iRestoreCount];
    // The slot may still hold an earlier stroke's data, since clearing the buffer only resets the
    // count.
    entry = StoredVertexInfo{};
    entry.m_cVertex = live;
    entry.m_fAmount = 0.0f;
    entry.m_iVertexIndex = vertex;
    // Comes after the copy, or the old stamp would be lost. With stamp 57 and three entries
    // present, entry 3 keeps 57 and the live field becomes 3.
    live.m_iStrokeID = int32_t(m_iRestoreCount);
    created = true;
    ++m_iRestoreCount;
    return &entry;
}

// Ends the stroke by giving each recorded vertex its own stamp back; the new positions stay.
void Mesh::ClearRestoreBuffer()
{
    for (unsigned i = 0; i < m_iRestoreCount && i < m_aRestoreBuffer.GetItemCount(); ++i) {
        const StoredVertexInfo &entry = m_aRestoreBuffer[i];
        if (!TV_CHECK(entry.m_iVertexIndex < m_iVertexCount))
            continue;
        Vertex &vertex = m_pVertices[entry.m_iVertexIndex];
        // The stamp goes back only if the live field still names this entry.
        if (TV_CHECK(uint32_t(vertex.m_iStrokeID) == i))
            vertex.m_iStrokeID = entry.m_cVertex.m_iStrokeID;
    }
    // The stroke's positions become the ones picks test.
    if (m_iRestoreCount && m_pOctree)
        m_pOctree->InvalidateFaceCopies();
    // Reset after the loop, which needs the count. From then on no vertex has a restore entry, and
    // the store's memory stays for the next stroke.
    m_iRestoreCount = 0;
    m_iRestoreLayerCount = 0;
}

void Mesh::SelectAllFaces(bool select)
{
    General::Store<unsigned int> visible("select all faces");
    // The inner minimum keeps the unsigned difference from wrapping: 1,200 hidden of 1,000 faces
    // reserves 0.
    visible.Reserve(m_iFaceCount - std::min(m_iHiddenFaces, m_iFaceCount), false);
    WithFaces([&](auto &records) {
        for (unsigned face = 0; face < m_iFaceCount; ++face)
            if (records[face].m_iIndices[0] & MeshFlags::kBit31)
                visible.Add(face);
    });
    MeshEdits::Get().SelectFaces(*this, visible, select);
    // GetObject asserts on a bare mesh, so the type is tested first.
    if (GetTypeInfo() != &Mesh::s_typeInfo)  // a bare mesh belongs to no object
        MeshHost::Get().SelectObject(GetObject(), true);
}
