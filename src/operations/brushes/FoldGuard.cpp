#include "operations/brushes/FoldGuard.h"

#include "mesh/core/Mesh.h"
#include "mesh/core/VertexStar.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <type_traits>

namespace Operations {

namespace {
// Halving a move this often leaves it too small to matter: it is then taken back whole, so
// that the scaling back ends.
constexpr float kSmallestScale = 1.0f / 16.0f;

float Lowered(float scale) { return scale > kSmallestScale ? scale * 0.5f : 0.0f; }

// Asks for the cache lines of a record about to be read (two: a face's record spans them).
void Prefetch(const void *record)
{
    __builtin_prefetch(record);
    __builtin_prefetch(static_cast<const char *>(record) + 64);
}

// Four vectors side by side, by component.
struct Lanes {
    __m128 x, y, z;
};

// Each lane's x * o.x + y * o.y + z * o.z, summed in General::Vector::Dot's order.
__m128 Dot(const Lanes &a, const Lanes &b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

// The normals at a quad's corners p, (p[c + 1] - p[c]) × (p[c + 3] - p[c]) in lane c, worked
// out as General::Vector's operators do, so that each lane holds what they would give.
Lanes CornerNormals(const Lanes &p)
{
    const auto next = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1)); };
    const auto last = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3)); };
    const __m128 ax = _mm_sub_ps(next(p.x), p.x), ay = _mm_sub_ps(next(p.y), p.y), az = _mm_sub_ps(next(p.z), p.z);
    const __m128 bx = _mm_sub_ps(last(p.x), p.x), by = _mm_sub_ps(last(p.y), p.y), bz = _mm_sub_ps(last(p.z), p.z);
    return Lanes{_mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by)), _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz)),
                 _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx))};
}

// Whether any of the first `lanes` normals turned past the bound: its cosine against the
// normal before the stroke below kLeastCosine, from their squared lengths and their dot. Tried
// squared and in doubles: no root, and no overflow for a huge face. A face with no area before
// the stroke has no side to turn over from.
bool AnyPast(__m128 wasSquared, __m128 nowSquared, __m128 dot, unsigned lanes)
{
    const __m128d bound = _mm_set1_pd(double(FoldGuard::kLeastCosine * FoldGuard::kLeastCosine));
    const __m128d zero = _mm_setzero_pd();
    int past = 0;
    for (unsigned half = 0; 2 * half < lanes; ++half) {
        const __m128d was = _mm_cvtps_pd(wasSquared), now = _mm_cvtps_pd(nowSquared), d = _mm_cvtps_pd(dot);
        const __m128d within = _mm_and_pd(_mm_cmpgt_pd(d, zero),
                                          _mm_cmpge_pd(_mm_mul_pd(d, d), _mm_mul_pd(_mm_mul_pd(bound, was), now)));
        past |= _mm_movemask_pd(_mm_andnot_pd(within, _mm_cmpgt_pd(was, zero))) << (2 * half);
        wasSquared = _mm_movehl_ps(wasSquared, wasSquared);
        nowSquared = _mm_movehl_ps(nowSquared, nowSquared);
        dot = _mm_movehl_ps(dot, dot);
    }
    return (past & ((1 << lanes) - 1)) != 0;
}

}  // namespace

FoldGuard &FoldGuard::Shared()
{
    static FoldGuard guard;
    return guard;
}

void FoldGuard::Begin()
{
    for (const unsigned vertex : m_aSlotVertex)
        if (vertex < m_aSlotOf.size())
            m_aSlotOf[vertex] = -1;
    for (const unsigned face : m_aFaceIds)
        m_aFaceOf[face] = -1;
    m_aMoved.clear();
    m_aPlace.clear();
    m_aScale.clear();
    m_aOriginal.clear();
    m_aSlotVertex.clear();
    m_aFaces.clear();
    m_aFaceIds.clear();
    m_aFacesOf.clear();
    m_aStarStart.clear();
    m_aListedBy.clear();
}

void FoldGuard::Note(Mesh &mesh, unsigned vertex, unsigned face, const General::Vector &before,
                     const General::Vector &change)
{
    if (m_aSlotOf.size() < mesh.m_iVertexCount)
        m_aSlotOf.resize(mesh.m_iVertexCount, -1);
    if (vertex >= m_aSlotOf.size())
        return;
    int &at = m_aSlotOf[vertex];
    if (at >= 0) {
        m_aMoved[unsigned(at)].change += change;
    } else if (!(change == General::Vector(0, 0, 0))) {
        // A vertex left where it was turns no face: its faces are not looked at for it.
        at = int(m_aMoved.size());
        m_aMoved.push_back(Moved{vertex, face, change});
        m_aPlace.push_back(Place{before, General::Vector(0, 0, 0)});
        m_aScale.push_back(1.0f);
        m_aOriginal.push_back(mesh.OriginalVertex(vertex).m_vPosition);
        m_aSlotVertex.push_back(vertex);
    }
}

int FoldGuard::StillSlot(Mesh &mesh, unsigned vertex)
{
    const int slot = int(m_aPlace.size());
    m_aPlace.push_back(Place{mesh.m_pVertices[vertex].m_vPosition, General::Vector(0, 0, 0)});
    m_aScale.push_back(1.0f);
    m_aOriginal.push_back(mesh.OriginalVertex(vertex).m_vPosition);
    m_aSlotVertex.push_back(vertex);
    if (vertex < m_aSlotOf.size())
        m_aSlotOf[vertex] = slot;
    return slot;
}

void FoldGuard::GatherFaces(Mesh &mesh)
{
    if (m_aFaceOf.size() < mesh.m_iFaceCount)
        m_aFaceOf.resize(mesh.m_iFaceCount, -1);
    mesh.WithFaces([&](const auto &faces) { GatherFrom(mesh, faces); });
}

template <class Faces>
void FoldGuard::GatherFrom(Mesh &mesh, const Faces &faces)
{
    using FaceRecord = std::remove_cv_t<std::remove_reference_t<decltype(faces.GetBuffer()[0])>>;
    constexpr unsigned n = FaceRecord::kCorners;
    const unsigned faceCount = std::min(mesh.m_iFaceCount, faces.GetItemCount());
    const FaceRecord *records = faces.GetBuffer();
    // A walk round a vertex from the face it was reached through finds the faces of that fan
    // alone: where sheets meet at the vertex only, the faces of the others are then found in
    // the vertex's list of faces, so that every face holding a moved vertex is tried. The walk
    // goes first, so that a vertex with one fan has its faces tried in the order they always were.
    const bool listed = m_cVertexFaces.Update(mesh);
    bool open = false;
    constexpr unsigned kAhead = 4;
    for (unsigned k = 0; k < m_aMoved.size(); ++k) {
        const unsigned vertex = m_aMoved[k].vertex;
        if (k + kAhead < m_aMoved.size()) {
            if (m_aMoved[k + kAhead].face < faceCount)
                __builtin_prefetch(records + m_aMoved[k + kAhead].face);
            if (listed && m_cVertexFaces.Has(m_aMoved[k + kAhead].vertex))
                __builtin_prefetch(m_cVertexFaces.First(m_aMoved[k + kAhead].vertex));
        }
        const auto list = [&](unsigned face) {
            int &at = m_aFaceOf[face];
            if (at < 0)
                at = Record<n>(mesh, face, records[face].m_iIndices);
            else if (m_aListedBy[unsigned(at)] == k)
                return;  // met again: the walk's start where it turned back at an open edge, or
                         // a face of the walk met again in the list
            m_aListedBy[unsigned(at)] = k;
            m_aFacesOf.push_back(unsigned(at));  // an index in m_aFaces
        };
        m_aStarStart.push_back(unsigned(m_aFacesOf.size()));
        VertexStar::Walk(faces, faceCount, vertex, m_aMoved[k].face, open, [&](unsigned, unsigned face) { list(face); });
        if (!listed || !m_cVertexFaces.Has(vertex))
            continue;
        for (const uint32_t *face = m_cVertexFaces.First(vertex); face != m_cVertexFaces.Last(vertex); ++face) {
            const int at = *face < faceCount ? m_aFaceOf[*face] : -1;
            if (at >= 0 && m_aListedBy[unsigned(at)] == k)
                continue;
            // A list made before the faces changed would name faces without the vertex.
            if (TV_CHECK(*face < faceCount && Holds(records[*face].m_iIndices, n, vertex)))
                list(*face);
        }
    }
    m_aStarStart.push_back(unsigned(m_aFacesOf.size()));
}

bool FoldGuard::Holds(const uint32_t *indices, unsigned corners, unsigned vertex)
{
    for (unsigned c = 0; c < corners; ++c)
        if ((indices[c] & MeshFlags::kIndexMask) == vertex)
            return true;
    return false;
}

template <unsigned N>
int FoldGuard::Record(Mesh &mesh, unsigned face, const uint32_t *indices)
{
    const int at = int(m_aFaces.size());
    Face record;
    record.corners = N;
    General::Vector was[N];
    for (unsigned c = 0; c < 4; ++c) {
        if (c >= N) {
            record.slot[c] = -1;
            continue;
        }
        const unsigned vertex = indices[c] & MeshFlags::kIndexMask;
        int slot = vertex < m_aSlotOf.size() ? m_aSlotOf[vertex] : -1;
        if (slot < 0)
            slot = StillSlot(mesh, vertex);
        record.slot[c] = slot;
        was[c] = m_aOriginal[unsigned(slot)];
    }
    Judge<N>(was, record.was);
    record.wasSquared[0] = record.was.across.Dot(record.was.across);
    const Lanes corners{_mm_loadu_ps(record.was.x), _mm_loadu_ps(record.was.y), _mm_loadu_ps(record.was.z)};
    _mm_storeu_ps(record.wasSquared + 1, Dot(corners, corners));
    m_aFaces.push_back(record);
    m_aFaceIds.push_back(face);
    // Tried at once, while its corners are at hand: every move is whole yet.
    const bool turns = TurnsTooFar(m_aFaces.back());
    m_aQueued.push_back(turns);
    m_aListedBy.push_back(0);
    if (turns)
        m_aPending.push_back(unsigned(at));
    return at;
}

bool FoldGuard::TurnsTooFar(const Face &face) const
{
    // A corner the dab did not move stays where it was, whatever its share: its move is 0.
    // Past a triangle's third corner, every lane is 0.
    static_assert(sizeof(General::Vector) == 3 * sizeof(float) && sizeof(Place) == 8 * sizeof(float));
    __m128 before[4], move[4];
    float scales[4];
    for (unsigned c = 0; c < 4; ++c) {
        if (face.slot[c] < 0) {
            before[c] = move[c] = _mm_setzero_ps();
            scales[c] = 1.0f;
            continue;
        }
        const float *place = &m_aPlace[unsigned(face.slot[c])].before.x;
        before[c] = _mm_load_ps(place);
        move[c] = _mm_load_ps(place + 4);
        scales[c] = m_aScale[unsigned(face.slot[c])];
    }
    _MM_TRANSPOSE4_PS(before[0], before[1], before[2], before[3]);
    _MM_TRANSPOSE4_PS(move[0], move[1], move[2], move[3]);
    const __m128 share = _mm_setr_ps(scales[0], scales[1], scales[2], scales[3]);
    const Lanes now{_mm_add_ps(before[0], _mm_mul_ps(move[0], share)), _mm_add_ps(before[1], _mm_mul_ps(move[1], share)),
                    _mm_add_ps(before[2], _mm_mul_ps(move[2], share))};
    float x[4], y[4], z[4];
    _mm_storeu_ps(x, now.x);
    _mm_storeu_ps(y, now.y);
    _mm_storeu_ps(z, now.z);
    const General::Vector p[4] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}, {x[3], y[3], z[3]}};
    const General::Vector across =
        face.corners == 3 ? (p[1] - p[0]).Cross(p[2] - p[0]) : (p[2] - p[0]).Cross(p[3] - p[1]);
    const bool turned = AnyPast(_mm_set_ss(face.wasSquared[0]), _mm_set_ss(across.Dot(across)),
                                _mm_set_ss(face.was.across.Dot(across)), 1);
    if (face.corners == 3)
        return turned;
    const Lanes normals = CornerNormals(now);
    const Lanes was{_mm_loadu_ps(face.was.x), _mm_loadu_ps(face.was.y), _mm_loadu_ps(face.was.z)};
    return AnyPast(_mm_loadu_ps(face.wasSquared + 1), Dot(normals, normals), Dot(was, normals), 4) || turned;
}

template <unsigned N>
void FoldGuard::Judge(const General::Vector *p, Judged &normals)
{
    if constexpr (N == 3) {
        normals.across = (p[1] - p[0]).Cross(p[2] - p[0]);
        std::fill(std::begin(normals.x), std::end(normals.x), 0.0f);
        std::fill(std::begin(normals.y), std::end(normals.y), 0.0f);
        std::fill(std::begin(normals.z), std::end(normals.z), 0.0f);
    } else {
        normals.across = (p[2] - p[0]).Cross(p[3] - p[1]);
        const Lanes corners = CornerNormals(Lanes{_mm_setr_ps(p[0].x, p[1].x, p[2].x, p[3].x),
                                                  _mm_setr_ps(p[0].y, p[1].y, p[2].y, p[3].y),
                                                  _mm_setr_ps(p[0].z, p[1].z, p[2].z, p[3].z)});
        _mm_storeu_ps(normals.x, corners.x);
        _mm_storeu_ps(normals.y, corners.y);
        _mm_storeu_ps(normals.z, corners.z);
    }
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
    // Breadth first from the lowered ones; each listed vertex's moved corners around it are
    // listed as it is reached, and those of the rings but the last are listed in turn.
    m_aRing.clear();
    m_aRingStart.clear();
    size_t ringEnd = m_aNear.size();
    int ring = 0;
    for (size_t at = 0; at < m_aNear.size(); ++at) {
        if (at == ringEnd) {
            ++ring;
            ringEnd = m_aNear.size();
        }
        const bool grows = ring < 2 * kSmoothPasses + 1;
        const unsigned i = m_aNear[at];
        m_aRingStart.push_back(unsigned(m_aRing.size()));
        for (unsigned k = m_aStarStart[i]; k < m_aStarStart[i + 1]; ++k) {
            const Face &face = m_aFaces[m_aFacesOf[k]];
            for (unsigned c = 0; c < face.corners; ++c) {
                if (!IsMoved(face.slot[c]))
                    continue;
                const unsigned corner = unsigned(face.slot[c]);
                if (corner != i)
                    m_aRing.push_back(corner);
                if (grows && !m_aMark[corner]) {
                    m_aMark[corner] = 1;
                    m_aNear.push_back(corner);
                }
            }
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
        m_aPlace[i].move = mesh.m_pVertices[m_aMoved[i].vertex].m_vPosition - m_aPlace[i].before;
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
        if (m_aScale[i] < m_aFound[i])
            for (unsigned k = m_aStarStart[i]; k < m_aStarStart[i + 1]; ++k)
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
        // A large dab's faces outgrow the nearest cache: the next one is fetched meanwhile.
        if (!m_aPending.empty())
            Prefetch(&m_aFaces[m_aPending.back()]);
        const Face &face = m_aFaces[f];
        if (!TurnsTooFar(face))
            continue;
        for (unsigned c = 0; c < face.corners; ++c) {
            if (!IsMoved(face.slot[c]))
                continue;
            const unsigned slot = unsigned(face.slot[c]);
            float &scale = m_aScale[slot];
            if (scale == 0.0f)
                continue;
            scale = Lowered(scale);
            for (unsigned i = m_aStarStart[slot]; i < m_aStarStart[slot + 1]; ++i)
                if (const unsigned g = m_aFacesOf[i]; !m_aQueued[g]) {
                    m_aQueued[g] = 1;
                    m_aPending.push_back(g);
                }
        }
    }
}

}  // namespace Operations
