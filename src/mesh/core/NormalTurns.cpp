#include "mesh/core/NormalTurns.h"

#include "mesh/core/Mesh.h"
#include "mesh/core/MeshRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Enough edges for a steady quantile; a larger mesh is sampled at an even stride.
constexpr size_t kMostSamples = size_t(1) << 21;

}  // namespace

void NormalTurns::Add(const Mesh &mesh)
{
    if (!mesh.m_pVertices.GetBuffer() || mesh.m_iFaceCount == 0)
        return;
    const unsigned corners = mesh.Corners();
    const size_t edges = size_t(mesh.m_iFaceCount) * corners;
    const size_t stride = std::max<size_t>(1, edges / kMostSamples);
    for (size_t at = 0; at < edges; at += stride) {
        const unsigned face = unsigned(at / corners), corner = unsigned(at % corners);
        const unsigned a = mesh.FaceVertexIndex(face, corner), b = mesh.FaceVertexIndex(face, (corner + 1) % corners);
        // An edge as each of its faces holds it: an inner one twice, a border one once.
        if (a >= mesh.m_iVertexCount || b >= mesh.m_iVertexCount || a == b)
            continue;
        const float length = (mesh.m_pVertices[b].m_vPosition - mesh.m_pVertices[a].m_vPosition).Length();
        const float turn =
            (UnpackNormal(mesh.m_pVertices[b].m_aNormal) - UnpackNormal(mesh.m_pVertices[a].m_aNormal)).Length();
        if (length > 0.0f && std::isfinite(turn / length))
            m_aTurns.push_back(turn / length);
    }
}

float NormalTurns::Quantile(float share)
{
    if (m_aTurns.empty())
        return 0.0f;
    const size_t at = std::min(m_aTurns.size() - 1, size_t(std::clamp(share, 0.0f, 1.0f) * float(m_aTurns.size() - 1)));
    std::nth_element(m_aTurns.begin(), m_aTurns.begin() + ptrdiff_t(at), m_aTurns.end());
    return m_aTurns[at];
}
