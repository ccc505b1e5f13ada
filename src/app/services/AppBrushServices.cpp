/*
 * Answers a stroke's questions from the current preferences, controller and scene. The class holds
 * no state, so a changed setting counts from the next call on. Where one of these is missing, the
 * getters give a neutral answer instead of failing.
 */
#include "app/services/AppBrushServices.h"

#include "app/settings/Preferences.h"
#include "interaction/Interface.h"
#include "scene/Scene.h"

float AppBrushServices::GetPressureDropFraction() const
{
    return Preferences::Value(&PreferenceValues::PressureDropLimit, 0.75f);
}

int AppBrushServices::GetBrushRate() const
{
    return Preferences::Value(&PreferenceValues::BuildupRate, 40);
}

int AppBrushServices::GetFaceWalkSetting() const
{
    const Preferences *preferences = Preferences::Get();
    // Planar mirrors, with a count above 0, answer 0 here as well.
    return preferences && preferences->MirrorCount == -1 ? -1 : 0;
}

int AppBrushServices::GetSymmetryMode() const
{
    const Preferences *preferences = Preferences::Get();
    if (!preferences || preferences->MirrorCount == 0)
        return 0;
    if (preferences->MirrorCount < 0)
        return -1;
    // A positive count alone is not enough: a count of 2 with no stored normal gives 0, as there
    // is no axis to mirror across.
    return preferences->MirrorNormals.HasItems() ? 1 : 0;
}

General::Vector AppBrushServices::GetSymmetryAxis() const
{
    const Preferences *preferences = Preferences::Get();
    // HasItems must be tested before element 0 is read, and a zero-length normal has no direction
    // to normalise. The X axis stands in for both; a stored (0, 2, 0) gives (0, 1, 0).
    if (!preferences || !preferences->MirrorNormals.HasItems() || preferences->MirrorNormals[0].Length() <= 0.0f)
        return General::Vector(1, 0, 0);
    return preferences->MirrorNormals[0].Normalized();
}

bool AppBrushServices::GetWorldSpaceSymmetry() const
{
    // The preference stores local mirroring, so the answer is its opposite.
    return !Preferences::Value(&PreferenceValues::MirrorLocal, false);
}

void AppBrushServices::GetPointerPosition(float &x, float &y) const
{
    const Interface *controller = Interface::Get();
    x = controller ? controller->m_fMouseX : 0.0f;
    y = controller ? controller->m_fMouseY : 0.0f;
}

Camera *AppBrushServices::GetActiveCamera() const
{
    const Scene *scene = Scene::GetCurrent();
    return scene ? scene->m_pActiveCamera : nullptr;
}

void AppBrushServices::Redraw() { Interface::Redraw(); }
