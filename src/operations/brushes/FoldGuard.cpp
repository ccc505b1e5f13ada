#include "operations/brushes/FoldGuard.h"

#include "mesh/core/AdjacentVertexEnumerator.h"
#include "mesh/core/Mesh.h"

#include <cmath>

namespace Operations {

namespace {
// The faces around a vertex, each once, appended to `faces`.
class FacesAround : public AdjacentVertexEnumerator {
public:
    FacesAround(std::vector<unsigned> &faces, size_t first) : m_rFaces(faces), m_iFirst(first) {}
    void OnAdjacentVertex(Mesh &, unsigned, unsigned face) override
    {
        for (size_t i = m_iFirst; i < m_rFaces.size(); ++i)
            if (m_rFaces[i] == face)
                return;
        m_rFaces.push_back(face);
    }

private:
    std::vector<unsigned> &m_rFaces;
    size_t m_iFirst;
};

// Halving a move this often leaves it too small to matter: it is then taken back whole, so
// that the scaling back ends.
constexpr float kSmallestScale = 1.0f / 16.0f;
}  // namespace

FoldGuard &FoldGuard::Shared()
{
    static FoldGuard guard;
    return guard;
}

void FoldGuard::Begin()
{
    for (const Moved &m : m_aMoved)
        m_aMovedOf[m.vertex] = -1;
    for (const Face &f : m_aFaces)
        m_aFaceOf[f.face] = -1;
    m_aMoved.clear();
    m_aFaces.clear();
    m_aFacesOf.clear();
}

void FoldGuard::Note(Mesh &mesh, unsigned vertex, unsigned face, const General::Vector &before,
                     const General::Vector &change)
{
    if (m_aMovedOf.size() < mesh.m_iVertexCount)
        m_aMovedOf.resize(mesh.m_iVertexCount, -1);
    if (vertex >= m_aMovedOf.size())
        return;
    int &at = m_aMovedOf[vertex];
    if (at < 0) {
        at = int(m_aMoved.size());
        m_aMoved.push_back(Moved{vertex, face, before, before, change, 1.0f, 0, 0});
    } else {
        m_aMoved[unsigned(at)].change += change;
    }
}

void FoldGuard::GatherFaces(Mesh &mesh)
{
    if (m_aFaceOf.size() < mesh.m_iFaceCount)
        m_aFaceOf.resize(mesh.m_iFaceCount, -1);
    for (Moved &moved : m_aMoved) {
        moved.firstFace = unsigned(m_aFacesOf.size());
        FacesAround around(m_aFacesOf, m_aFacesOf.size());
        mesh.EnumerateAdjacentVertices(around, moved.vertex, moved.face);
        for (unsigned i = moved.firstFace; i < m_aFacesOf.size(); ++i) {
            const unsigned face = m_aFacesOf[i];
            if (face >= m_aFaceOf.size())
                continue;
            int &at = m_aFaceOf[face];
            if (at < 0) {
                at = int(m_aFaces.size());
                Face record{face, 0, {}, {-1, -1, -1, -1}};
                record.corners = mesh.FaceCorners(face, record.vertex);
                for (unsigned c = 0; c < record.corners; ++c)
                    if (record.vertex[c] < m_aMovedOf.size())
                        record.moved[c] = m_aMovedOf[record.vertex[c]];
                m_aFaces.push_back(record);
            }
            m_aFacesOf[i] = unsigned(at);  // from here on an index in m_aFaces
        }
        moved.endFace = unsigned(m_aFacesOf.size());
    }
}

bool FoldGuard::TurnsTooFar(Mesh &mesh, const Face &face) const
{
    General::Vector was[4], now[4];
    for (unsigned c = 0; c < face.corners; ++c) {
        was[c] = mesh.OriginalVertex(face.vertex[c]).m_vPosition;
        if (face.moved[c] < 0) {
            now[c] = mesh.m_pVertices[face.vertex[c]].m_vPosition;
        } else {
            const Moved &m = m_aMoved[unsigned(face.moved[c])];
            now[c] = m.before + (m.after - m.before) * m.scale;
        }
    }
    // The face's normal as a fold is judged, and for a quad also the normal at each corner,
    // since a quad is drawn as two triangles.
    const auto turned = [](const General::Vector &a, const General::Vector &b) {
        const float wasLength = a.Length(), nowLength = b.Length();
        if (!(wasLength > 0.0f))
            return false;  // a face with no area before the stroke has no side to turn over from
        return !(a.Dot(b) >= kLeastCosine * wasLength * nowLength) || !(nowLength > 0.0f);
    };
    if (face.corners == 3)
        return turned((was[1] - was[0]).Cross(was[2] - was[0]), (now[1] - now[0]).Cross(now[2] - now[0]));
    if (turned((was[2] - was[0]).Cross(was[3] - was[1]), (now[2] - now[0]).Cross(now[3] - now[1])))
        return true;
    for (unsigned c = 0; c < 4; ++c) {
        const unsigned next = (c + 1) % 4, last = (c + 3) % 4;
        if (turned((was[next] - was[c]).Cross(was[last] - was[c]), (now[next] - now[c]).Cross(now[last] - now[c])))
            return true;
    }
    return false;
}

void FoldGuard::FindScales(Mesh &mesh)
{
    if (m_aMoved.empty())
        return;
    for (Moved &m : m_aMoved)
        m.after = mesh.m_pVertices[m.vertex].m_vPosition;
    GatherFaces(mesh);
    // Every face is tried once; a face is tried again only when a corner of it was scaled
    // back since. Each try that fails lowers the scale of a moved corner (at most five times
    // each before it reaches 0), and a face none of whose corners moves any more is as the
    // last dab left it: the loop ends.
    m_aPending.resize(m_aFaces.size());
    m_aQueued.assign(m_aFaces.size(), 1);
    for (unsigned f = 0; f < m_aFaces.size(); ++f)
        m_aPending[f] = f;
    while (!m_aPending.empty()) {
        const unsigned f = m_aPending.back();
        m_aPending.pop_back();
        m_aQueued[f] = 0;
        const Face &face = m_aFaces[f];
        if (!TurnsTooFar(mesh, face))
            continue;
        for (unsigned c = 0; c < face.corners; ++c) {
            if (face.moved[c] < 0)
                continue;
            Moved &m = m_aMoved[unsigned(face.moved[c])];
            if (m.scale == 0.0f)
                continue;
            m.scale = m.scale > kSmallestScale ? m.scale * 0.5f : 0.0f;
            for (unsigned i = m.firstFace; i < m.endFace; ++i)
                if (const unsigned g = m_aFacesOf[i]; !m_aQueued[g]) {
                    m_aQueued[g] = 1;
                    m_aPending.push_back(g);
                }
        }
    }
}

}  // namespace Operations
