/*
 * Binds the camera drags and the light drag to their command names. Each camera drag is one shared
 * event body from CameraDrag wrapped round a small step: the body finds the camera, tests the lock
 * and redraws, and the step passes the mouse deltas held by Interface to CameraNavigation or adds
 * them to a 2D attribute. The orbit alone carries state between events, in an OrbitDrag its
 * callbacks share. The light drag stands apart and reads the mouse position instead of the deltas.
 */
#include "interaction/Interface.h"
#include "interaction/commands/CameraNavigation.h"
#include "interaction/commands/CommandSupport.h"
#include "interaction/commands/Commands.h"
#include "interaction/commands/ViewCommandHost.h"
#include "foundation/ShellServices.h"
#include "foundation/attributes/FieldText.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"

#include <functional>
#include <memory>

namespace {

// Null when there is no current scene, or when the scene has no active camera. Callers ask again
// on each event, so a camera changed during a drag is picked up at the next move.
Camera *ActiveCamera()
{
    Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pActiveCamera : nullptr;
}

// The drag state shared by the orbit's steps: the roll gate, and whether the roll
// picture was read from its file yet (it is read once, then only shown and hidden).
struct OrbitDrag {
    // The largest roll share the drag may still have. 1 is no limit; RollShare lowers it during a
    // drag and the next press sets it back.
    float gate = 1.0f;
    bool pictureLoaded = false;
};

using Step = std::function<void(Camera &, Interface &)>;

// A zoom in stopped where the near plane can come no closer: why, and the way on.
void SayZoomStopped(const Camera &camera)
{
    // The far plane is multiplied by the linear unit scale before it is written into the text, so
    // the number shown is in scene units, not the stored value.
    General::Shell().SetStatusMessage(
        Commands::Tr("The zoom stops here: the near plane can come no closer than a millionth of the far plane "
                     "(%1), or the depth buffer could not tell the surfaces apart. A smaller Far Plane on the "
                     "Camera page lets the camera come closer.")
            .arg(General::FieldText(camera.m_aFarPlane.GetValue() * Scene::LinearUnitScale(), Camera::kFarDecimals,
                                    true)),
        1);
}

// The frame every camera drag shares: the brush ring hides and the view draws for
// navigation while the handler is held; each move steps the camera, then the stencil
// and the picture follow. A set lock makes a move do nothing.
EventHandler::Body CameraDrag(Interface &owner, General::AttributeInstance<bool> Camera::*lock, Step step,
                              std::function<void()> onActivate = {}, std::function<void()> onRelease = {})
{
    // The body keeps a reference to owner, which must outlive the handlers, and takes over the
    // step and the two callbacks.
    return [&owner, lock, step = std::move(step), onActivate = std::move(onActivate),
            onRelease = std::move(onRelease)](int event) -> Function * {
        // A menu command passes this block and the next in one call, so it leaves the brush ring
        // on and navigation off, as a completed drag does.
        if (event == eventActivate || event == eventMenuCommand) {
            if (onActivate)
                onActivate();
            owner.m_bBrushCursor = false;
            ViewCommands().SetNavigating(true);
        }
        if (event == eventDeactivate || event == eventMenuCommand) {
            if (onRelease)
                onRelease();
            owner.m_bBrushCursor = true;
            ViewCommands().SetNavigating(false);
            // Logged after a real release; a menu command has moved nothing.
            if (Camera *camera = ActiveCamera(); camera && event == eventDeactivate)
                camera->LogUnderTest("drag");
        }
        if (event == eventMouseMove) {
            Camera *camera = ActiveCamera();
            // The lock is a pointer to a member of Camera, so one body serves different locks and
            // reads the one of the camera now active. A null pointer means the command has no
            // lock.
            if (!camera || (lock && (camera->*lock).GetValue()))
                return nullptr;
            // The step goes first because the plane check, the stencil and the redraw must all see
            // the camera where it now stands.
            step(*camera, owner);
            // A move that takes every object out of the planes' depth says so, and how to
            // get it back, as a plane changed on the page does.
            camera->SayWhetherPlanesHideScene();
            ViewCommands().UpdateStencil();
            Interface::Redraw();
        }
        return nullptr;
    };
}

void AddToAttribute(General::AttributeInstance<float> &attribute, float amount)
{
    attribute.SetValue(attribute.GetValue() + amount, true);
}

}  // namespace

void Commands::InstallCameraCommands(EventHandler &handlers, Interface &owner)
{
    // Held by both the step and the press callback, so it lives on after this function returns and
    // keeps pictureLoaded from one drag to the next.
    auto drag = std::make_shared<OrbitDrag>();
    handlers.SetBody(
        "Rotate around",
        CameraDrag(
            owner, &Camera::m_aLockRotate,
            [drag](Camera &camera, Interface &self) {
                // Filled on each move, so a changed navigation setting takes effect during a drag.
                // The roll area counts in trackball mode alone.
                CameraNavigation::OrbitOptions options;
                options.trackball = ViewCommands().NavigationControl() == 1;
                options.rollArea = ViewCommands().RollArea();
                options.localFocus = ViewCommands().LocalFocus();
                // Orbit lowers drag->gate through the reference and returns how much of this move
                // went into roll, which is also the strength the picture is shown with.
                const float share = CameraNavigation::Orbit(camera, self.m_fMouseX, self.m_fMouseY, self.m_fDeltaX,
                                                             self.m_fDeltaY, options, drag->gate);
                if (share > 0.0f) {
                    if (!drag->pictureLoaded) {
                        ViewCommands().LoadOverlayImage(QStringLiteral("icons/roll.png"));
                        drag->pictureLoaded = true;
                    }
                    ViewCommands().ShowOverlayImage(true, share);
                }
            },
            [drag] { drag->gate = 1.0f; }, [] { ViewCommands().ShowOverlayImage(false, 0.0f); }));
    handlers.SetBody("Pan", CameraDrag(owner, &Camera::m_aLockPan, [](Camera &camera, Interface &self) {
                         CameraNavigation::Pan(camera, self.m_fDeltaX, self.m_fDeltaY);
                     }));
    // Roll obeys the rotate lock, as the orbit does; it has none of its own.
    handlers.SetBody("Roll", CameraDrag(owner, &Camera::m_aLockRotate, [](Camera &camera, Interface &self) {
                         CameraNavigation::Roll(camera, self.m_fDeltaX, self.m_fDeltaY);
                     }));
    // The three 2D commands pass no lock, so the locks on rotate, pan and zoom do not hold them
    // back.
    handlers.SetBody("Camera 2D Rotate", CameraDrag(owner, nullptr, [](Camera &camera, Interface &self) {
                         AddToAttribute(camera.m_a2DAngle, self.m_fDeltaY + self.m_fDeltaX);
                     }));
    handlers.SetBody("Camera 2D Scale", CameraDrag(owner, nullptr, [](Camera &camera, Interface &self) {
                         AddToAttribute(camera.m_a2DScale, self.m_fDeltaX + self.m_fDeltaY);
                     }));
    handlers.SetBody("Camera 2D Pan", CameraDrag(owner, nullptr, [](Camera &camera, Interface &self) {
                         const int height = InteractionHost().GetViewHeight();
                         // A view without height would divide by zero, so it counts as square. At
                         // 1600 by 800 the aspect is 2: a move of 0.1 in x adds 0.4, and 0.1 in y
                         // adds -0.2.
                         const float aspect = height > 0 ? float(InteractionHost().GetViewWidth()) / float(height) : 1.0f;
                         AddToAttribute(camera.m_a2DXPos, 2.0f * self.m_fDeltaX * aspect);
                         AddToAttribute(camera.m_a2DYPos, -2.0f * self.m_fDeltaY);
                     }));
    for (const char *name : {"Zoom", "Zoom 2"})
        handlers.SetBody(name, CameraDrag(owner, &Camera::m_aLockZoom, [](Camera &camera, Interface &self) {
                             // Zoom answers true when the move was cut short, so the message is
                             // set again on each further move against the stop.
                             if (CameraNavigation::Zoom(camera, self.m_fDeltaX, self.m_fDeltaY))
                                 SayZoomStopped(camera);
                         }));
    handlers.SetBody("Light direction", [&owner](int event) -> Function * {
        Scene *scene = Scene::GetCurrent();
        // Nothing needs preparing or undoing, so press, release and menu events are ignored.
        if (event != eventMouseMove || !scene || !scene->m_pCurrentLight)
            return nullptr;
        scene->m_pCurrentLight->SetTranslate(CameraNavigation::LightDirection(owner.m_fMouseX, owner.m_fMouseY));
        Interface::Redraw();
        return nullptr;
    });
}
