/*
 * Feeds one press-drag-release gesture to the controller as stroke samples. An ordinary stroke
 * sends its mode with the press and each move; a deferred one sends a track-only mode until the
 * release, which sends the real mode once. The release then finishes the operation and undoes what
 * the press set up: the hidden stencil and the suspended redraw.
 */
#include "interaction/tools/Brusher.h"

#include "interaction/Interface.h"
#include "operations/selection/SelectFaceOperation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"

#include <utility>

namespace {
// Lies outside the modes 0 to 2 that a Brusher is made with, and is sent in their place.
constexpr int kTrackOnly = 3;

bool Deferred(const Interface &controller)
{
    return controller.m_pCurrentTool && controller.m_pCurrentTool->m_bDeferredStroke;
}
}  // namespace

void Brusher::OnBegin(float x, float y)
{
    m_cClick.Begin(x, y);
    Interface *controller = Interface::Get();
    if (!controller)
        return;
    controller->m_bDeferredStroke = Deferred(*controller);
    // The stencil still shapes the stroke; it only leaves the picture until the stroke ends.
    StencilImage &stencil = controller->m_cStencil;
    if (stencil.m_bState && stencil.m_cSettings.hideWhenSculpt) {
        stencil.m_bHiddenForStroke = true;
        Interface::Redraw();
    }
    controller->StrokeInput(true, controller->m_bDeferredStroke ? kTrackOnly : m_iMode);
    if (InteractionHost().GetStrokePreferences().suspendContinuousRedraw)
        InteractionHost().SetContinuousRedraw(false);
}

void Brusher::OnMove(float x, float y)
{
    m_cClick.Move(x, y);
    if (Interface *controller = Interface::Get())
        controller->StrokeInput(false, Deferred(*controller) ? kTrackOnly : m_iMode);
}

void Brusher::OnEnd(float x, float y)
{
    // The release position goes in too, so that IsClick judges the whole gesture.
    m_cClick.Move(x, y);
    Interface *controller = Interface::Get();
    if (!controller)
        return;
    if (Deferred(*controller)) {
        // The one sample that applies a deferred stroke.
        controller->StrokeInput(false, m_iMode);
        controller->m_bDeferredStroke = false;
        Interface::Redraw();
    }
    // Everything needed from the operation is read before FinishOperation; afterwards only the two
    // flags are used.
    const auto *selection = dynamic_cast<const Operations::SelectFaceOperation *>(controller->GetBrushOperation());
    // Only a plain click clears: a Ctrl+click, which takes away, has nothing beside the mesh to take.
    const bool clears = selection && selection->MetNoMesh() && m_iMode == 0 && m_cClick.IsClick();
    const bool wholeObjects = selection && selection->GetType() == Operations::kSelectObject;
    controller->FinishOperation();
    if (Scene *scene = Scene::GetCurrent(); scene && clears)
        ClearSelectionByClick(*scene, wholeObjects);
    if (InteractionHost().GetStrokePreferences().suspendContinuousRedraw)
        InteractionHost().SetContinuousRedraw(true);
    // Tests and resets the flag in one step, so the extra redraw happens only if the press hid the
    // stencil.
    if (std::exchange(controller->m_cStencil.m_bHiddenForStroke, false))
        Interface::Redraw();
}
