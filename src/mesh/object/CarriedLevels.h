#pragma once
// What a carry-down changed on an object's levels: every vertex record, Catmull-Clark store
// entry and face normal it wrote over, and the marks that say which sculpt is carried. The
// history keeps it with the newest step, so that undoing that step first gives the levels
// below back as they were; each Swap exchanges the kept values with the levels'. Entries name
// vertices and faces by their global numbers, which hold whether the faces a finer level
// covers are in memory or wait on the drive; a swap needs the named ones in memory.

#include "foundation/Containers.h"
#include "foundation/math/Vector.h"
#include "mesh/core/MeshRecords.h"

#include <cstdint>
#include <vector>

class Object;
class Stream;

class CarriedLevels {
public:
    struct VertexEntry {
        uint32_t m_iIndex;  // global
        Vertex m_cVertex;
    };
    struct PointEntry {
        uint32_t m_iIndex;
        General::Vector m_vPoint;
    };
    // A face's normal and freeze, which a carry-down computes again.
    struct FaceEntry {
        uint32_t m_iIndex;
        int16_t m_aNormal[3];
        uint16_t m_iFreeze;
    };
    // The marks of one level and what of it changed.
    struct Level {
        int32_t m_iLevel = 0;
        uint32_t m_iPropagationStamp = 0;
        uint32_t m_iPropagatedCount = 0;
        uint32_t m_iFrozenFaces = 0;
        General::Store<VertexEntry> m_aVertices{"carried vertices"};
        General::Store<PointEntry> m_aCCPositions{"carried ccpositions"};
        General::Store<FaceEntry> m_aFaces{"carried faces"};
    };

    // Copies what a carry-down may change on the object's levels; false when the copy does
    // not fit in memory (nothing is kept then).
    bool Before(const Object &object);
    // Keeps what changed since Before and lets the copy go. False when a level's vertices,
    // faces or store came or went meanwhile, or memory ran out: the change cannot be kept exactly.
    bool After(const Object &object);
    bool IsEmpty() const { return m_aLevels.empty(); }

    // Exchanges the kept values with the object's; false, with nothing changed, when the
    // object no longer has the levels, vertices or faces they name.
    bool Swap(Object &object);

    bool Write(Stream &stream) const;
    bool Read(Stream &stream);

private:
    std::vector<Level> m_aLevels;
    // Between Before and After: each level's records as they were.
    struct Copy {
        General::Store<Vertex> vertices{"carried copy vertices"};
        General::Store<General::Vector> cc{"carried copy ccpositions"};
        General::Store<FaceEntry> faces{"carried copy faces"};
        Level marks;
    };
    std::vector<Copy> m_aCopies;
};
