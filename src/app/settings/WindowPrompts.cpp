/*
 * Puts the settings-folder questions to the person in modal dialogs, closing the splash before
 * each, and hands the answers back as a bool or in the preferences.
 */
#include "app/settings/WindowPrompts.h"

#include "app/startup/Splash.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PathPreferences.h"

#include <QCoreApplication>

bool WindowPrompts::TakeOverSettings(const QString &)
{
    // The splash stays on top of every window: it must not hide the question.
    Splash::Finish(nullptr);
    return GUI::Modals().AskYesNo(
        nullptr, QCoreApplication::translate("Preferences", "Settings file found"),
        QCoreApplication::translate("Preferences", "Settings file found in a Tevrin subdirectory.\n"
                                                   "Do you want to copy the file and use these settings?"));
}

void WindowPrompts::ChooseFolders(PreferenceValues &preferences)
{
    Splash::Finish(nullptr);
    GUI::PathPreferences dialog(m_pParent, preferences.SettingFiles, preferences.DataFolder);
    // Both folders are replaced together, and only when Run returns true; otherwise they keep the
    // values the dialog was opened with.
    if (GUI::Modals().Run(dialog)) {
        preferences.SettingFiles = dialog.GetSettingsFolder();
        preferences.DataFolder = dialog.GetDataFolder();
    }
}
