// Selection and visibility edits become user actions in the undo history.
#include "interaction/Interface.h"
#include "interaction/undo/OperationFactory.h"
#include "operations/selection/SelectionEdits.h"
#include "operations/selection/SelectionHost.h"

namespace {

// Passes the selection code's requests on to the controller's static undo functions and keeps no
// state itself.
class HistorySelectionHost final : public Operations::SelectionHost {
public:
    bool RunAction(Operations::Operation &operation) override
    {
        // The same call as in RecordAction except for the last argument, true here and false
        // there.
        return Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, true);
    }
    bool RecordAction(Operations::Operation &operation) override
    {
        return Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, false);
    }
    bool ClearHistory() override { return Interface::ClearHistory(); }
    bool HasLastAction() const override { return Interface::CanUndo(); }
    bool JoinLastAction(Operations::Operation &operation) override { return Interface::JoinLastAction(operation); }
};

}  // namespace

void InstallUndoableSelection()
{
    // Static because only its address is handed over, so it must live on after this function
    // returns.
    static HistorySelectionHost host;
    Operations::SelectionHost::Install(&host);
    Operations::InstallSelectionEdits();
}
