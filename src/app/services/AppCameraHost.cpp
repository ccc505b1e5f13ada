/*
 * Passes the questions of cameras and lights on to the host that the view itself owns, and answers
 * the rest from the preferences, the Properties windows and the command line. The view is looked
 * up again at each call, so no pointer to it is kept and a missing view gets a fallback.
 */
#include "app/services/AppCameraHost.h"

#include "app/settings/Preferences.h"
#include "app/startup/CommandSwitches.h"
#include "app/window/Tevrin.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "viewport/view/SceneView.h"

CameraHost *AppCameraHost::ViewHost() const
{
    SceneView *view = m_rWindow.GetView();
    return view ? &view->ViewCameras() : nullptr;
}

int AppCameraHost::ViewWidth() const { return ViewHost() ? ViewHost()->ViewWidth() : 0; }

int AppCameraHost::ViewHeight() const { return ViewHost() ? ViewHost()->ViewHeight() : 0; }

// Without a view the aspect is 1, not 0, so a caller can still divide by it.
float AppCameraHost::ViewAspect() const { return ViewHost() ? ViewHost()->ViewAspect() : 1.0f; }

bool AppCameraHost::OffscreenRatios(float &width, float &height) const
{
    // On false without a view, width and height keep the caller's values.
    return ViewHost() ? ViewHost()->OffscreenRatios(width, height) : false;
}

void AppCameraHost::LoadProjection(const General::Matrix &projection)
{
    if (CameraHost *view = ViewHost())
        view->LoadProjection(projection);
}

uint32_t AppCameraHost::UploadTexture(uint32_t texture, const QImage &pixels)
{
    // 0 is OpenGL's name for no texture, so it serves as the answer when nothing could be
    // uploaded.
    return ViewHost() ? ViewHost()->UploadTexture(texture, pixels) : 0;
}

void AppCameraHost::DeleteTexture(uint32_t texture)
{
    if (CameraHost *view = ViewHost())
        view->DeleteTexture(texture);
}

Camera *AppCameraHost::ActiveCamera() const
{
    return ViewHost() ? ViewHost()->ActiveCamera() : nullptr;
}

void AppCameraHost::Redraw()
{
    if (CameraHost *view = ViewHost())
        view->Redraw();
}

void AppCameraHost::RefreshProperties(const QString &page) { GUI::PropertiesDialog::RefreshPageEverywhere(page); }

bool AppCameraHost::DollyWithFocus() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    // Without preferences the focus follows the dolly: the fallback is true, not false.
    return preferences ? preferences->DollyWithFocus : true;
}

bool AppCameraHost::TestLog() const { return CommandSwitches::s_bTest; }
