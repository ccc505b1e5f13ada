/*
 * Saves files whole or not at all, and reads small files within limits, giving refusals as
 * sentences for the user. A save resolves the real target, clears stale temporaries, lets a
 * callback fill a new temporary file beside the target and then renames it into place; the version
 * taking bytes is built on the one taking a callback. Reading checks the file's kind, size and
 * line length before it hands out any content. Errors from system calls travel through errno, so
 * it has to be read before another call can change it.
 */
#include "platform/WholeFiles.h"

#include "platform/TempFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("WholeFiles", text); }

// The system's reason, in the words a person reads; a name too long is said plainly.
QString ReasonOf(int code)
{
    if (code == ENAMETOOLONG)
        return Tr("the name is longer than a file system takes");
    return QString::fromLocal8Bit(std::strerror(code));
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool WriteAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of no bytes counts as a failure too; otherwise the loop could go round forever.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Appends until the end of the file. With a bound of 100, a file of 100 bytes passes and one of
// 101 fails; on failure, bytes already appended stay for the caller to clear.
bool ReadAll(int descriptor, qint64 maxBytes, QByteArray &bytes)
{
    // One byte past the bound tells a file that grew since it was measured.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (bytes.size() + got > maxBytes)
            return false;
        bytes.append(buffer, got);
    }
}

// The newline itself is not counted. "ab\ncde" passes with a limit of 3 and fails with 2, because
// the last line is checked even without a newline after it.
bool LinesWithin(const QByteArray &bytes, qint64 maxLine)
{
    qint64 start = 0;
    while (start <= bytes.size()) {
        qint64 end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start > maxLine)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Gives the file a save has to replace: the path itself when nothing is there yet, or the file a
// link leads to, so that the link survives the save. Empty, with the error set, when the path
// leads to anything but a regular file.
QString SaveTargetOf(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    // Looks at the link itself, so that a link to nothing is not mistaken for a free name.
    if (::lstat(name.constData(), &link) != 0) {
        const int code = errno;
        if (code == ENOENT)
            return path;
        SetError(error, Tr("%1 cannot be reached: %2.").arg(path, ReasonOf(code)));
        return QString();
    }
    QString target = path;
    if (S_ISLNK(link.st_mode))
        target = QFileInfo(path).canonicalFilePath();  // empty when the link leads nowhere
    struct stat info {};
    if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetError(error, Tr("%1 is not a regular file; it was not written.").arg(path));
        return QString();
    }
    return target;
}

// Finds the reason after making a file has failed, testing from the folder's existence down to the
// name; the last sentence stands when none of the tests applies.
QString NewFileRefusal(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo info(folder);
    if (!info.exists())
        return Tr("the folder %1 does not exist").arg(folder);
    if (!info.isDir())
        return Tr("%1 is not a folder").arg(folder);
    if (!info.isWritable())
        return Tr("the folder %1 cannot be written to").arg(folder);
    // The limit counts encoded bytes, not characters: in UTF-8 an "é" takes two.
    if (QFile::encodeName(QFileInfo(path).fileName()).size() > NAME_MAX)
        return Tr("the name is longer than a file system takes");
    return Tr("no file can be made in the folder %1").arg(folder);
}

// An empty result means that no reason to refuse was found. Existence is tested first, as the
// later answers mean nothing for a missing file.
QString ReadRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Tr("the file does not exist");
    if (info.isDir())
        return Tr("it is a folder, not a file");
    if (!info.isReadable())
        return Tr("the file cannot be read (no permission)");
    if (info.size() == 0)
        return Tr("the file is empty");
    return QString();
}

QString WriteFailureReason(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return Tr("the disk is full");
    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    // No system call failed: the content itself could not be made.
    return Tr("what was to be written could not be made");
}

// For "a.txt" the prefix is ".a.txt.", so the temporary file is hidden and the clean-up finds the
// leftovers of this one target.
QString SavePrefixOf(const QString &path)
{
    return QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral(".");
}

bool SaveWholeFile(const QString &path, const std::function<bool(const QString &temp)> &write, QString *error,
                   bool sync)
{
    const QString target = SaveTargetOf(path, error);
    if (target.isEmpty())
        return false;
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems.
    const QString folder = QFileInfo(target).absolutePath();
    RemoveStaleTempFiles(folder, SavePrefixOf(target));
    const QString temp = OwnTempFileName(folder, SavePrefixOf(target));
    if (temp.isEmpty()) {
        SetError(error, Tr("%1 was not written: %2.").arg(path, NewFileRefusal(target)));
        return false;
    }
    // Only a file that was there before can be said to stay.
    const bool existed = QFileInfo::exists(target);
    // Cleared so that a failure of the callback without a failed system call leaves 0, which is
    // worded as content that could not be made.
    errno = 0;
    if (!write(temp)) {
        // Taken before the removal below, which may set errno itself.
        const QString reason = WriteFailureReason(errno);
        QFile::remove(temp);
        SetError(error, existed ? Tr("%1 could not be written whole (%2); the old file stays.").arg(path, reason)
                                : Tr("%1 could not be written whole (%2); no file was made.").arg(path, reason));
        return false;
    }
    if (!ReplaceWithTempFile(temp, target, sync)) {
        SetError(error, existed ? Tr("%1 could not be replaced; the old file stays.").arg(path)
                                : Tr("%1 could not be put in place; no file was made.").arg(path));
        return false;
    }
    return true;
}

bool SaveWholeFile(const QString &path, const QByteArray &bytes, QString *error, bool sync)
{
    return SaveWholeFile(
        path,
        [&bytes](const QString &temp) {
            // No O_CREAT: the temporary file was already made when its name was reserved.
            const int descriptor = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (descriptor < 0)
                return false;
            const bool written = WriteAll(descriptor, bytes);
            // Closing comes first in the condition so that it happens after a failed write as
            // well; an error that shows only on closing fails the save.
            return ::close(descriptor) == 0 && written;
        },
        error, sync);
}

SmallFile ReadSmallFile(const QString &path, qint64 maxBytes, qint64 maxLine)
{
    SmallFile file;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // ENOTDIR, where a part of the path is not a folder, counts as missing too. A missing file
        // is returned with no error text, unlike a refused one.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        // A link that leads nowhere is not a missing file: a save could not replace it either.
        struct stat link {};
        if (missing && !(::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)))
            return file;
        file.outcome = SmallFile::Refused;
        file.error = missing ? Tr("%1 is a link to nothing and was not read.").arg(path)
                             : Tr("%1 cannot be read.").arg(path);
        return file;
    }
    // From here on each early return is a refusal; the outcome changes only after the last check.
    file.outcome = SmallFile::Refused;
    if (!S_ISREG(info.st_mode)) {
        file.error = Tr("%1 is not a regular file and was not read.").arg(path);
        return file;
    }
    // Without O_NONBLOCK a FIFO put in the file's place since the check would wait for a writer.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Checks the opened file itself, since the path may have come to name another one after the
    // first look.
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (descriptor >= 0)
            ::close(descriptor);
        file.error = Tr("%1 cannot be read.").arg(path);
        return file;
    }
    // The measured size spares reading a file that is plainly too large; the bound in ReadAll
    // covers one that grows meanwhile.
    const bool whole = info.st_size <= maxBytes && ReadAll(descriptor, maxBytes, file.bytes);
    ::close(descriptor);
    if (!whole) {
        file.bytes.clear();
        file.error = Tr("%1 is larger than %2 bytes and was not read.").arg(path).arg(maxBytes);
        return file;
    }
    // A limit of 0 or less leaves the lines unchecked.
    if (maxLine > 0 && !LinesWithin(file.bytes, maxLine)) {
        file.bytes.clear();
        file.error = Tr("%1 has a line longer than %2 bytes and was not read.").arg(path).arg(maxLine);
        return file;
    }
    file.outcome = SmallFile::Read;
    return file;
}

// An empty result means that the bytes pass as text; the encoding is tested only when asked for.
QString NotTextReason(const QByteArray &bytes, bool utf8)
{
    if (bytes.contains('\0'))
        return Tr("it holds a NUL byte");
    if (utf8 && !QUtf8StringView(bytes).isValidUtf8())
        return Tr("it is not UTF-8 text");
    return QString();
}

// Renames the file to the first free name, "a.ini.kept", then "a.ini.kept2" and so on up to 999,
// and returns that name. Empty when the rename fails or no name is free.
QString KeepAside(const QString &path)
{
    for (int i = 1; i < 1000; ++i) {
        const QString kept = path + (i == 1 ? QStringLiteral(".kept") : QStringLiteral(".kept%1").arg(i));
        // The existence test follows links, so a link to nothing needs its own test or the rename
        // would overwrite it.
        if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
            continue;
        // Never a copy: a refused file may be gigabytes, sparse or not.
        return std::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0 ? kept
                                                                                                      : QString();
    }
    return QString();
}
