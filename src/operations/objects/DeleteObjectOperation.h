#pragma once
// Removing objects from the scene and bringing them back, undoable. While the objects are
// out of the scene the operation owns them; its record carries them whole, so an undo
// re-creates them. Objects are named by scene position, and a restore puts each object
// back at the position it had, so later records that name positions stay right.

#include "operations/Operation.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Object;

namespace Operations {

class DeleteObjectOperation final : public Operation {
public:
    DeleteObjectOperation();
    // The objects to delete, by their current scene positions.
    explicit DeleteObjectOperation(const std::vector<Object *> &objects);
    ~DeleteObjectOperation() override;

    // Position count and positions (4 bytes each), removed-object count (4 bytes), then
    // each removed object's record, then the selection-set entries they took (a count, then
    // per entry: set place, entry place, object, level, flags, the set's name, the faces).
    // A damaged record is refused with the stream's error flag set and leaves the operation
    // holding nothing.
    void Serialize(Stream &stream) override;
    // Without removed objects held: takes the objects at the recorded positions out of
    // the scene, with their entries of the selection sets (a set left empty goes). With
    // them: puts each back at its recorded position, and its set entries back where they
    // were, with the sets that went. False when a position names no object (nothing is
    // changed then).
    bool Execute() override;
    int GetType() const override { return kDeleteObject; }

    std::vector<int32_t> m_aPositions;  // ascending
    std::vector<std::unique_ptr<Object>> m_aRemoved;  // in position order while out of the scene

    // A selection set's entry for a level of a removed object, as it stood in the scene.
    struct SetEntry {
        int32_t set = 0;     // the set's place in the scene's chain
        int32_t entry = 0;   // the entry's place in the set
        int32_t object = 0;  // the object's place in m_aRemoved
        int32_t level = 0;   // the level's index in its object
        bool active = false;  // the set's state
        bool emptied = false;  // the set held nothing else and went with the objects
        QString name;
        std::vector<uint32_t> faces;
    };
    std::vector<SetEntry> m_aSetEntries;  // by set, then entry place, while the objects are out

private:
    // Takes the removed objects' entries out of the scene's sets, noting each.
    void TakeSetEntries();
    // Puts the noted entries back on the levels of the restored objects (in removal order).
    void RestoreSetEntries(const std::vector<Object *> &restored);
};

}  // namespace Operations
