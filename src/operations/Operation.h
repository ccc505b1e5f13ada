#pragma once
// The base of every undoable edit. An operation is built when a tool starts, changes
// the scene, executes once and is written to the undo history as its type id and its
// own data; undo and redo re-create it by type id, read the data back and execute it
// again. Execute exchanges the state the operation holds with the scene's, so the same
// call undoes and redoes.

#include "foundation/OperationBuffer.h"
#include "scene/OperationType.h"

#include <vector>

class Object;

namespace Operations {

class Operation : public General::Recordable {
public:
    Operation() = default;
    ~Operation() override = default;

    // The operation's own data in the stream's direction; read back exactly as written.
    void Serialize(Stream &stream) override {}
    // Whether there is a change to record: true once after the scene was changed, and
    // the changed flag is cleared. Overrides call this first.
    virtual bool Execute();
    // The type id; every concrete operation has one, so the base reports a fault and gives 0.
    int GetType() const override;

    bool IsChanged() const { return m_bChanged; }

    // Adds the objects whose levels the operation's records name by face or vertex number (an
    // undo with the levels on the hard drive must find them numbered as when recorded); false
    // when the operation does not say, so that it may name any object's levels.
    virtual bool NamedObjects(std::vector<Object *> &) const { return false; }
    // Whether the scene tells without the history's mark whether it is as its file after the
    // operation ran: every field it changed is one the scene's outline holds (none of
    // OutlineStream::LeftOut), or one it told UnsavedChanges of itself (faces shown or hidden).
    // The operation then sets no mark that it is not. Asked once it ran.
    virtual bool SetsNoMark() const { return false; }

protected:
    // Called whenever the operation has changed the scene and holds state to swap back.
    void SetChanged() { m_bChanged = true; }

private:
    bool m_bChanged = false;
};

// Transfers a record's item count; writing always goes on. Reading refuses (stream error flag set, false) a count
// whose items of `itemBytes` each cannot be in the bytes left, before anything is sized.
bool SerializeCount(Stream &stream, unsigned &count, uint64_t itemBytes);

}  // namespace Operations
