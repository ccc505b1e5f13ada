/*
 * Runs the loading and saving of the settings and recent-files files for the program: it builds
 * their paths from the preferences' folder, calls the readers and writers and turns failures into
 * messages. Both load functions hand refusals to TellRefused, which remembers the paths left where
 * they are; SaveSettings asks WasLeftInPlace about the same paths and passes over them, so the
 * loads have to come before the save. Benchmark runs skip the file work, but LoadSettings still
 * fixes up the tool list for them.
 */
#include "app/settings/Settings.h"

#include "app/settings/Preferences.h"
#include "app/settings/RecentFiles.h"
#include "app/settings/SettingsWriter.h"
#include "app/startup/CommandSwitches.h"
#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "platform/TempFiles.h"
#include "platform/WholeFiles.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

bool Benchmarking() { return CommandSwitches::s_bBenchmark || CommandSwitches::s_bSaveBenchmark; }

// Returns an empty string while there is no Preferences instance. LoadRecentFiles and SaveSettings
// test for that and leave the recent list alone.
QString SettingsPath(const QString &name)
{
    const Preferences *preferences = Preferences::Get();
    return preferences ? preferences->SettingFiles + QLatin1Char('/') + name : QString();
}

// What the preferences window set beyond the preferences themselves comes back with them:
// the application's double-click interval and the sensitivities of the start's cameras.
void ApplyToRunningProgram(const Preferences &p)
{
    // Here and for the sensitivities below, a value of zero or less counts as not set and leaves
    // the running value as it is.
    if (p.DoubleClick > 0)
        QApplication::setDoubleClickInterval(p.DoubleClick);
    Scene *scene = Scene::GetCurrent();
    for (Camera *camera = scene ? scene->m_pCameras : nullptr; camera; camera = camera->m_pNext.get()) {
        if (p.DollySensitivity > 0.0f)
            camera->m_fDollySensitivity = p.DollySensitivity;
        if (p.TrackSensitivity > 0.0f)
            camera->m_fTrackSensitivity = p.TrackSensitivity;
        if (p.RotateSensitivity > 0.0f)
            camera->m_fRotateSensitivity = p.RotateSensitivity;
    }
}

}  // namespace

SettingsLoad LoadSettings(const SettingsParts &parts)
{
    SettingsLoad result;
    if (!Benchmarking() && parts.preferences) {
        const QString &folder = parts.preferences->SettingFiles;
        // The start goes on after this warning, since the files may still be readable. Noting the
        // folder makes WasLeftInPlace answer true for paths in it while it stays unwritable, so
        // the save at exit does not complain a second time.
        if (!IsWritableFolder(folder)) {
            NoteUnwritableFolder(folder);
            General::Shell().ShowMessage(
                General::ShellServices::kWarning, QString::fromLatin1(General::ProgramTitle()),
                QCoreApplication::translate("Settings", "The settings folder %1 cannot be written: the settings, "
                                                        "hotkeys and trays of this run will not be saved.")
                    .arg(folder));
        }
        for (const char *name : {"settings.sav", "recent.sav", "hotkeys.txt", "ui.sav", "ImageBrowser.txt"})
            RemoveStaleTempFiles(folder, SavePrefixOf(QString::fromLatin1(name)));
        const QString path = parts.preferences->SettingFiles + QStringLiteral("/settings.sav");
        result = LoadSettingsFile(path, parts);
        // An empty keptCopy means the file still lies at its path, because it was not to be moved
        // or could not be. It is then marked as left in place, and SaveSettings will not write
        // over it.
        if (result.outcome == SettingsLoad::Refused)
            TellRefused(path, result.message, result.keptCopy.isEmpty());
        if (result.outcome == SettingsLoad::Loaded)
            ApplyToRunningProgram(*parts.preferences);
    }
    // Whatever the settings held, the tool list gets the program's own fix-ups.
    FixUpTools();
    return result;
}

void LoadRecentFiles(RecentFiles &recent)
{
    if (Benchmarking())
        return;
    const QString path = SettingsPath(QStringLiteral("recent.sav"));
    if (path.isEmpty() || recent.Load(path))
        return;
    // Load gives the same false for a damaged list and for something that is no regular file. This
    // test tells them apart, because only a regular file may be moved aside.
    if (!QFileInfo(path).isFile()) {
        TellRefused(path,
                    QCoreApplication::translate("Settings", "The recent files list %1 is not a regular file and was "
                                                            "not read; the list of this run is not saved there.")
                        .arg(path),
                    true);
        return;
    }
    // Kept aside, so that the list written at exit does not replace it unseen.
    const QString kept = KeepAside(path);
    const QString text =
        kept.isEmpty()
            ? QCoreApplication::translate("Settings", "The recent files list %1 is empty, damaged or of a newer "
                                                      "version and was not read.")
                  .arg(path)
            : QCoreApplication::translate("Settings", "The recent files list %1 is empty, damaged or of a newer "
                                                      "version and was not read; it was moved to %2.")
                  .arg(path, kept);
    // If the move failed, the path is marked as left in place, which keeps SaveSettings from
    // replacing the unread list.
    TellRefused(path, text, kept.isEmpty());
}

// Tries the recent list even when the settings failed, and gathers the errors into one warning.
// The result is false both for a file passed over in silence and for one that failed with a
// message. With nothing to save, in a benchmark or without preferences, it is true.
bool SaveSettings(const SettingsParts &parts, const RecentFiles &recent)
{
    if (Benchmarking() || !parts.preferences)
        return true;
    QStringList errors;
    const QString settingsPath = parts.preferences->SettingFiles + QStringLiteral("/settings.sav");
    bool saved = true;
    QString error;
    // A file refused where it is was named at the start and would refuse the save again.
    if (WasLeftInPlace(settingsPath))
        saved = false;
    else if (!SaveSettingsFile(settingsPath, parts, nullptr, &error))
        errors << (error.isEmpty() ? settingsPath : error);
    const QString recentPath = SettingsPath(QStringLiteral("recent.sav"));
    // The string is shared by both saves; without clearing it, a settings error could be reported
    // again for the recent list.
    error.clear();
    if (!recentPath.isEmpty()) {
        if (WasLeftInPlace(recentPath))
            saved = false;
        else if (!recent.Save(recentPath, &error))
            errors << (error.isEmpty() ? recentPath : error);
    }
    // Passing false keeps the empty path out of the remembered set, so a later save in this run
    // tries the failed files again.
    if (!errors.isEmpty())
        TellRefused(QString(), errors.join(QLatin1Char('\n')), false);
    return saved && errors.isEmpty();
}
