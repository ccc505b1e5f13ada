// Choosing the tool and the falloff, and stepping the brush size and strength. A held key
// (its auto-repeat) makes a tool choice temporary; the release brings the previous tool back.

#include "interaction/Interface.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/Commands.h"
#include "interaction/handlers/EventHandler.h"
#include "interaction/tools/ToolHandlers.h"
#include "operations/Operation.h"
#include "mesh/core/Mesh.h"
#include "mesh/core/PickInfo.h"
#include "mesh/core/Placement.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"


namespace Commands {

namespace {

// A menu command is one event without a release, so it passes both Starts and Ends: a handler that
// tests the two in turn runs its press half and its release half in the same call.
bool Starts(int event) { return event == eventActivate || event == eventMenuCommand; }
bool Ends(int event) { return event == eventDeactivate || event == eventMenuCommand; }

// Binds one tool choice to a command name. The body keeps the toolName pointer and a reference to
// the controller, not copies, so both must outlive the handlers; the table below passes string
// literals.
void ToolCommand(EventHandler &handlers, Interface &controller, const char *name, int type, const char *toolName)
{
    handlers.SetBody(name, [&controller, type, toolName](int event) -> Function * {
        if (Starts(event)) {
            // A given name wins over the type, which is then not read. A tool that is not found
            // leaves the current one in place.
            Brush *tool = toolName ? Brush::Find(QLatin1String(toolName)) : Brush::FindByType(type);
            if (tool)
                controller.ApplyTrayItem(tool, true);
        }
        if (event == eventRepeat)
            controller.m_bTemporaryTool = true;
        // The null item is passed on a short tap as well as after a hold; this handler does not
        // look at m_bTemporaryTool itself, it just sets it on a repeat beforehand.
        if (Ends(event))
            controller.ApplyTrayItem(nullptr, true);
        return nullptr;
    });
}

void Refresh()
{
    InteractionHost().RepaintView();
    InteractionHost().RefreshBrushPage();
}

// The world length between two window points at the depth of the hit under the mouse. A
// depth not taken yet is first found by projecting the first hit, for both drags alike.
class DragMeasure {
public:
    // Without a scene, an active camera or a hit under the mouse the object stays at "no hit", and
    // callers then work in plain window units.
    explicit DragMeasure(Interface &controller)
    {
        Scene *scene = Scene::GetCurrent();
        m_pCamera = scene ? scene->m_pActiveCamera : nullptr;
        const PickInfo *pick = controller.m_cPicker.GetFirstPick();
        if (!m_pCamera || !pick)
            return;
        // Zero stands for a depth not taken yet. The one found here is stored in the controller,
        // so later moves measure at the same depth instead of projecting the hit again.
        if (controller.m_fMouseDepth == 0.0f) {
            Placement *placement = pick->m_pMesh ? pick->m_pMesh->GetPlacement() : nullptr;
            const General::Vector p = pick->GetWorldPosition();
            // The hit is moved by the placement's full matrix as a point (the 1.0f) before it is
            // projected; without a mesh or a placement it is used as it stands.
            const General::Vector world = placement ? placement->GetFullMatrix().Transform(p, 1.0f) : p;
            float x = 0.0f, y = 0.0f, depth = 0.0f;
            m_pCamera->Project(world, x, y, &depth);
            controller.m_fMouseDepth = depth;
        }
        m_fDepth = controller.m_fMouseDepth;
        m_bHit = true;
    }
    bool Hit() const { return m_bHit; }
    // Measures from the window corner (0, 0) to the given point. Ask Hit() first, since the camera
    // may be null without it. The result has no sign, so the drags put the direction back
    // themselves; a point that cannot be unprojected gives 0.
    float Length(float x, float y) const
    {
        General::Vector a, b;
        if (!m_pCamera->UnProject(x, y, m_fDepth, a) || !m_pCamera->UnProject(0.0f, 0.0f, m_fDepth, b))
            return 0.0f;
        return (a - b).Length();
    }

private:
    Camera *m_pCamera = nullptr;
    float m_fDepth = 0.0f;
    bool m_bHit = false;
};

// A stepped or dragged value is held as a typed one is, and stops at the slider's end.
void SetSize(Brush &tool, float size)
{
    BrushBounds::SetSize(tool, size, BrushBounds::SceneSide(), BrushBounds::PastMaximum::Stops);
}

void SetStrength(Brush &tool, float strength)
{
    BrushBounds::SetStrength(tool, strength, BrushBounds::SceneSide(), BrushBounds::PastMaximum::Stops);
}

// Runs on each mouse move of a size drag and adds that move's share to the current size. A
// window-space brush is sized in window units, another one in world units at the depth of the hit.
void DragSize(Interface &controller)
{
    Brush *tool = controller.m_pCurrentTool;
    if (!tool || tool->m_iType == Operations::kSelectObject)
        return;
    const float width = float(InteractionHost().GetViewWidth());
    // Larger x or smaller y grows the brush. With a width of 1000, a move of 0.02 in x and -0.01
    // in y gives d = 0.03, so a window-space brush grows by 30.
    const float d = controller.m_fDeltaX - controller.m_fDeltaY;
    const DragMeasure measure(controller);
    const bool hit = measure.Hit(), screen = tool->m_bWindowSpace;
    const float w = hit ? measure.Length(0.5f * width, 0.0f) : 1.0f;
    // Half the view width, in the brush's own units. Without a hit a world-space brush has no such
    // measure, and the test below leaves its limit of 1 unused.
    const float limit = screen ? 0.5f * width : w;
    float size = tool->GetSize();
    if ((screen || hit) && d < 0.0f && size > limit) {
        // Shrinking a brush larger than the limit first brings it down to the limit, and this
        // move's own amount is dropped: at width 1000 a window-space size of 800 becomes 500 at
        // once. Otherwise a long drag would pass before the change could be seen.
        size = limit;
    } else {
        float e = width * d;
        // Length drops the direction, so the sign of d is put back; without it a drag the other
        // way would grow the brush too.
        if (hit && !screen)
            e = measure.Length(width * d, 0.0f) * (d < 0.0f ? -1.0f : 1.0f);
        size += e;
    }
    SetSize(*tool, size);
    InteractionHost().RefreshBrushPage();
}

// The same scheme as DragSize, with the view height as the measure. Face selection is left out
// here as well as object selection.
void DragStrength(Interface &controller)
{
    Brush *tool = controller.m_pCurrentTool;
    if (!tool || tool->m_iType == Operations::kSelectObject || tool->m_iType == Operations::kSelectFace)
        return;
    const float height = float(InteractionHost().GetViewHeight());
    // The sign is the reverse of the size drag: a positive d lowers the strength, which is why the
    // limit below is tested for d > 0 and the step is subtracted. With no hit and a height of 800,
    // a move of 0.05 in x gives d = -0.05 and adds 40.
    const float d = controller.m_fDeltaY - controller.m_fDeltaX;
    const DragMeasure measure(controller);
    const bool hit = measure.Hit(), screen = tool->m_bWindowSpace;
    const float w = hit ? measure.Length(0.5f * height, 0.0f) : 1.0f;
    const float limit = screen ? 0.5f * height : w;
    float strength = tool->GetStrength();
    if ((screen || hit) && d > 0.0f && strength > limit) {
        strength = limit;
    } else {
        const float e = hit ? measure.Length(0.0f, height * d) * (d < 0.0f ? -1.0f : 1.0f) : height * d;
        strength -= e;
    }
    SetStrength(*tool, strength);
    InteractionHost().RefreshBrushPage();
}

}  // namespace

void InstallBrushCommands(EventHandler &handlers, Interface &controller)
{
    // The first field is the command name the body is bound to. Rows with a null last field are
    // found by type; the stamp row is found by its name, so its 0 is a filler.
    static const struct {
        const char *name;
        int type;
        const char *tool;  // by name instead of type
    } kTools[] = {
        {"Soft brush", Operations::kSoftBrush, nullptr},
        {"Scratch brush", Operations::kHardBrush, nullptr},
        {"Smooth brush", Operations::kSmooth, nullptr},
        {"Move brush", Operations::kMove, nullptr},
        {"Pinch brush", Operations::kPinch, nullptr},
        {"Bulge brush", Operations::kBulge, nullptr},
        {"Select faces brush", Operations::kSelectFace, nullptr},
        {"Select object brush", Operations::kSelectObject, nullptr},
        {"Freeze", Operations::kPaintFreeze, nullptr},
        {"Paint layer mask", Operations::kPaintLayerMask, nullptr},
        {"Flatten brush", Operations::kFlatten, nullptr},
        {"Stamp brush", 0, "Stamp"},
    };
    for (const auto &tool : kTools)
        ToolCommand(handlers, controller, tool.name, tool.type, tool.tool);

    static const char *const kFalloffSlots[] = {"Falloff slot 1", "Falloff slot 2", "Falloff slot 3",
                                                "Falloff slot 4", "Falloff slot 5", "Falloff slot 6",
                                                "Falloff slot 7", "Falloff slot 8", "Falloff slot 9"};
    for (int slot = 1; slot <= 9; ++slot) {
        // The slot is captured by value because the body runs long after the loop variable is
        // gone. Slots count from 1, the name table from 0.
        handlers.SetBody(kFalloffSlots[slot - 1], [slot](int event) -> Function * {
            if (Starts(event))
                PickTraySlot(QStringLiteral("Falloff"), slot);
            return nullptr;
        });
    }
    handlers.SetBody("Last falloff", [&controller](int event) -> Function * {
        if (Starts(event))
            InteractionHost().CheckTrayItem(QStringLiteral("Falloff"), QString::number(controller.m_iLastFalloff));
        return nullptr;
    });

    // Steps act on the press and on each auto-repeat, never from a menu.
    for (const bool up : {false, true}) {
        handlers.SetBody(up ? "Scale brush up" : "Scale brush down", [&controller, up](int event) -> Function * {
            Brush *tool = controller.m_pCurrentTool;
            if (!tool || (event != eventActivate && event != eventRepeat))
                return nullptr;
            // Step works out the next value from the current one, and SetSize then applies the
            // bounds, so the step itself need not stop at the slider's end.
            SetSize(*tool, BrushBounds::Step(tool->GetSize(), tool->m_fSetting1, tool->m_fSizeMaximum, up));
            Refresh();
            return nullptr;
        });
        handlers.SetBody(up ? "Higher brush strength" : "Lower brush strength",
                         [&controller, up](int event) -> Function * {
                             // Cleared before the tool is tested, so a release takes the line away
                             // even when no tool is current any more. A menu command gets no
                             // further than this.
                             if (Ends(event))
                                 controller.m_bStrengthLine = false;
                             Brush *tool = controller.m_pCurrentTool;
                             if (!tool || (event != eventActivate && event != eventRepeat))
                                 return nullptr;
                             controller.m_bStrengthLine = true;
                             SetStrength(*tool, BrushBounds::Step(tool->GetStrength(), tool->m_fSetting2,
                                                                  tool->m_fStrengthMaximum, up));
                             Refresh();
                             return nullptr;
                         });
    }
    // Both names get the same behaviour: the line shows while the key is held. From a menu it is
    // switched on and off again within one call.
    for (const char *name : {"Show brush indicator", "Show brush indicator 2"}) {
        handlers.SetBody(name, [&controller](int event) -> Function * {
            if (Starts(event)) {
                controller.m_bStrengthLine = true;
                InteractionHost().RepaintView();
            }
            if (Ends(event)) {
                controller.m_bStrengthLine = false;
                InteractionHost().RepaintView();
            }
            return nullptr;
        });
    }

    for (const bool size : {true, false}) {
        handlers.SetBody(size ? "Change brush size" : "Change brush strength",
                         [&controller, size](int event) -> Function * {
                             if (Starts(event)) {
                                 // Both flags are set for either drag, size or strength, and both
                                 // are cleared on the release, so the two must stay paired.
                                 controller.m_bHoverSuspended = controller.m_bStrengthLine = true;
                                 InteractionHost().RepaintView();
                             }
                             if (event == eventMouseMove)
                                 size ? DragSize(controller) : DragStrength(controller);
                             if (Ends(event)) {
                                 controller.m_bHoverSuspended = controller.m_bStrengthLine = false;
                                 InteractionHost().RepaintView();
                             }
                             return nullptr;
                         });
    }

    // The current tool is read afresh on each event. After a press that switched to smooth, the
    // moves and the release therefore see smooth as the tool, and that is how they know the stroke
    // is theirs.
    handlers.SetBody("Temporary smooth", [&controller](int event) -> Function * {
        Brush *tool = controller.m_pCurrentTool;
        if (Starts(event) && tool) {
            const QString &group = tool->m_sGroup;
            if (group == QLatin1String("sculpting") || group == QLatin1String("deform")) {
                InteractionHost().SetContinuousRedraw(false);
                // If smooth is current already, the null item is applied first, the same call the
                // release makes, and smooth is then chosen again below.
                if (tool->m_iType == Operations::kSmooth)
                    controller.ApplyTrayItem(nullptr, false);
                if (Brush *smooth = Brush::FindByType(Operations::kSmooth)) {
                    controller.ApplyTrayItem(smooth, false);
                    // The tool is applied and marked temporary before the stroke begins, so that
                    // StrokeInput starts with smooth as the current tool.
                    controller.m_bTemporaryTool = true;
                    controller.StrokeInput(true, 0);
                }
                return nullptr;
            }
            if (group == QLatin1String("selection")) {
                // For a selection tool the key starts a gesture instead of a stroke. The gesture
                // is returned to the caller, and the current tool is not changed.
                return MakeGestureTool(controller, !DrawsRectangles(tool), 1);
            }
        }
        if (event == eventMouseMove) {
            // The test keeps a move from feeding a stroke when the press did not lead to smooth,
            // for example with a tool of another group.
            if (tool && tool->m_iType == Operations::kSmooth)
                controller.StrokeInput(false, 0);
            return nullptr;
        }
        // A menu command gets here only when the press did nothing.
        if ((event == eventDeactivate || event == eventMenuCommand) && tool && tool->m_iType == Operations::kSmooth) {
            // Undoes the press: continuous redraw, which the press switched off, comes back on,
            // the null item is applied, and the operation is finished last.
            InteractionHost().SetContinuousRedraw(true);
            controller.ApplyTrayItem(nullptr, false);
            controller.FinishOperation();
        }
        return nullptr;
    });
}

}  // namespace Commands
