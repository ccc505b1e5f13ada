/*
 * Fills the undo factory's table with makers for the object, face, selection, layer and curve
 * operations. Each class is entered under the type id that it reports itself, so no list of ids
 * has to be kept in step here.
 */
#include "interaction/undo/OperationFactory.h"
#include "operations/CurveOperation.h"
#include "operations/LayerOperation.h"
#include "operations/TransformationOperation.h"
#include "operations/brushes/MoveOperation.h"
#include "operations/objects/CarryOperation.h"
#include "operations/objects/DeleteFaceOperation.h"
#include "operations/objects/DeleteObjectOperation.h"
#include "operations/objects/HideFaceOperation.h"
#include "operations/objects/ObjectStateOperation.h"
#include "operations/selection/PaintFreezeOperation.h"
#include "operations/selection/SelectObjectOperation.h"
#include "operations/selection/SelectionSetOperation.h"

namespace {
// Builds one operation just to ask for its id, so `Op` needs a default constructor that already
// sets the type.
template <class Op>
void Register()
{
    SetOperationMaker(Op().GetType(), [] { return std::make_unique<Op>(); });
}
}  // namespace

// The order does not matter as long as the ids differ; with a shared id the later class would
// replace the earlier.
void RegisterObjectOperations()
{
    Register<Operations::HideObjectOperation>();
    Register<Operations::LockObjectOperation>();
    Register<Operations::DeleteObjectOperation>();
    Register<Operations::HideFaceOperation>();
    Register<Operations::DeleteFaceOperation>();
    Register<Operations::MoveOperation>();
    Register<Operations::SelectObjectOperation>();
    Register<Operations::SelectFaceOperation>();
    Register<Operations::PaintFreezeOperation>();
    Register<Operations::LayerOperation>();  // a new layer that the mesh model adds is one
    Register<Operations::CurveOperation>();
    Register<TransformationOperation>();
    Register<Operations::SelectionSetOperation>();
    Register<Operations::CarryOperation>();
}
