#include "operations/brushes/FoldGuard.h"

#include "mesh/core/AdjacentVertexEnumerator.h"
#include "mesh/core/Mesh.h"

#include <algorithm>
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

float Lowered(float scale) { return scale > kSmallestScale ? scale * 0.5f : 0.0f; }

// The normals a face is judged by, from its corners' places: a triangle's; a quad's across its
// diagonals, then at each corner. Returns how many.
unsigned Normals(const General::Vector *p, unsigned corners, General::Vector *normals)
{
    if (corners == 3) {
        normals[0] = (p[1] - p[0]).Cross(p[2] - p[0]);
        return 1;
    }
    normals[0] = (p[2] - p[0]).Cross(p[3] - p[1]);
    for (unsigned c = 0; c < 4; ++c)
        normals[c + 1] = (p[(c + 1) % 4] - p[c]).Cross(p[(c + 3) % 4] - p[c]);
    return 5;
}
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
    m_aPlace.clear();
    m_aScale.clear();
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
    if (at >= 0) {
        m_aMoved[unsigned(at)].change += change;
    } else if (!(change == General::Vector(0, 0, 0))) {
        // A vertex left where it was turns no face: its faces are not looked at for it.
        at = int(m_aMoved.size());
        m_aMoved.push_back(Moved{vertex, face, mesh.OriginalVertex(vertex).m_vPosition, change, 0, 0});
        m_aPlace.push_back(Place{before, before});
        m_aScale.push_back(1.0f);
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
                // Tried at once, while its corners are at hand: every move is whole yet.
                at = int(m_aFaces.size());
                Face &record = m_aFaces.emplace_back();
                record.face = face;
                std::fill(std::begin(record.moved), std::end(record.moved), -1);
                record.corners = mesh.FaceCorners(face, record.vertex);
                General::Vector was[4];
                for (unsigned c = 0; c < record.corners; ++c) {
                    record.moved[c] = record.vertex[c] < m_aMovedOf.size() ? m_aMovedOf[record.vertex[c]] : -1;
                    was[c] = record.moved[c] < 0 ? mesh.OriginalVertex(record.vertex[c]).m_vPosition
                                                 : m_aMoved[unsigned(record.moved[c])].original;
                }
                Normals(was, record.corners, record.was);
                static constexpr float kWhole[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                const bool turns = TurnsTooFar(mesh, record, kWhole);
                m_aQueued.push_back(turns);
                if (turns)
                    m_aPending.push_back(unsigned(at));
            }
            m_aFacesOf[i] = unsigned(at);  // from here on an index in m_aFaces
        }
        moved.endFace = unsigned(m_aFacesOf.size());
    }
}

bool FoldGuard::TurnsTooFar(Mesh &mesh, const Face &face, const float *scales) const
{
    General::Vector now[4];
    for (unsigned c = 0; c < face.corners; ++c) {
        if (face.moved[c] < 0) {
            now[c] = mesh.m_pVertices[face.vertex[c]].m_vPosition;
        } else {
            const Place &p = m_aPlace[unsigned(face.moved[c])];
            now[c] = p.before + (p.after - p.before) * scales[c];
        }
    }
    General::Vector nowNormals[5];
    const unsigned count = Normals(now, face.corners, nowNormals);
    for (unsigned i = 0; i < count; ++i) {
        const General::Vector &a = face.was[i], &b = nowNormals[i];
        // cos >= k, squared and in doubles: no root, and no overflow for a huge face. A face
        // with no area before the stroke has no side to turn over from.
        const double wasSquared = double(a.Dot(a)), nowSquared = double(b.Dot(b)), dot = double(a.Dot(b));
        if (wasSquared > 0.0 &&
            (!(dot > 0.0) || !(dot * dot >= double(kLeastCosine * kLeastCosine) * wasSquared * nowSquared)))
            return true;
    }
    return false;
}

bool FoldGuard::SmoothScales()
{
    const size_t count = m_aMoved.size();
    // Only the vertices a few rings around a lowered one can change: two rings a pass, and one
    // more whose least value a mean reads.
    m_aNear.clear();
    m_aMark.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (m_aScale[i] < 1.0f) {
            m_aMark[i] = 1;
            m_aNear.push_back(unsigned(i));
        }
    if (m_aNear.empty())
        return false;
    size_t from = 0;
    for (int ring = 0; ring < 2 * kSmoothPasses + 1; ++ring) {
        const size_t to = m_aNear.size();
        for (size_t at = from; at < to; ++at) {
            const Moved &m = m_aMoved[m_aNear[at]];
            for (unsigned k = m.firstFace; k < m.endFace; ++k) {
                const Face &face = m_aFaces[m_aFacesOf[k]];
                for (unsigned c = 0; c < face.corners; ++c)
                    if (face.moved[c] >= 0 && !m_aMark[unsigned(face.moved[c])]) {
                        m_aMark[unsigned(face.moved[c])] = 1;
                        m_aNear.push_back(unsigned(face.moved[c]));
                    }
            }
        }
        from = to;
    }
    // The moved corners around each, read by every pass below.
    m_aRing.clear();
    m_aRingStart.clear();
    for (const unsigned i : m_aNear) {
        m_aRingStart.push_back(unsigned(m_aRing.size()));
        const Moved &m = m_aMoved[i];
        for (unsigned k = m.firstFace; k < m.endFace; ++k) {
            const Face &face = m_aFaces[m_aFacesOf[k]];
            for (unsigned c = 0; c < face.corners; ++c)
                if (face.moved[c] >= 0 && unsigned(face.moved[c]) != i)
                    m_aRing.push_back(unsigned(face.moved[c]));
        }
    }
    m_aRingStart.push_back(unsigned(m_aRing.size()));
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
        m_aLow = m_aScale;
        for (size_t k = 0; k < m_aNear.size(); ++k) {
            float low = m_aScale[m_aNear[k]];
            for (unsigned r = m_aRingStart[k]; r < m_aRingStart[k + 1]; ++r)
                low = std::min(low, m_aScale[m_aRing[r]]);
            m_aLow[m_aNear[k]] = low;
        }
        for (size_t k = 0; k < m_aNear.size(); ++k) {
            const unsigned i = m_aNear[k];
            float sum = m_aLow[i];
            for (unsigned r = m_aRingStart[k]; r < m_aRingStart[k + 1]; ++r)
                sum += m_aLow[m_aRing[r]];
            m_aScale[i] = std::min(m_aScale[i], sum / float(m_aRingStart[k + 1] - m_aRingStart[k] + 1));
        }
    }
    return true;
}

void FoldGuard::FindScales(Mesh &mesh)
{
    if (m_aMoved.empty())
        return;
    for (size_t i = 0; i < m_aMoved.size(); ++i)
        m_aPlace[i].after = mesh.m_pVertices[m_aMoved[i].vertex].m_vPosition;
    m_aPending.clear();
    m_aQueued.clear();
    GatherFaces(mesh);
    Lower(mesh);
    // Shares found face by face differ from one vertex to the next on a scan, and neighbours
    // kept to different shares of a smooth push leave a pitted, fur-like band: the shares are
    // smoothed, never raised, then lowered again wherever a face still turns too far.
    m_aFound = m_aScale;
    if (!SmoothScales())
        return;
    // Only a face with a corner lowered since may turn too far now.
    for (const unsigned i : m_aNear) {
        const Moved &m = m_aMoved[i];
        if (m_aScale[i] < m_aFound[i])
            for (unsigned k = m.firstFace; k < m.endFace; ++k)
                if (const unsigned g = m_aFacesOf[k]; !m_aQueued[g]) {
                    m_aQueued[g] = 1;
                    m_aPending.push_back(g);
                }
    }
    Lower(mesh);
}

void FoldGuard::Lower(Mesh &mesh)
{
    // Every face is tried once, as it is gathered; a face is tried again only when a corner of
    // it was scaled back since. Each try that fails lowers the scale of its moved corners (at
    // most five times each before it reaches 0), and a face none of whose corners moves any
    // more is as the last dab left it: the loop ends. Lowering a failing face's corners one
    // step at a time spreads the scaling back over the faces around: lowering them at once as
    // far as the face alone needs left up to twice as many faces turned by more than 30 degrees.
    while (!m_aPending.empty()) {
        const unsigned f = m_aPending.back();
        m_aPending.pop_back();
        m_aQueued[f] = 0;
        const Face &face = m_aFaces[f];
        float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (unsigned c = 0; c < face.corners; ++c)
            if (face.moved[c] >= 0)
                scales[c] = m_aScale[unsigned(face.moved[c])];
        if (!TurnsTooFar(mesh, face, scales))
            continue;
        for (unsigned c = 0; c < face.corners; ++c) {
            if (face.moved[c] < 0)
                continue;
            float &scale = m_aScale[unsigned(face.moved[c])];
            if (scale == 0.0f)
                continue;
            scale = Lowered(scale);
            const Moved &m = m_aMoved[unsigned(face.moved[c])];
            for (unsigned i = m.firstFace; i < m.endFace; ++i)
                if (const unsigned g = m_aFacesOf[i]; !m_aQueued[g]) {
                    m_aQueued[g] = 1;
                    m_aPending.push_back(g);
                }
        }
    }
}

}  // namespace Operations
