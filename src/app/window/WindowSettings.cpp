/*
 * Copies the preferences into a plain value, so a caller can ask before they exist; later changes
 * need a new call to Current.
 */
#include "app/window/WindowSettings.h"

#include "app/settings/Preferences.h"

WindowSettings WindowSettings::Current()
{
    const Preferences *preferences = Preferences::Get();
    // Called with a null pointer too, so both paths below share these three values.
    const PreferenceValues &values = Preferences::InForce(preferences);
    WindowSettings settings;
    settings.pressureLow = values.PressureLow;
    settings.pressureHigh = values.PressureHigh;
    settings.saveReminder = values.SaveReminder;
    if (!preferences) {
        settings.settingFolder = settings.logFolder = Preferences::DefaultDataFolder();
        settings.tempFolder = Preferences::DefaultTempFolder();
        return settings;
    }
    settings.settingFolder = preferences->SettingFiles;
    settings.logFolder = preferences->LogFiles;
    settings.tempFolder = preferences->TempFiles;
    return settings;
}
