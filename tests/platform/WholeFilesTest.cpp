/*
 * Exercises SaveWholeFile and ReadSmallFile against real files, links, FIFOs and devices in
 * temporary folders. The save tests share one pattern: build a folder, note its entries or modes,
 * save, then compare the content, the error text and the folder listing, so a stray temporary
 * shows up as well as a wrong result. Failures are provoked by a file size limit or by a writer
 * callback that returns false. The read test runs one table of paths through fixed bounds and then
 * probes the size bound from both sides.
 */
#include "platform/TempFiles.h"
#include "platform/WholeFiles.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The byte array is a temporary, so callers use constData() within the same full expression and
// never store the pointer.
QByteArray Name(const QString &path) { return QFile::encodeName(path); }

// Uses lstat, so a link would report its own mode rather than its target's. The type bits are
// kept, which lets a comparison notice a FIFO turned into a regular file. A path with nothing
// behind it gives 0, so "still absent" compares equal too.
mode_t ModeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(Name(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Only the files a test made itself: no temporary may be left beside them.
QStringList Entries(const TempDir &dir)
{
    // Hidden is needed because the save's temporaries start with a dot, and System because QDir
    // otherwise leaves out FIFOs, devices and broken links.
    return QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

}  // namespace

TEST(WholeFiles, SaveReplacesALinksRegularTargetAndRefusesEverythingElse)
{
    struct Case {
        const char *what;
        std::function<bool(const TempDir &, const QString &)> make;  // makes "thing"; false: not here
        bool saved;
    };
    const std::vector<Case> cases = {
        {"regular file", [](const TempDir &, const QString &t) { TempDir::Write(t, "old"); return true; }, true},
        {"FIFO", [](const TempDir &, const QString &t) { return ::mkfifo(Name(t).constData(), 0666) == 0; }, false},
        {"folder", [](const TempDir &, const QString &t) { return QDir().mkdir(t); }, false},
        // A device node of our own, never a system one: as root a faulty save replaced it.
        {"device",
         [](const TempDir &, const QString &t) {
             // Making a device node normally needs privileges; without them mknod fails, make
             // returns false and the case is skipped rather than failed.
             return ::mknod(Name(t).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         false},
        {"nothing (a link that leads nowhere)", [](const TempDir &, const QString &) { return true; }, false},
    };
    for (const Case &c : cases) {
        // Each round gets a fresh folder, so what one case made cannot affect the next.
        for (const bool throughLink : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (throughLink ? " through a link" : ""));
            TempDir dir;
            const QString thing = dir.File("thing");
            const QString path = throughLink ? dir.File("hotkeys.txt") : thing;
            if (!c.make(dir, thing)) {
                std::printf("skipped: cannot make a %s here\n", c.what);
                continue;
            }
            if (throughLink)
                ASSERT_TRUE(QFile::link(thing, path));
            else if (!QFileInfo::exists(thing) && !c.saved)
                continue;  // a plain new name is simply written
            // Taken after the link is made and before the save, so both snapshots describe the
            // finished setup. In the "nothing" case the mode is 0 and must still be 0 afterwards:
            // a refused save may not create the link's target.
            const mode_t before = ModeOf(thing);
            const QStringList entries = Entries(dir);
            QString error;
            EXPECT_EQ(SaveWholeFile(path, QByteArray("new\n"), &error), c.saved);
            EXPECT_EQ(error.isEmpty(), c.saved) << error.toStdString();
            if (c.saved) {
                EXPECT_EQ(TempDir::Read(thing), "new\n");
                EXPECT_EQ(QFileInfo(path).isSymLink(), throughLink) << "the link stays a link";
            } else {
                EXPECT_EQ(ModeOf(thing), before) << "the refused thing is as it was";
            }
            EXPECT_EQ(Entries(dir), entries) << "no temporary file is left";
        }
    }
}

TEST(WholeFiles, PermissionsComeFromARegularFileOrTheUmask)
{
    TempDir dir;
    const QString kept = dir.File("kept");
    TempDir::Write(kept, "old");
    // An explicit mode separates the two sources: under the common umask 022 a newly created file
    // would get 0644, so 0640 has to come from the file being replaced.
    ASSERT_EQ(::chmod(Name(kept).constData(), 0640), 0);
    ASSERT_TRUE(SaveWholeFile(kept, QByteArray("new")));
    EXPECT_EQ(ModeOf(kept) & 07777, mode_t(0640));

    // The umask belongs to the whole process. The result is therefore held in a variable and the
    // mask restored before the first ASSERT, which would leave the function early. A new file gets
    // 0666 without the bits of 027, which is 0640.
    const mode_t mask = ::umask(027);
    const QString fresh = dir.File("fresh");
    const bool saved = SaveWholeFile(fresh, QByteArray("new"));
    ::umask(mask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(fresh) & 07777, mode_t(0640));
}

TEST(WholeFiles, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    const QString path = dir.File("hotkeys.txt");
    TempDir::Write(path, "Save scene: 83\n");
    const QStringList entries = Entries(dir);
    QString error;
    {
        // The limit object lives only for this block, so the checks below run after it is gone.
        // The 4096 bytes cannot fit in 16, while the old content of 15 bytes must survive.
        const FileSizeLimit full(16);
        EXPECT_FALSE(SaveWholeFile(path, QByteArray(4096, 'x'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TempDir::Read(path), "Save scene: 83\n");
    EXPECT_EQ(Entries(dir), entries);
    // A writer that reports a failure is treated the same.
    EXPECT_FALSE(SaveWholeFile(path, [](const QString &) { return false; }));
    EXPECT_EQ(TempDir::Read(path), "Save scene: 83\n");
    EXPECT_EQ(Entries(dir), entries);
}

// The message names the true reason a write stopped: a full disk only when the disk was
// full, the system's words for another failure, and a writer's own refusal as that.
TEST(WholeFiles, AFailedWriteSaysWhyItStopped)
{
    TempDir dir;
    const QString path = dir.File("part.obj");
    const struct {
        int error;
        const char *says;
    } cases[] = {
        {ENOSPC, "(the disk is full); no file was made."},
        {EDQUOT, "(the disk is full); no file was made."},
        {EIO, "(Input/output error); no file was made."},
        {0, "(what was to be written could not be made); no file was made."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        QString error;
        EXPECT_FALSE(SaveWholeFile(
            path,
            [&](const QString &) {
                // errno is set last, right before the refusal, because the message is chosen from
                // it; 0 stands for a writer that gave up without a system error.
                errno = c.error;
                return false;
            },
            &error));
        EXPECT_EQ(error, path + QStringLiteral(" could not be written whole ") + QLatin1String(c.says));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // A file size limit is no full disk.
    QString error;
    {
        const FileSizeLimit limit(16);
        EXPECT_FALSE(SaveWholeFile(path, QByteArray(4096, 'x'), &error));
    }
    EXPECT_TRUE(error.contains(QLatin1String("(File too large)"))) << qPrintable(error);
}

TEST(WholeFiles, LeftoversOfKilledSavesGoAtTheNextSave)
{
    TempDir dir;
    const QString path = dir.File("recent.sav");
    // A process id no process has (beyond the kernel's largest), ours, and libzip's own
    // temporary made beside one of ours.
    const QString dead = dir.File(".recent.sav.2147483000.AbC123");
    const QString deadZip = dir.File(".recent.sav.2147483000.AbC123.xYz789");
    const QString running = dir.File(".recent.sav.%1.QwE456").arg(::getpid());
    const QString foreign = dir.File(".recent.sav.notours");
    for (const QString &file : {dead, deadZip, running, foreign})
        TempDir::Write(file, "partial");
    ASSERT_TRUE(SaveWholeFile(path, QByteArray("list")));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(deadZip));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

TEST(WholeFiles, ReadTakesOnlyRegularFilesWithinTheBounds)
{
    TempDir dir;
    const QString fifo = dir.File("fifo");
    // Opening a FIFO for reading in the ordinary blocking way waits for a writer, so a reader that
    // did not guard against it would hang here instead of failing.
    ASSERT_EQ(::mkfifo(Name(fifo).constData(), 0666), 0);
    const QString sparse = dir.File("sparse");
    TempDir::Write(sparse, "");
    ASSERT_EQ(::truncate(Name(sparse).constData(), 2LL << 30), 0);  // 2 GB, no blocks
    const QString longLine = dir.File("long");
    // The file has 211 bytes, well within the 1024 allowed, so only its 200-byte middle line can
    // break the bound of 100.
    TempDir::Write(longLine, "a: 1\n" + QByteArray(200, 'x') + "\nb: 2\n");
    const QString fine = dir.File("fine");
    TempDir::Write(fine, "a: 1\r\nb: 2");
    const QString linkToFifo = dir.File("link");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString linkToNothing = dir.File("dangling");
    ASSERT_TRUE(QFile::link(dir.File("gone"), linkToNothing));

    // A missing path and a dangling link differ on purpose: the first is Missing with no error
    // text, the second is Refused and must name the path.
    const struct {
        QString path;
        SmallFile::Outcome outcome;
    } cases[] = {
        {dir.File("missing"), SmallFile::Missing}, {fifo, SmallFile::Refused},
        {linkToFifo, SmallFile::Refused},         {dir.Path(), SmallFile::Refused},
        {QStringLiteral("/dev/zero"), SmallFile::Refused}, {sparse, SmallFile::Refused},
        {longLine, SmallFile::Refused},            {fine, SmallFile::Read},
        {linkToNothing, SmallFile::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SmallFile file = ReadSmallFile(c.path, 1024, 100);
        EXPECT_EQ(file.outcome, c.outcome);
        EXPECT_EQ(file.error.isEmpty(), c.outcome != SmallFile::Refused);
        if (c.outcome == SmallFile::Refused)
            EXPECT_TRUE(file.error.contains(c.path)) << "the message names the file";
        EXPECT_EQ(file.bytes.isEmpty(), c.outcome != SmallFile::Read);
    }
    // Line ends come back untouched, and the carriage return counts: 4 + 2 + 4 makes the 10 bytes
    // on which the next two bounds turn.
    EXPECT_EQ(ReadSmallFile(fine, 1024, 100).bytes, "a: 1\r\nb: 2");
    EXPECT_EQ(ReadSmallFile(fine, 10).outcome, SmallFile::Read) << "exactly at the size bound";
    EXPECT_EQ(ReadSmallFile(fine, 9).outcome, SmallFile::Refused) << "one byte past the size bound";
    EXPECT_EQ(ReadSmallFile(longLine, 1024).outcome, SmallFile::Read) << "no line bound asked for";
}
