/*
 * Builds a compressed table of the faces at each vertex by a counting sort: an array of offsets,
 * one longer than the vertex count, into an array of face indices. Update refills both when the
 * mesh's topology number or counts differ from those recorded, and the accessors then slice one by
 * the other.
 */
#include "mesh/core/VertexFaces.h"

#include "mesh/core/Mesh.h"

#include <algorithm>
#include <new>

bool VertexFaces::Update(const Mesh &mesh)
{
    if (!m_aStart.empty() && m_iTopology == mesh.m_iTopology && m_iFaceCount == mesh.m_iFaceCount &&
        m_iVertexCount == mesh.m_iVertexCount)
        return true;
    Forget();
    const unsigned vertices = mesh.m_iVertexCount;
    try {
        m_aStart.assign(size_t(vertices) + 1, 0);
        mesh.WithFaces([&](const auto &store) {
            const unsigned count = std::min(mesh.m_iFaceCount, store.GetItemCount());
            const auto *faces = store.GetBuffer();
            // Counted per vertex, summed into where each vertex's faces end, then each face
            // filed from the end down: each vertex's count ends at its start.
            for (unsigned f = 0; f < count; ++f)
                for (const uint32_t index : faces[f].m_iIndices)
                    if (const unsigned v = index & MeshFlags::kIndexMask; v < vertices)
                        ++m_aStart[v];
            // Counts 2, 1 and the closing 0 become ends 2, 3, 3; filing then lowers them to starts
            // 0, 2, 3.
            for (unsigned v = 1; v <= vertices; ++v)
                m_aStart[v] += m_aStart[v - 1];
            m_aFaces.resize(m_aStart[vertices]);
            // Taking faces from the last down leaves each vertex's list in ascending face order.
            for (unsigned f = count; f-- > 0;)
                for (const uint32_t index : faces[f].m_iIndices)
                    if (const unsigned v = index & MeshFlags::kIndexMask; v < vertices)
                        m_aFaces[--m_aStart[v]] = f;
        });
    } catch (const std::bad_alloc &) {
        Forget();
        return false;
    }
    m_iTopology = mesh.m_iTopology;
    m_iFaceCount = mesh.m_iFaceCount;
    m_iVertexCount = vertices;
    return true;
}

void VertexFaces::Forget()
{
    // Empty offsets alone force the next Update to rebuild.
    m_aStart = {};
    m_aFaces = {};
    m_iTopology = 0;
}
