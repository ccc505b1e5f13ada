/*
 * Serves the view commands from the preferences and stores the symmetry plane they choose. That
 * plane is read back by AppSceneServices, which counts only planes having both a normal and an
 * offset.
 */
#include "app/services/AppViewCommandHost.h"

#include "app/settings/Preferences.h"

void AppViewCommandHost::SetMirror(int mode, const General::Vector &normal)
{
    Preferences *preferences = Preferences::Get();
    if (!preferences)
        return;
    // The plane is the first mirror pair; the local-axes flag stays as the brush panel set it.
    General::Store<General::Vector> &normals = preferences->MirrorNormals;
    General::Store<General::Vector> &offsets = preferences->MirrorOffsets;
    // Entries are added only to empty lists, so later pairs and an existing first offset stay. A
    // failed add returns before the count changes, so the count is not raised without a pair
    // behind it.
    if (normals.GetItemCount() == 0 && normals.Add(normal) < 0)
        return;
    if (offsets.GetItemCount() == 0 && offsets.Add(General::Vector(0, 0, 0)) < 0)
        return;
    normals[0] = normal;
    preferences->MirrorCount = mode;
}

float AppViewCommandHost::DollyAmount() const
{
    return Preferences::Value(&PreferenceValues::DollyAmount);
}

int AppViewCommandHost::NavigationControl() const
{
    return Preferences::Value(&PreferenceValues::Control);
}

float AppViewCommandHost::RollArea() const
{
    return Preferences::Value(&PreferenceValues::RollArea);
}

bool AppViewCommandHost::LocalFocus() const
{
    return Preferences::Value(&PreferenceValues::LocalFocus);
}

QString AppViewCommandHost::TempFolder() const
{
    const Preferences *preferences = Preferences::Get();
    // An empty stored folder counts as unset and leaves the choice to the base class.
    return preferences && !preferences->TempFiles.isEmpty() ? preferences->TempFiles : ViewCommandHost::TempFolder();
}
