/*
 * Reads the layer windows' settings from the preferences and writes the mask switch through to the
 * view's fills.
 */
#include "app/services/AppLayerListHost.h"

#include "app/settings/Preferences.h"
#include "app/window/Tevrin.h"
#include "viewport/view/SceneView.h"

General::Color AppLayerListHost::ActiveLayerColor() const
{
    return Preferences::InForce(m_rWindow.GetPreferences()).ActiveLayer;
}

bool AppLayerListHost::ShowLayerMask() const
{
    const Preferences *preferences = m_rWindow.GetPreferences();
    return preferences && preferences->LayerDisplay;
}

// Preferences and view each take the switch only if they exist; ShowLayerMask reads back just the
// preference.
void AppLayerListHost::SetShowLayerMask(bool on)
{
    if (Preferences *preferences = m_rWindow.GetPreferences())
        preferences->LayerDisplay = on;
    if (SceneView *view = m_rWindow.GetView())
        view->m_cSettings.m_cFill.m_bShowLayerMask = on;
}
