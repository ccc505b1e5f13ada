/*
 * Gives curve editing its access to the current scene, the window's view and the undo stack. Sizes
 * and tolerance fall back to 0 when their source is missing, while edits to a curve are wrapped in
 * an operation and run through the controller.
 */
#include "app/services/AppCurveServices.h"

#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "interaction/Interface.h"
#include "operations/CurveOperation.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "viewport/view/SceneView.h"

void AppCurveServices::SetCurrentCurve(General::NURBSCurve *curve)
{
    if (Scene *scene = Scene::GetCurrent())
        scene->m_pCurrentCurve = curve;
}

int AppCurveServices::GetViewWidth() const { return m_rWindow.GetView() ? m_rWindow.GetView()->width() : 0; }

int AppCurveServices::GetViewHeight() const { return m_rWindow.GetView() ? m_rWindow.GetView()->height() : 0; }

void AppCurveServices::RedrawView()
{
    // Qt's update only schedules a paint, so several calls in one event merge into one repaint.
    if (SceneView *view = m_rWindow.GetView())
        view->update();
}

bool AppCurveServices::GetCameraViewport(int &width, int &height) const
{
    const Scene *scene = Scene::GetCurrent();
    // On false, width and height are left as the caller set them, so the result must be checked
    // first.
    if (!scene || !scene->m_pActiveCamera)
        return false;
    // The viewport is in OpenGL's order of x, y, width, height: 2 and 3 are the size.
    width = scene->m_pActiveCamera->m_aViewport[2];
    height = scene->m_pActiveCamera->m_aViewport[3];
    return true;
}

int AppCurveServices::GetCurvePickTolerance() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences ? preferences->DragBoxSize : 0;
}

bool AppCurveServices::ExecuteCurveOperation(General::NURBSCurve *curve, General::CurveOperationKind kind,
                                             const General::Vector &position, int index)
{
    if (!curve)
        return false;
    Operations::CurveOperation operation(curve, int(kind));
    // The constructor takes only the curve and the kind, so position and index must be set before
    // the operation runs.
    operation.m_vPosition = position;
    operation.m_iPointIndex = index;
    return Interface::ExecuteOperation(&operation, Interface::UndoStack(), true, 0, true);
}
