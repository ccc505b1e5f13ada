#pragma once
// A level that holds part of its faces names them, and the points it made on them, by the
// numbers of the faces below: child c of face g is face g × k + c, the point on g's centre
// is vertex faceBase + g and the point on the edge of g's slot s is vertex edgeBase +
// g × k + s, taken from whichever of the edge's two faces gives the lower number. When the
// whole level below moves its faces to other numbers (a delete closes the gaps it leaves),
// the level above takes the same moves: its face and vertex maps, the neighbours it names
// by number, the faces it keeps for an undo and the selection sets follow.
//
// A face the delete took keeps a number past the level's faces; the points only such faces
// use are numbered past the level's bound, (1 + k) numbers to each such face, so that no
// number is named twice and the undo, moving the faces back, gives every number back.

#include <QString>

#include <cstdint>
#include <vector>

class SubdivLevel;

class LevelRenumbering {
public:
    // Why the level above `below` cannot follow its faces to new numbers (one sentence, the
    // level above its subject); empty when it can, or when no level above names them. A level
    // with a level of its own above it, faces on the hard drive or layer records named by its
    // vertex numbers cannot.
    static QString Refusal(const SubdivLevel &below);

    // Notes the neighbours of `below`'s faces before they move, when a level above names them.
    explicit LevelRenumbering(SubdivLevel &below);

    // The faces moved: the face at f is at to[f] now, over every record the level keeps. The
    // level above, when it holds part of its faces, follows; faces that did not move leave it
    // as it is.
    void Follow(const std::vector<unsigned> &to);

private:
    struct Side {
        unsigned face, slot;
    };
    // The vertex's number once the faces moved.
    uint32_t VertexAfter(uint32_t global, const std::vector<unsigned> &to) const;
    // The number of the point on the edge one of whose sides is `side` (numbered as before).
    uint32_t EdgePointAfter(Side side, const std::vector<unsigned> &to) const;
    // The neighbour across the side in the faces as they stand now; false when open.
    bool NeighbourNow(Side side, Side &across) const;

    SubdivLevel &m_below;
    SubdivLevel *m_pAbove = nullptr;   // null when no level above follows
    unsigned m_k = 4;                  // children per face below
    uint32_t m_faceBase = 0;           // the number of the point on face 0's centre
    unsigned m_before = 0;             // faces below before they moved
    unsigned m_after = 0;              // and after
    std::vector<int32_t> m_neighbours;  // the faces' neighbour words before they moved
};
