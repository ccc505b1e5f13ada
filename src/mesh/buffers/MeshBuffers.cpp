// Cutting a mesh into video buffers of connected faces of one partition each.
#include "foundation/Diagnostics.h"
#include "foundation/Progress.h"
#include "mesh/buffers/BufferCreator.h"
#include "mesh/buffers/BufferEntryPoints.h"
#include "mesh/buffers/BufferHost.h"
#include "mesh/surface/Material.h"
#include "mesh/core/Mesh.h"
#include "mesh/object/Object.h"

#include <QString>

namespace {

// Stands in m_aVertexBuffers for a vertex that no buffer holds; MarkVertexBuffer skips it because
// it is not below the buffer count.
constexpr unsigned short kNoBuffer = 0xFFFF;

// How the faces of a mesh are coloured and whether they carry texture coordinates.
struct BufferLook {
    bool m_bActiveLevel = true;
    General::Color m_cDiffuse{1.0f, 1.0f, 1.0f, 1.0f};  // the material's
    bool m_bTextured = false;                            // the material names a texture
};

// A mesh that is no subdivision level, or a level without an object, keeps the defaults: active,
// white and untextured.
BufferLook LookOf(Mesh &mesh)
{
    BufferLook look;
    auto *level = dynamic_cast<SubdivLevel *>(&mesh);
    Object *object = level ? level->m_pObject : nullptr;
    if (!object)
        return look;
    look.m_bActiveLevel = object->m_pActiveLevel == level;
    if (const Surface::Material *material = object->GetMaterial()) {
        look.m_cDiffuse = material->m_aDiffuse.GetValue();
        look.m_bTextured = !material->GetTilePattern(0).isEmpty();
    }
    return look;
}

// Multiplies channel by channel, so a white diffuse leaves the other colour as it is.
General::Color Modulate(const General::Color &a, const General::Color &b)
{
    return General::Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

bool HasMask(const Mesh &mesh)
{
    for (unsigned v = 0; v < mesh.m_iVertexCount; ++v)
        if (mesh.m_pVertices[v].m_cMask)
            return true;
    return false;
}

// The buffer made from what the creator holds; false when OpenGL or memory refused it.
bool MakeBuffer(Mesh &mesh, BufferCreator &creator, BufferObject &buffer)
{
    const BufferEntryPoints &gl = BufferEntryPoints::Get();
    GLuint names[3] = {0, 0, 0};
    gl.m_pGenBuffers(3, names);
    // One missing name fails the whole buffer; glDeleteBuffers ignores zeros, so the names that
    // were made can go back in one call.
    if (!names[0] || !names[1] || !names[2]) {
        gl.m_pDeleteBuffers(3, names);
        return false;
    }
    // From here on the buffer owns the names, and a later failure is cleaned up by the caller's
    // Release.
    buffer.m_iPositionBuffer = names[0];
    buffer.m_iAttributeBuffer = names[1];
    buffer.m_iIndexBuffer = names[2];
    buffer.m_bLines = creator.m_bWireframe;
    buffer.m_bTexCoords = creator.m_bTexCoords;
    buffer.m_iStride = creator.m_bTexCoords ? sizeof(BufferObject::TCVertex) : sizeof(BufferObject::AVertex);
    buffer.m_iVertexCount = creator.m_iVertexCount;
    buffer.m_iPrimitiveCount = creator.m_iPrimitiveCount;
    buffer.m_pMesh = &mesh;
    const int partition = creator.m_iPartition;
    // A partition number outside the list, as on a mesh without partitions, gives a buffer with no
    // texture.
    buffer.m_pTexture = partition >= 0 && unsigned(partition) < mesh.m_aPartitions.GetItemCount()
                            ? mesh.m_aPartitions[unsigned(partition)].m_pTexture
                            : nullptr;

    gl.m_pBindBuffer(GL_ARRAY_BUFFER, buffer.m_iAttributeBuffer);
    const void *attributes = creator.m_bTexCoords ? static_cast<const void *>(creator.m_aTCVertices.GetBuffer())
                                                  : static_cast<const void *>(creator.m_aAttributes.GetBuffer());
    gl.m_pBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer.m_iVertexCount) * buffer.m_iStride, attributes, GL_STATIC_DRAW);
    gl.m_pBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.m_pBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.m_iIndexBuffer);
    // Two bytes per 16-bit index: 100 triangles make 300 indices, 600 bytes.
    gl.m_pBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(buffer.GetIndexCount()) * 2, creator.m_aIndices.GetBuffer(),
                     GL_STATIC_DRAW);
    gl.m_pBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    buffer.m_aVertexIndices.Take(creator.m_aVertexIndices);
    // Counted before Upload can fail, because the caller then calls Release, which takes the share
    // off again.
    BufferObject::AddVideoMemory(int64_t(buffer.GetVideoMemory()));
    return buffer.Upload();
}

}  // namespace

void Mesh::MarkVertexBuffer(unsigned vertex)
{
    if (vertex >= m_aVertexBuffers.GetItemCount())
        return;
    const unsigned short number = m_aVertexBuffers[vertex];
    // The range test also passes over numbers left in the table after a failed RecreateBuffers
    // released its buffers.
    if (number < m_aBuffers.GetItemCount())
        m_aBuffers[number].m_bDirty = true;
}

// Floods the visible faces patch by patch, turning each patch into one buffer. The result is all
// or nothing: a failure on the way releases the buffers already made.
bool Mesh::RecreateBuffers(bool allowed)
{
    BufferHost &host = BufferHost::Get();
    const bool wireframe = host.Wireframe();
    // One run makes all buffers in the same mode, so the first one speaks for the rest.
    if (!m_bRecreateBuffers && m_aBuffers.HasItems() && m_aBuffers[0].m_bLines == wireframe)
        return true;
    // Leaves before anything is released, so the old buffers survive a refusal. The context must
    // be current before ReleaseAll deletes GL names.
    if (!BufferEntryPoints::Get().IsComplete() || !allowed || !BufferEntryPoints::MakeViewContextCurrent())
        return false;

    m_aBuffers.ReleaseAll();
    if (!m_aVertexBuffers.SetItemCount(m_iVertexCount, false))
        return false;
    m_aVertexBuffers.Fill(kNoBuffer);

    const BufferLook look = LookOf(*this);
    // Without texture coordinates there is nothing a texture could be drawn with.
    BufferCreator creator(wireframe, look.m_bTextured && m_pTCs.HasItems());
    const General::Color &diffuse = look.m_cDiffuse;
    const General::Color base =
        look.m_bActiveLevel ? General::Color(0.8f, 0.8f, 0.8f, 1.0f) : host.InactiveLevelColor();
    // The mask scan over the vertices runs only when the host shows masks at all.
    creator.SetColors(Modulate(diffuse, base), Modulate(diffuse, host.SelectionColor()),
                      Modulate(diffuse, host.FrozenColor()), host.ShowMask() && HasMask(*this));

    const unsigned n = Corners();
    // Solid faces give n - 2 triangles each, a quad 2. In wireframe an edge shared by two faces
    // counts half for each: 1,000 triangles give 1,500 lines.
    const uint64_t total = uint64_t(m_iFaceCount) * (wireframe ? n : 2 * (n - 2)) / 2;
    General::Progress().Start(QStringLiteral("Recreating video memory buffers"), total, 50);

    // With a threshold of 0 every face would count as taken, even one never stamped, and no buffer
    // would be made.
    if (m_iStamp == 0)
        m_iStamp = 1;
    creator.m_iBase = creator.m_iThreshold = m_iStamp;
    bool made = true;
    unsigned cursor = 0;
    // True for a face to pass over: hidden (bit 31 of its first index clear) or already in a
    // buffer of this run. With a threshold of 7, stamp 6 is still free and stamp 9 is taken.
    auto taken = [&](unsigned face) {
        return WithFaces([&](const auto &faces) {
            return !(faces[face].m_iIndices[0] & MeshFlags::kBit31) || faces[face].m_iStamp >= creator.m_iThreshold;
        });
    };
    // Each pass makes one buffer. The cursor only moves forward, since a face once taken stays
    // taken.
    for (;;) {
        creator.Reset();
        // Hidden faces are never taken, so a flood never starts on one.
        while (cursor < m_iFaceCount && taken(cursor))
            ++cursor;
        if (cursor >= m_iFaceCount)
            break;
        creator.m_iPartition = cursor < m_aFacePartition.GetItemCount() ? m_aFacePartition[cursor] : 0;
        // The vertex table is never cleared between buffers; it starts afresh only before its base would wrap.
        if (creator.m_iBase > 0xFFFFFFFFu - 2 * BufferObject::kMaxVertices) {
            // The zeros lie below the new base of 1, so no old entry can pass for a vertex of the
            // next buffer.
            creator.m_aNewVertices.Fill(0);
            creator.m_iBase = 1;
        }
        CollectFacesBreadthFirst(cursor, creator);
        // Stops on an empty patch, as the next pass could start from the same face again without
        // end.
        if (!creator.m_iVertexCount || !creator.m_iPrimitiveCount)
            break;

        BufferObject buffer;
        const unsigned number = m_aBuffers.GetItemCount();
        if (!MakeBuffer(*this, creator, buffer)) {
            // The buffer is not in the list yet and has no destructor that frees it, so ReleaseAll
            // would not reach its names.
            buffer.Release();
            made = false;
            break;
        }
        // Has to run before the move below hands the index list away.
        for (unsigned index : buffer.m_aVertexIndices)
            m_aVertexBuffers[index] = (unsigned short)number;
        Log(" Buffer %d: %d primitives\n", int(number), int(buffer.m_iPrimitiveCount));
        const unsigned primitives = buffer.m_iPrimitiveCount;
        if (m_aBuffers.Add(std::move(buffer)) < 0) {
            buffer.Release();
            made = false;
            break;
        }
        // Lifts the base past this buffer's vertices: base 100 with 40 vertices makes the next
        // base 140.
        creator.m_iBase += creator.m_iVertexCount;
        General::Progress().Advance(primitives);
    }

    // After a failure the list is empty, which alone makes the next call try again.
    if (made)
        m_bRecreateBuffers = false;
    else
        m_aBuffers.ReleaseAll();
    host.RefreshView();
    General::Progress().End();
    return made;
}
