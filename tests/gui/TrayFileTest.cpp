/*
 * Checks tray files from both ends: items are formatted to bytes and parsed back, and files are
 * written to a temporary folder and read again. Two forms are told apart, one opened by a marker
 * line whose fields are escaped and an older plain one split at semicolons, and a damaged line is
 * refused only in the marked form. ParseTrayFile works on bytes alone, while ReadTrayFile takes a
 * path and reports a refusal through its error text. The file cases use named pipes, symbolic
 * links and size limits, so they need a POSIX system.
 */
#include "gui/trays/TrayFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using GUI::TrayLine;

bool Same(const TrayLine &a, const TrayLine &b)
{
    return a.type == b.type && a.name == b.name && a.icon == b.icon && a.label == b.label;
}

TEST(TrayFile, FieldsWithSeparatorsLineFeedsAndEscapesComeBackWhole)
{
    // The stamp path and the Falloff label hold a backslash followed by s as plain text. A writer
    // that escaped separators but left backslashes alone could not tell these from its own escapes
    // when reading back.
    const std::vector<TrayLine> lines = {
        {"Tool", "Soft;Hard", "Icons/tool_sculpting.png", "two\nlines"},
        {"Stamp", "C:\\stamps\\a;b.png", "C:\\stamps\\a;b.png", ""},
        {"Falloff", "3", "", "\\s is not a ;"},
        {"Tool", "Grüße\r\n", "", "ä"},
    };
    const QByteArray bytes = GUI::FormatTrayFile(lines);
    // The marker has to come first: without it the same bytes would be read as the plain form,
    // where backslashes stay as they are.
    EXPECT_TRUE(bytes.startsWith(QByteArray(GUI::TrayFileMarker()) + '\n'));
    // One line per item after the marker: nothing inside a field breaks a line.
    EXPECT_EQ(bytes.count('\n'), 1 + int(lines.size()));
    const std::vector<TrayLine> back = GUI::ParseTrayFile(bytes);
    // Fatal, because the loop below indexes back by the positions of lines.
    ASSERT_EQ(back.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Same(back[i], lines[i])) << i;
}

TEST(TrayFile, UnmarkedFilesAreReadAsTheOlderPlainForm)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        std::vector<TrayLine> expected;
    };
    // Plain fields go by position: "Tool;A;B;x\s;extra" gives name A, icon B and label x\s, and
    // the fifth field is dropped. A line without a separator becomes a type that still holds its
    // line feed, so it matches no kind. The e after \x9f and \xdf is spelled \x65 because a bare e
    // would be taken as one more hex digit.
    const Case cases[] = {
        {"a last line without its line feed", "Tool;Soft;Icons/tool_sculpting.png;Soft\nFalloff;2;;2",
         {{"Tool", "Soft", "Icons/tool_sculpting.png", "Soft"}, {"Falloff", "2", "", "2"}}},
        {"carriage returns of a text-mode file", "Stamp;OFF;icons\\Off.png;\r\n",
         {{"Stamp", "OFF", "icons\\Off.png", ""}}},
        {"a ';' in a name shifts the rest, backslashes stay", "Tool;A;B;x\\s;extra\n",
         {{"Tool", "A", "B", "x\\s"}}},
        {"valid UTF-8 is read as UTF-8", "Tool;Gr\xc3\xbc\xc3\x9f\x65;;\n",
         {{"Tool", QString::fromUtf8("Grüße"), "", ""}}},
        {"anything else as Latin-1", "Tool;Gr\xfc\xdf\x65;;\n", {{"Tool", QString::fromUtf8("Grüße"), "", ""}}},
        {"a line without ';' names no kind", "Tool\n", {{"Tool\n", "", "", ""}}},
        {"empty lines add nothing", "\n\nFalloff;1;;1\n\n", {{"Falloff", "1", "", "1"}}},
        {"an empty file", "", {}},
    };
    for (const Case &c : cases) {
        const std::vector<TrayLine> back = GUI::ParseTrayFile(c.bytes);
        ASSERT_EQ(back.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_TRUE(Same(back[i], c.expected[i])) << c.what << " line " << i << ": " << back[i].type.toStdString()
                                                      << "|" << back[i].name.toStdString();
    }
}

// A file this program wrote is whole: every item line has its four fields. One cut off or
// damaged since is not read in part; it is refused naming the line. What an editor does to
// a whole file (the last line feed left off, a byte-order mark put in front) is read.
TEST(TrayFile, AWrittenFileWithALineCutOffOrDamagedIsRefusedNamingTheLine)
{
    TempDir dir;
    const QByteArray whole = GUI::FormatTrayFile({{"Tool", "Soft", "Icons/tool_soft.png", "Soft"},
                                                  {"Tool", "Hard", "Icons/tool_hard.png", "Hard"}});
    struct Case {
        const char *what;
        QByteArray bytes;
        int line;  // 0: read
    };
    const Case cases[] = {
        {"whole", whole, 0},
        {"the last line without its line feed", whole.left(whole.size() - 1), 0},
        {"the last line without its line feed, carriage returns", QByteArray(whole).replace("\n", "\r\n").chopped(2), 0},
        {"a UTF-8 byte-order mark before the marker", "\xEF\xBB\xBF" + whole, 0},
        {"a byte-order mark and no last line feed", "\xEF\xBB\xBF" + whole.left(whole.size() - 1), 0},
        {"cut inside the last line's icon path", whole.left(whole.lastIndexOf('/')), 3},
        {"cut inside the last line's icon path, after a byte-order mark",
         "\xEF\xBB\xBF" + whole.left(whole.lastIndexOf('/')), 3},
        {"a line of three fields", whole + "Stamp;OFF;icons\n", 4},
        {"a line of five fields", QByteArray(whole).replace("Soft;Icons", "So;ft;Icons"), 2},
        {"the older form cut off is still read", "Tool;Soft;Icons/tool", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.File("tray.txt");
        TempDir::Write(path, c.bytes);
        QString error;
        bool notTray = false;
        const std::vector<TrayLine> lines = GUI::ReadTrayFile(path, &error, &notTray);
        if (c.line == 0) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_FALSE(notTray);
            // Hard is in each accepted marked file but not in the older-form case, whose single
            // cut line only has to yield something.
            if (c.bytes.contains("Hard")) {
                ASSERT_EQ(lines.size(), 2u);
                EXPECT_TRUE(Same(lines[0], {"Tool", "Soft", "Icons/tool_soft.png", "Soft"}));
                EXPECT_TRUE(Same(lines[1], {"Tool", "Hard", "Icons/tool_hard.png", "Hard"}));
            } else {
                EXPECT_FALSE(lines.empty());
            }
            continue;
        }
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(notTray);
        EXPECT_EQ(error, QStringLiteral("%1 was not read: line %2 is cut off or damaged.").arg(path).arg(c.line));
    }
}

TEST(TrayFile, IsWrittenWholeIntoTheLowerCaseTraysFolder)
{
    TempDir dir;
    // The test does not make the trays folder before the write, so a missing folder must not stop
    // it.
    const QString path = GUI::TrayFilePath(dir.Path(), QStringLiteral("My Tools"));
    EXPECT_EQ(path, dir.Path() + QStringLiteral("/trays/My Tools.txt"));
    ASSERT_TRUE(GUI::WriteTrayFile(path, {{"Tool", "Soft", "", "Soft"}}));
    EXPECT_EQ(GUI::ReadTrayFile(path).size(), 1u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.Path() + QStringLiteral("/trays")).entryList(QDir::Files).size(), 1);
    // A folder where the file should be: refused, nothing written.
    QDir().mkpath(GUI::TrayFilePath(dir.Path(), QStringLiteral("Blocked")));
    // mkpath made a directory called Blocked.txt, so the path is taken by something that cannot be
    // replaced by a file.
    EXPECT_FALSE(GUI::WriteTrayFile(GUI::TrayFilePath(dir.Path(), QStringLiteral("Blocked")), {}));
    EXPECT_TRUE(GUI::ReadTrayFile(dir.File("missing.txt")).empty());
}

TEST(TrayFile, FilesPastTheBoundsOrNotRegularAreRefusedWithTheirName)
{
    TempDir dir;
    const QString fifo = dir.File("fifo.txt"), huge = dir.File("huge.txt"), many = dir.File("many.txt");
    // An ordinary open of a named pipe for reading waits for a writer, so a reader that did not
    // look at the file type first would hang here rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    TempDir::Write(huge, "");
    // Grows the empty file to 2 << 30 = 2,147,483,648 bytes without writing them; the LL keeps the
    // shift from overflowing a 32-bit int.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), 2LL << 30), 0);
    // 20,000 tools in a file well under the size bound.
    TempDir::Write(many, QByteArray("T;a\n").repeated(20000));
    // many.txt is only 20,000 * 4 = 80,000 bytes, so it is the number of items that gets it
    // refused.
    for (const QString &path : {fifo, huge, many}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_TRUE(GUI::ReadTrayFile(path, &error).empty());
        EXPECT_TRUE(error.contains(path));
    }
}

TEST(TrayFile, AFailedWriteKeepsTheOldFileAndALinkIsFollowedOnlyToARegularFile)
{
    TempDir dir;
    const QString path = GUI::TrayFilePath(dir.Path(), QStringLiteral("Tools"));
    ASSERT_TRUE(GUI::WriteTrayFile(path, {{"Tool", "Soft", "", "Soft"}}));
    const QByteArray old = TempDir::Read(path);
    {
        // The limit makes the write run out of room partway. It has to end with this block,
        // because the writes further down must succeed.
        const FileSizeLimit full(8);
        QString error;
        EXPECT_FALSE(GUI::WriteTrayFile(path, {{"Tool", "Hard", "", "Hard"}}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(TempDir::Read(path), old);

    const QString real = dir.File("real.txt");
    QFile::rename(path, real);
    ASSERT_TRUE(QFile::link(real, path));
    ASSERT_TRUE(GUI::WriteTrayFile(path, {{"Tool", "Hard", "", "Hard"}}));
    // Replacing the path itself would have turned the link into a plain file and left real.txt
    // with the old item.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(GUI::ReadTrayFile(real).front().name, QStringLiteral("Hard"));

    const QString fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    // Removes the link and not real.txt, which frees the path for a link to the pipe.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(fifo, path));
    EXPECT_FALSE(GUI::WriteTrayFile(path, {}));
    // Still there and still not a regular file: the refused write neither replaced nor removed the
    // pipe.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

TEST(TrayNames, NamesThatWouldMisplaceOrLoseTheFileAreRefused)
{
    // A separator would put the file in another folder.
    for (const char *name : {"", " ", "a/b", "..", ".", "My.Tools", "a\\b", "tab\there"})
        EXPECT_FALSE(GUI::IsValidTrayName(QString::fromLatin1(name))) << name;
    for (const char *name : {"Custom", "My Tools", "Camera Bookmark", "Custom 2"})
        EXPECT_TRUE(GUI::IsValidTrayName(QString::fromLatin1(name))) << name;
    // Both suffixes go, so a backup copy leads back to the same tray name.
    EXPECT_EQ(GUI::TrayNameOfFile(QStringLiteral("My Tools.txt.bak")), QStringLiteral("My Tools"));
}

}  // namespace
