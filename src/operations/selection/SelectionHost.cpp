/*
 * Passes the operation's own success or failure straight back to the caller.
 */
#include "operations/selection/SelectionHost.h"

#include "operations/Operation.h"

namespace Operations {

bool SelectionHost::Quiet::RunAction(Operation &operation) { return operation.Execute(); }

}  // namespace Operations
