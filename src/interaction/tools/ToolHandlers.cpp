/*
 * Installs the bodies that answer mouse-button events. The draw and rectangle bodies react to a
 * press or menu command by handing back a tool for the gesture, where the current brush's
 * selection mode decides between painting and rectangles. The placement bodies hand back no tool:
 * on every mouse move they look up their row's subject, change it by the controller's last mouse
 * delta and refresh what shows it. While a curve is being edited, the draw button adds and drags
 * its points instead of painting.
 */
#include "interaction/tools/ToolHandlers.h"

#include "foundation/curves/CurveEdit.h"
#include "foundation/curves/NURBSCurve.h"
#include "interaction/Interface.h"
#include "interaction/tools/Brusher.h"
#include "interaction/tools/Manipulator.h"
#include "interaction/tools/RectangleSelector.h"
#include "mesh/object/Object.h"
#include "operations/Operation.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A menu command counts as a press, so a tool can be started from either.
bool Starts(int event) { return event == eventActivate || event == eventMenuCommand; }

bool RolesSwapped(const Interface &controller) { return DrawsRectangles(controller.m_pCurrentTool); }

// The curve being edited with the mouse, when the scene's current curve is it.
CurveEdit *EditedCurve()
{
    CurveEdit *edit = InteractionHost().GetCurveEdit();
    const Scene *scene = Scene::GetCurrent();
    // All the conditions are needed: an editor may exist while the scene's current curve is
    // missing or is not the one in editing.
    if (!edit || !scene || !scene->m_pCurrentCurve || !scene->m_pCurrentCurve->IsBeingEdited())
        return nullptr;
    return edit;
}

Camera *ActiveCamera()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pActiveCamera : nullptr;
}

General::NURBSCurve *CurrentCurve()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pCurrentCurve : nullptr;
}

// What a placement drag moves, and whether it is there to be moved.
enum class Subject { kStencil, kImagePlane, kCurve };

// Must hold before a row's change function runs, since those use the active camera and the current
// curve without testing for null.
bool Present(const Interface &controller, Subject subject)
{
    switch (subject) {
    case Subject::kStencil:
        return controller.m_cStencil.m_bState;
    case Subject::kImagePlane:
        return ActiveCamera() && ActiveCamera()->m_cImagePlane.HasImage();
    case Subject::kCurve:
        return CurrentCurve() != nullptr;
    }
    return false;
}

// Each subject needs its own kind of redraw; the stencil also has the brush cursor brought up to
// date.
void Refresh(Interface &controller, Subject subject)
{
    switch (subject) {
    case Subject::kStencil:
        // What strokes sample follows the picture at once, not at the next camera change.
        controller.UpdateStencil();
        InteractionHost().RedrawIfContinuous();
        controller.UpdateBrushCursor(0);
        break;
    case Subject::kImagePlane:
        Interface::Redraw();
        break;
    case Subject::kCurve:
        InteractionHost().RepaintView();
        break;
    }
}

// The mouse's last move: right and down count up, left and up down.
double Drag(const Interface &c) { return double(c.m_fDeltaX) + double(c.m_fDeltaY); }
// A move of 0.1 right and 0.1 down is a drag of 0.2; with a factor of 5 it turns by 0.1.
float Turned(const Interface &c, float rotation) { return float(Drag(c) * double(rotation) / 10.0); }
// Scaling by a power of ten keeps the factor above zero and makes opposite drags cancel: a drag of
// 0.3 about doubles the size and one of -0.3 about halves it.
float Scaled(const Interface &c) { return float(std::pow(10.0, Drag(c))); }

void RotateStencil(Interface &c, float rotation) { c.m_cStencil.m_cPlacement.m_fRotation += Turned(c, rotation); }
void MoveStencil(Interface &c, float)
{
    c.m_cStencil.m_cPlacement.m_fOffsetX += float(2.0 * double(c.m_fDeltaX));
    // Subtracted because the mouse counts downwards and the offset upwards: a move of 0.1 right
    // and 0.1 down adds 0.2 to X and takes 0.2 from Y.
    c.m_cStencil.m_cPlacement.m_fOffsetY -= float(2.0 * double(c.m_fDeltaY));
}
void ScaleStencil(Interface &c, float) { c.m_cStencil.m_cPlacement.m_fScale *= Scaled(c); }
void RotateImagePlane(Interface &c, float rotation) { ActiveCamera()->m_cImagePlane.m_fRotation += Turned(c, rotation); }
void MoveImagePlane(Interface &c, float)
{
    Camera &camera = *ActiveCamera();
    General::Matrix inverse = camera.Get2DTransformMatrix();
    // A view transform that cannot be inverted leaves the plane where it is for this move.
    if (!inverse.Invert())
        return;
    // A displacement: through the inverse as a direction, so a panned view adds no drift.
    const General::Vector d = inverse.Transform(
        General::Vector(float(2.0 * double(c.m_fDeltaX)), float(-2.0 * double(c.m_fDeltaY)), 0.0f), 0.0f);
    camera.m_cImagePlane.m_fOffsetX += d.x;
    camera.m_cImagePlane.m_fOffsetY += d.y;
}
void ScaleImagePlane(Interface &c, float) { ActiveCamera()->m_cImagePlane.m_fScale *= Scaled(c); }
void ZoomImagePlane(Interface &c, float)
{
    Camera &camera = *ActiveCamera();
    // The camera's origin taken through its full matrix as a point, which gives its position in
    // the space of the target.
    const General::Vector position = camera.m_mFull.Transform(General::Vector(0, 0, 0), 1.0f);
    const float distance = (camera.m_vTarget - position).Length();
    ImagePlane &plane = camera.m_cImagePlane;
    // The step grows with the distance to the target, so the drag feels alike near and far: a drag
    // of 0.1 at sensitivity 1 and distance 50 adds 5. The depth stops at 0.
    plane.m_fDepth = std::max(plane.m_fDepth + float(Drag(c)) * camera.m_fDollySensitivity * distance, 0.0f);
}
void MoveCurve(Interface &c, float)
{
    General::NURBSCurve &curve = *CurrentCurve();
    // A mouse move of 0.1 shifts the curve by 100 units, and unlike the stencil's, its Y offset
    // grows downwards with the mouse.
    curve.SetOffset(curve.GetOffsetX() + float(1000.0 * double(c.m_fDeltaX)),
                    curve.GetOffsetY() + float(1000.0 * double(c.m_fDeltaY)));
}
void RotateCurve(Interface &c, float rotation) { CurrentCurve()->SetAngle(CurrentCurve()->GetAngle() + Turned(c, rotation)); }
void ScaleCurve(Interface &c, float) { CurrentCurve()->SetScale(CurrentCurve()->GetScale() * Scaled(c)); }

// One row ties a handler name to the subject it needs and to the function that applies a mouse
// move. `rotation` is the user's rotation factor, which only the rotating functions use.
struct PlacementDrag {
    const char *name;
    Subject subject;
    void (*change)(Interface &controller, float rotation);
};

const PlacementDrag kPlacementDrags[] = {
    {"Stencil rotate", Subject::kStencil, RotateStencil},
    {"Stencil move", Subject::kStencil, MoveStencil},
    {"Stencil scale", Subject::kStencil, ScaleStencil},
    {"Stencil scale 2", Subject::kStencil, ScaleStencil},
    {"Image plane rotate", Subject::kImagePlane, RotateImagePlane},
    {"Image plane move", Subject::kImagePlane, MoveImagePlane},
    {"Image plane scale", Subject::kImagePlane, ScaleImagePlane},
    {"Image plane zoom", Subject::kImagePlane, ZoomImagePlane},
    {"Curve move", Subject::kCurve, MoveCurve},
    {"Curve rotate", Subject::kCurve, RotateCurve},
    {"Curve scale", Subject::kCurve, ScaleCurve},
    {"Curve scale 2", Subject::kCurve, ScaleCurve},
};

}  // namespace

Function *MakeGestureTool(Interface &controller, bool brusher, int mode)
{
    // Running out of memory becomes a null result, so the press starts no tool and no exception
    // leaves the event handler.
    try {
        if (brusher)
            return controller.StartGestureTool(std::make_unique<Brusher>(mode));
        return controller.StartGestureTool(std::make_unique<RectangleSelector>(mode));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool DrawsRectangles(const Brush *tool)
{
    // With no current tool the roles stay unswapped and the draw button paints.
    if (!tool)
        return false;
    const StrokePreferences preferences = InteractionHost().GetStrokePreferences();
    return (tool->m_iType == Operations::kSelectFace && preferences.selectionMode == 1) ||
           (tool->m_iType == Operations::kSelectObject && preferences.objectSelectionMode == 1);
}

void InstallToolHandlers(EventHandler &handlers, Interface &controller)
{
    // The bodies keep this pointer after the function returns, so the controller has to outlive
    // every call to them.
    Interface *c = &controller;
    // Strokes, rectangles and placements act on what is shown: a press reads nothing back
    // from the drive, so a quick drag starts at once and keeps its samples.
    const EventHandler::ShownOnly shown(handlers);
    handlers.SetBody("Draw", [c](int event) -> Function * {
        CurveEdit *edit = EditedCurve();
        if (Starts(event)) {
            // The order sets who gets the press: an existing manipulator comes first, then the
            // curve in editing, and only then painting or a rectangle.
            if (Manipulator *manipulator = c->GetManipulator())
                return manipulator;
            if (edit) {
                edit->AddPointAt(c->m_fMouseX, c->m_fMouseY);
                return nullptr;
            }
            // Mode 0 is the plain stroke or rectangle; the brush is made unless the current tool
            // draws rectangles.
            return MakeGestureTool(*c, !RolesSwapped(*c), 0);
        }
        // Reaches here only while no tool is current: a curve point is being dragged.
        if (edit && event == eventMouseMove)
            edit->MoveSelectedPointTo(c->m_fMouseX, c->m_fMouseY);
        if (edit && event == eventDeactivate)
            edit->DragSelectedPoint(c->m_fMouseX, c->m_fMouseY);
        return nullptr;
    });
    struct ToolRole {
        const char *name;
        bool brusherNormally;
        int mode;
    };
    // Each row holds the tool that the button gives while painting and rectangles are not swapped,
    // and the mode passed to whichever tool is made.
    static const ToolRole kRoles[] = {{"Draw inverse", true, 2},
                                      {"Rectangular select", false, 0},
                                      {"Rectangular unselect", false, 2},
                                      {"Rectangular toggle", false, 1}};
    for (const ToolRole &role : kRoles) {
        // The row is captured by copy, as the loop's reference ends with the loop.
        handlers.SetBody(role.name, [c, role](int event) -> Function * {
            if (!Starts(event))
                return nullptr;
            // The inequality flips the row's choice when the roles are swapped. With a
            // rectangle-mode selection brush, "Draw inverse" (true) becomes a rectangle that
            // unselects, and "Rectangular select" (false) becomes a brush in mode 0.
            return MakeGestureTool(*c, role.brusherNormally != RolesSwapped(*c), role.mode);
        });
    }

    for (const PlacementDrag &drag : kPlacementDrags) {
        handlers.SetBody(drag.name, [c, drag](int event) -> Function * {
            if (event == eventActivate || event == eventMenuCommand)
                c->m_bPlacementActive = false;
            if (event == eventDeactivate || event == eventMenuCommand)
                c->m_bPlacementActive = true;
            // Tested on every move, because the stencil, image or curve can go away between the
            // press and a later move.
            if (event == eventMouseMove && Present(*c, drag.subject)) {
                drag.change(*c, InteractionHost().GetStrokePreferences().rotationFactor);
                Refresh(*c, drag.subject);
            }
            return nullptr;
        });
    }
}
