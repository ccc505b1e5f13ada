#pragma once
// The faces that hold each vertex of a mesh, whatever fans they make: a vertex where sheets
// meet at that vertex alone (a scan's, or two faces left meeting at a corner by a delete) has
// a fan per sheet, and a walk round its neighbours from one face finds that fan only. A flat
// table over the faces, made for one topology of the mesh and made again once it changed.

#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;

class VertexFaces {
public:
    // Makes the table for `mesh` unless it holds the mesh's present topology. False when the
    // memory for it is refused: the table is then empty.
    bool Update(const Mesh &mesh);
    // The faces holding `vertex`, each once for each corner it holds it at: [First, Last).
    const uint32_t *First(unsigned vertex) const { return m_aFaces.data() + m_aStart[vertex]; }
    const uint32_t *Last(unsigned vertex) const { return m_aFaces.data() + m_aStart[vertex + 1]; }
    // Whether the table holds the faces of `vertex`.
    bool Has(unsigned vertex) const { return std::size_t(vertex) + 1 < m_aStart.size(); }
    // Drops the table, so that the next Update makes it again.
    void Forget();

private:
    uint64_t m_iTopology = 0;
    unsigned m_iFaceCount = 0, m_iVertexCount = 0;
    std::vector<uint32_t> m_aStart, m_aFaces;
};
