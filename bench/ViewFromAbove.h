#pragma once
// A view without a window for benchmarks that drive the controller: a square of kView pixels
// that picks through the scene's octrees under the active camera and draws nothing, and the
// camera looking straight down on a point.
#include "interaction/Interface.h"
#include "interaction/InteractionServices.h"
#include "mesh/core/PickInfo.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QKeyEvent>

namespace bench {

constexpr int kView = 1000;  // the view's side in pixels

class ViewFromAbove : public InteractionServices::Quiet {
public:
    bool HasView() const override { return true; }
    int GetViewWidth() const override { return kView; }
    int GetViewHeight() const override { return kView; }
    PickHit Pick(float x, float y) override
    {
        PickHit hit;
        Interface *controller = Interface::Get();
        if (controller && PickInto(controller->m_cPicker, x, y)) {
            const PickInfo &first = *controller->m_cPicker.GetFirstPick();
            hit.mesh = first.m_pMesh;
            hit.object = Scene::GetCurrent()->m_pObjects;
            hit.face = int(first.m_iFace);
        }
        return hit;
    }
    bool PickInto(Picker &picker, float x, float y) override
    {
        picker.Clear();
        Scene *scene = Scene::GetCurrent();
        Camera *camera = scene->m_pActiveCamera;
        General::Vector nearPoint, farPoint;
        if (!camera->UnProject(x, y, 0.0f, nearPoint) || !camera->UnProject(x, y, 1.0f, farPoint))
            return false;
        scene->Pick(picker, nearPoint, farPoint, 0, 0);
        return picker.GetPickCount() > 0;
    }

    // The camera `height` above `centre` (on z), looking down with y up, over the whole view.
    static void LookDownAt(Camera &camera, const General::Vector &centre, float height)
    {
        camera.SetTranslate(General::Vector(centre.x, centre.y, centre.z + height));
        camera.m_vTarget = centre;
        camera.LookAt(camera.m_vTarget, General::Vector(0, 1, 0));
        camera.m_aViewport[2] = camera.m_aViewport[3] = kView;
        camera.m_fAspect = 1.0f;
        camera.m_mModelView = camera.GetInverseLocalMatrix();
        camera.m_mProjection = camera.GetProjectionMatrix(false);
    }
};

// A key pressed and let go through the controller's key entry.
inline void Key(Interface &controller, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    controller.OnKeyPress(press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    controller.OnKeyRelease(release);
}

// The pointer at view pixel (x, y), the left button held when `left`, through the controller's
// mouse entry: a move when `press` is negative, else a press (1) or a release (0).
inline void Mouse(Interface &controller, float x, float y, int left, int press)
{
    InputState state;
    state.x = x;
    state.y = y;
    state.left = left;
    state.pressure = 1.0f;
    if (press < 0)
        controller.OnInputMove(state);
    else
        controller.OnInputButton(state, press != 0);
}

}  // namespace bench
