#pragma once
// Keeps a dab of a push from turning any face over. The dab's moves are noted as it makes
// them; then each face holding a moved vertex, from the vertex's list of faces (so every fan
// at a vertex where sheets meet), is compared with the same face before the stroke, and wherever one has turned too far, the moves of its corners are scaled back
// (halved, and after a few halvings taken back whole) until no face has; the shares kept are
// then evened out over neighbours, never raised, and lowered again where a face still turns
// too far, so that neighbours keep alike shares of a smooth push. A face whose moved
// corners are all taken back is as the last dab left it, and the last dab left every face
// within the bound (the first started from the stroke's own faces), so the scaling back
// always ends with every face within it, whatever the shape: a thin part, a groove or a
// crease narrower than any measure of the brush.

#include "foundation/math/Vector.h"
#include "mesh/core/VertexFaces.h"

#include <cstdint>
#include <vector>

class Mesh;

namespace Operations {

class FoldGuard {
public:
    // A face may turn by at most this much from how the stroke found it: its cosine. A face
    // turned by a right angle or more is folded over; the margin keeps it well short of that.
    static constexpr float kLeastCosine = 0.5f;

    // The guard dabs share: strokes run one at a time, on one thread, and its tables, as
    // long as the largest mesh's vertex and face counts, are made once.
    static FoldGuard &Shared();

    // Forgets the last dab's moves.
    void Begin();
    // The vertex at `before` is about to move by `change` (what the kernel asked for, before
    // a layer's strength scales it), reached through `face`.
    void Note(Mesh &mesh, unsigned vertex, unsigned face, const General::Vector &before, const General::Vector &change);
    // Asks the cache for what noting a move of `vertex` reads, a few vertices ahead of it.
    void Expect(unsigned vertex) const
    {
        if (vertex < m_aSlotOf.size())
            __builtin_prefetch(m_aSlotOf.data() + vertex);
    }
    // After the moves: calls undo(vertex, face, change) with the share of each noted change
    // to take back, for every vertex whose faces would otherwise turn over.
    template <class Undo>
    void ScaleBack(Mesh &mesh, Undo &&undo)
    {
        FindScales(mesh);
        for (size_t i = 0; i < m_aMoved.size(); ++i)
            if (m_aScale[i] < 1.0f)
                undo(m_aMoved[i].vertex, m_aMoved[i].face, m_aMoved[i].change * (1.0f - m_aScale[i]));
        Begin();
    }

private:
    struct Moved {
        unsigned vertex, face;
        General::Vector change;
    };
    // Where a corner was before the dab and its move in it (0 for a corner the dab did not
    // move): a share s of its move puts it at before + move * s. Each padded to four floats,
    // so that a try loads a corner's whole vector at once.
    struct alignas(16) Place {
        General::Vector before;
        float unusedBefore = 0.0f;
        General::Vector move;
        float unusedMove = 0.0f;
        Place(const General::Vector &b, const General::Vector &m) : before(b), move(m) {}
    };
    // The normals a face is judged by: a triangle's, or a quad's across its diagonals; and a
    // quad's at each corner, by component, so that the four are worked out side by side.
    struct Judged {
        General::Vector across;
        float x[4], y[4], z[4];
    };
    // A face's corners are slots (-1 past a triangle's third): the slots below the moved count
    // are the moved vertices, in m_aMoved's order; the others are corners the dab left. The
    // record holds only what every try reads, so that the faces of a large dab stay near.
    struct Face {
        int slot[4];
        unsigned corners;
        // Its normals before the stroke and their squared lengths (across, then at each
        // corner): they hold for the whole dab.
        Judged was;
        float wasSquared[5];
    };
    // The normals of a face of N corners at `p`.
    template <unsigned N>
    static void Judge(const General::Vector *p, Judged &normals);
    std::vector<Moved> m_aMoved;
    // Per slot: its place and move, the share of its move it keeps (1 for a corner not moved),
    // where it was before the stroke and its vertex.
    std::vector<Place> m_aPlace;
    std::vector<float> m_aScale;
    std::vector<General::Vector> m_aOriginal;
    std::vector<unsigned> m_aSlotVertex;
    std::vector<Face> m_aFaces;
    std::vector<unsigned> m_aFaceIds;  // per record, its face in the mesh
    // The faces of moved vertex k, every face holding it: m_aFacesOf[m_aStarStart[k],
    // m_aStarStart[k + 1]). A face with a moved corner is among that corner's faces, so it
    // is tried when gathered and again whenever that corner is lowered.
    std::vector<unsigned> m_aFacesOf, m_aStarStart;
    // Per gathered face: the moved vertex (its index in m_aMoved) whose faces took it last,
    // so that a walk meeting a face twice lists it once.
    std::vector<unsigned> m_aListedBy;
    // Per vertex and per face of the mesh: its slot or its index in m_aFaces, -1 for none;
    // only the entries of the current dab are ever set, and Begin clears them again.
    std::vector<int> m_aSlotOf, m_aFaceOf;
    std::vector<unsigned> m_aPending;
    std::vector<char> m_aQueued;

    bool IsMoved(int slot) const { return slot >= 0 && size_t(slot) < m_aMoved.size(); }
    // The slot of a corner the dab did not move, made at its first face.
    int StillSlot(Mesh &mesh, unsigned vertex);
    // Gathers the faces around the moved vertices and queues those that turn too far.
    void GatherFaces(Mesh &mesh);
    // Over the face store of the mesh's type: no call per face of a walk.
    template <class Faces>
    void GatherFrom(Mesh &mesh, const Faces &faces);
    // Whether the face of `corners` corners at `indices` holds `vertex`.
    static bool Holds(const uint32_t *indices, unsigned corners, unsigned vertex);
    // The faces of each vertex of the mesh the last dab was on, kept while its faces stand.
    VertexFaces m_cVertexFaces;
    // Records the face of N corners of the mesh's `indices` and tries it with whole moves; its
    // index in m_aFaces.
    template <unsigned N>
    int Record(Mesh &mesh, unsigned face, const uint32_t *indices);
    void FindScales(Mesh &mesh);
    // Lowers the scales of the pending faces' corners until none turns too far.
    void Lower(Mesh &mesh);
    // Twice: each scale takes the least around it (its faces' moved corners), then the mean of
    // those least values around it, which is never above its own. Whether any scale was below 1.
    bool SmoothScales();
    static constexpr int kSmoothPasses = 2;
    std::vector<float> m_aLow;  // SmoothScales' least values, per moved vertex
    std::vector<float> m_aFound;  // the scales as the faces alone set them, before smoothing
    std::vector<unsigned> m_aNear;  // the moved vertices smoothing may change, as indices in m_aMoved
    std::vector<char> m_aMark;      // per moved vertex: whether it is in m_aNear
    // Per vertex of m_aNear, the moved corners of its faces, one entry a face it shares with
    // each: m_aRing[m_aRingStart[k], m_aRingStart[k + 1]).
    std::vector<unsigned> m_aRing, m_aRingStart;
    // Whether `face` turns past the bound with its corners at their slots' shares of their moves.
    bool TurnsTooFar(const Face &face) const;
};

}  // namespace Operations
