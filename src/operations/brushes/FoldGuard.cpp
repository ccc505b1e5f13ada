#include "operations/brushes/FoldGuard.h"

#include "mesh/core/AdjacentVertexEnumerator.h"
#include "mesh/core/Mesh.h"

#include <cmath>

namespace Operations {

namespace {
// The faces around a vertex, each once.
class FacesAround : public AdjacentVertexEnumerator {
public:
    std::vector<unsigned> m_aFaces;
    void OnAdjacentVertex(Mesh &, unsigned, unsigned face) override
    {
        for (const unsigned known : m_aFaces)
            if (known == face)
                return;
        m_aFaces.push_back(face);
    }
};

// Halving a move this often leaves it too small to matter: it is then taken back whole, so
// that the scaling back ends.
constexpr float kSmallestScale = 1.0f / 16.0f;
}  // namespace

void FoldGuard::Begin()
{
    m_aMoved.clear();
    m_mIndex.clear();
    m_aFaces.clear();
    m_aFacesOf.clear();
}

void FoldGuard::Note(unsigned vertex, unsigned face, const General::Vector &before, const General::Vector &change)
{
    const auto [at, added] = m_mIndex.try_emplace(vertex, unsigned(m_aMoved.size()));
    if (added)
        m_aMoved.push_back(Moved{vertex, face, before, before, change, 1.0f});
    else
        m_aMoved[at->second].change += change;
}

void FoldGuard::GatherFaces(Mesh &mesh)
{
    std::unordered_map<unsigned, unsigned> known;  // face -> index in m_aFaces
    m_aFacesOf.assign(m_aMoved.size(), {});
    FacesAround around;
    for (unsigned m = 0; m < m_aMoved.size(); ++m) {
        around.m_aFaces.clear();
        mesh.EnumerateAdjacentVertices(around, m_aMoved[m].vertex, m_aMoved[m].face);
        for (const unsigned face : around.m_aFaces) {
            const auto [at, added] = known.try_emplace(face, unsigned(m_aFaces.size()));
            if (added) {
                Face record{face, 0, {}, {-1, -1, -1, -1}};
                record.corners = mesh.FaceCorners(face, record.vertex);
                for (unsigned c = 0; c < record.corners; ++c)
                    if (const auto moved = m_mIndex.find(record.vertex[c]); moved != m_mIndex.end())
                        record.moved[c] = int(moved->second);
                m_aFaces.push_back(record);
            }
            m_aFacesOf[m].push_back(at->second);
        }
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
    std::vector<unsigned> pending(m_aFaces.size());
    std::vector<char> queued(m_aFaces.size(), 1);
    for (unsigned f = 0; f < m_aFaces.size(); ++f)
        pending[f] = f;
    while (!pending.empty()) {
        const unsigned f = pending.back();
        pending.pop_back();
        queued[f] = 0;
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
            for (const unsigned g : m_aFacesOf[unsigned(face.moved[c])])
                if (!queued[g]) {
                    queued[g] = 1;
                    pending.push_back(g);
                }
        }
    }
}

}  // namespace Operations
