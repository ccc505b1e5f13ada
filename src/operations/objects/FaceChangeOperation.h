#pragma once
// What the face operations share: per level, named by packed mesh id, the faces and the
// byte each record holds (the wanted state before an Execute, the replaced one after).

#include "operations/Operation.h"

#include <cstdint>
#include <vector>

class SubdivLevel;

namespace Operations {

class FaceChangeOperation : public Operation {
public:
    struct FaceChange {
        uint32_t face = 0;
        uint8_t wanted = 0;
        // Delete only: the level's faces keep their order (OrderedFaceDeletion), as a base
        // of polygons and its finer levels need.
        uint8_t ordered = 0;
        // Hide only: the selection a later Execute gives back (SelectionBits).
        uint8_t selection = 0;
        // Delete only, while the face is away: its octree word as Octree::PinFaces left it
        // (the cube it left, on its chain or taken out), so that it goes back into that cube.
        uint32_t word = 0xFFFFFFFF;
    };
    // A level's records hold the selection to give back when any of them has kHeld; the
    // faces then selected are those whose record has kSelected.
    enum SelectionBits : uint8_t { kHeld = 1, kSelected = 2 };
    struct MeshChanges {
        int32_t mesh = -1;  // packed mesh id
        std::vector<FaceChange> faces;
    };

    // Adds a record for the face on the level (a level's records are kept together).
    void Add(SubdivLevel &level, unsigned face, bool wanted, bool ordered = false);

    // Id count and ids (4 bytes each); then per id its record count (4 bytes) and 12 bytes
    // per record: face, byte, ordered byte, selection byte, a byte of padding, octree word. A damaged record is refused
    // with the stream's error flag set and leaves no records.
    void Serialize(Stream &stream) override;
    // The objects of the levels the records name.
    bool NamedObjects(std::vector<Object *> &objects) const override;

    std::vector<MeshChanges> m_aMeshes;
};

}  // namespace Operations
