#pragma once
// What the selection operations (and the other edits that the mesh model starts) need of
// the interaction layer: running or recording an edit as one user action in the undo
// history. The interaction layer installs its implementation; until then an action is
// executed outside the history. Tests install recording ones.

#include "foundation/Installable.h"

namespace Operations {

class Operation;

class SelectionHost : public General::Installable<SelectionHost> {
public:
    class Quiet;
    virtual ~SelectionHost() = default;

    // Executes the operation and records it as a new user action (the caller keeps it).
    virtual bool RunAction(Operation &operation) = 0;
    // Records an edit that is already made as a new user action.
    virtual bool RecordAction(Operation &operation) = 0;
    // Empties the undo and redo histories; false when none was emptied.
    virtual bool ClearHistory() = 0;
    // Whether the undo history holds an action a record could join.
    virtual bool HasLastAction() const = 0;
    // Records an edit that is already made as part of the newest user action; false when
    // there is none or the record could not be kept.
    virtual bool JoinLastAction(Operation &operation) = 0;
};

// Without a history: an action is just executed, a record kept nowhere.
class SelectionHost::Quiet : public SelectionHost {
public:
    bool RunAction(Operation &operation) override;
    bool RecordAction(Operation &) override { return true; }
    bool ClearHistory() override { return false; }
    bool HasLastAction() const override { return false; }
    bool JoinLastAction(Operation &) override { return false; }
};

}  // namespace Operations
