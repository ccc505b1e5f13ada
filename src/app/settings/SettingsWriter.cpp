/*
 * Wraps stream writing in SaveWholeFile's replacement step and holds the run's memory of what
 * saves must pass over. TellRefused and NoteUnwritableFolder fill that memory, WasLeftInPlace
 * consults it and ForgetRefused empties it.
 */
#include "app/settings/SettingsWriter.h"

#include "app/settings/Preferences.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "platform/WholeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

bool WriteReplacing(const QString &path, const std::function<void()> &beforeReplace,
                    const std::function<void(Stream &)> &write, QString *error)
{
    return SaveWholeFile(path, [&](const QString &temp) {
        bool ok = false;
        {
            // The inner block ends the stream's life before beforeReplace runs and before
            // SaveWholeFile carries on with the temporary file.
            Stream stream(temp, true);
            // The caller tells the person, once, under the name they know.
            stream.SetReportedName(path);
            stream.SetTellsFailures(false);
            if (stream.IsOpen()) {
                write(stream);
                ok = stream.Flush() && !stream.HasError();
            }
        }
        if (ok && beforeReplace)
            beforeReplace();
        return ok;
    }, error);
}


namespace {
QSet<QString> &LeftInPlace()
{
    static QSet<QString> files;
    return files;
}
QString &UnwritableFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

void TellRefused(const QString &path, const QString &text, bool leftInPlace)
{
    if (leftInPlace)
        LeftInPlace().insert(path);
    Log("%s\n", text.toUtf8().constData());
    General::Shell().ShowMessage(General::ShellServices::kWarning, QString::fromLatin1(General::ProgramTitle()), text);
}

bool WasLeftInPlace(const QString &path)
{
    if (LeftInPlace().contains(path))
        return true;
    const QString &folder = UnwritableFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString parent = QFileInfo(path).absolutePath();
    const QString told = QFileInfo(folder).absoluteFilePath();
    // The added slash keeps the match to whole folder names: /a/set covers /a/set/x but not
    // /a/settings. Writability is tested anew on each call, so saves resume once the folder can be
    // written again.
    return (parent == told || parent.startsWith(told + QLatin1Char('/'))) && !IsWritableFolder(parent);
}

void NoteUnwritableFolder(const QString &folder) { UnwritableFolder() = folder; }

void ForgetRefused()
{
    LeftInPlace().clear();
    UnwritableFolder().clear();
}
