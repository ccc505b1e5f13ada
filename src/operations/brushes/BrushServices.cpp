/*
 * Answers the default camera request from the scene services, asked on each call.
 */
#include "operations/brushes/BrushServices.h"

#include "scene/SceneServices.h"

namespace Operations {

Camera *BrushServices::Quiet::GetActiveCamera() const { return SceneServices::Get().GetViewCamera(); }

}  // namespace Operations
