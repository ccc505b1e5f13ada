/*
 * Checks what the window's trays hold after a first run and what later runs add to them. The two
 * fill tests build trays by name, hand them to the fill functions of DefaultTrays and compare the
 * item names in order. The fixture points the global trays folder at a temporary one and rebuilds
 * the global falloff and tool tables before each test. A test that writes no tray file therefore
 * sees a first run, and one that calls WriteTray before filling sees a later run.
 */
#include "app/window/DefaultTrays.h"
#include "foundation/Globals.h"
#include "gui/trays/MTray.h"
#include "gui/trays/TrayFile.h"
#include "gui/trays/TrayItem.h"
#include "scene/Brush.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Keeps tray order and duplicates, so one comparison checks both besides the names themselves.
QStringList Names(const GUI::MTray &tray)
{
    QStringList names;
    for (const GUI::TrayItem *item : tray.GetItems())
        names << item->GetName();
    return names;
}

// Both ends count: ToolNames(10, 14) gives five names. The indices are positions in the global
// tool table, so to must stay below its size.
QStringList ToolNames(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << Brush::Tools()[size_t(i)]->m_sName;
    return names;
}

class DefaultTraysTest : public testing::Test {
protected:
    void SetUp() override
    {
        GUI::InitTrayItemTypes();
        CreateDefaultFalloffs();
        // The table is global and outlives a test, so it is emptied before the defaults are made;
        // the tests below rely on positions 0 to 17.
        Brush::Tools().clear();
        CreateDefaultTools();
        // TraysFolder() gives a reference to a global, and the old value is kept for TearDown
        // because the temporary folder goes away with the fixture.
        m_sOld = General::TraysFolder();
        General::TraysFolder() = m_dir.Path();
    }
    void TearDown() override { General::TraysFolder() = m_sOld; }

    void WriteTray(const char *name, const QByteArray &text)
    {
        // The folder is made here and not in SetUp, so a test that writes no tray starts without
        // it; mkpath also succeeds when it already exists.
        QDir().mkpath(m_dir.Path() + QStringLiteral("/trays"));
        TempDir::Write(GUI::TrayFilePath(m_dir.Path(), QString::fromLatin1(name)), text);
    }

    TempDir m_dir;
    QString m_sOld;
};

TEST_F(DefaultTraysTest, AFirstRunFillsEveryTray)
{
    // The literal names "0" to "7" and the tool ranges up to 17 below depend on these two sizes.
    ASSERT_EQ(Brush::Falloffs().size(), 8u);
    ASSERT_EQ(Brush::Tools().size(), 18u);
    TempDir stamps;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const char *file : {"a.png", "b.jpg"})
        ASSERT_TRUE(picture.save(stamps.File(file)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEVRIN_TEST_DATA "/tiff/rgb8.tif"), stamps.File("c.tif")));
    // A file of the folder that is no picture is left out, with a log line but no box.
    TempDir::Write(stamps.File("read me.txt"), "x");

    GUI::MTray falloff(nullptr, QStringLiteral("Falloff"));
    DefaultTrays::FillFalloffs(falloff);
    EXPECT_EQ(Names(falloff), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(falloff.GetItems()[7]->GetLabel(), QStringLiteral("7"));

    GUI::MTray stamp(nullptr, QStringLiteral("Stamp"));
    DefaultTrays::FillImages(stamp, QStringLiteral("Stamp"), stamps.Path());
    EXPECT_EQ(Names(stamp), QStringList({"OFF", stamps.File("a.png"), stamps.File("b.jpg"), stamps.File("c.tif")}));
    EXPECT_TRUE(Recorder().messages.isEmpty());
    EXPECT_EQ(stamp.GetItems()[0]->GetIcon(), QStringLiteral("Icons/Off.png"));
    EXPECT_EQ(stamp.GetItems()[1]->GetType(), QStringLiteral("Stamp"));
    EXPECT_EQ(Names(stamp)[1], stamps.File("a.png"));

    GUI::MTray stencil(nullptr, QStringLiteral("Stencil"));
    // The folder does not exist, and the tray still gets its "OFF" item.
    DefaultTrays::FillImages(stencil, QStringLiteral("Stencil"), stamps.File("missing"));
    EXPECT_EQ(Names(stencil), QStringList({"OFF"}));

    GUI::MTray mine(nullptr, QStringLiteral("My Tools"));
    DefaultTrays::FillMyTools(mine);
    EXPECT_EQ(Names(mine), ToolNames(0, 17));
    EXPECT_EQ(mine.GetItems()[0]->GetIcon(), QStringLiteral("Icons/tool_sculpting.png"));
    EXPECT_EQ(mine.GetItems()[0]->GetExtra(),
              QStringLiteral("Pulls the surface out under the brush, or pushes it in when inverted"));

    // The expected ranges meet without gap or overlap: 10 + 5 + 3 tools make up the 18 of the
    // table, so each default tool belongs to exactly one category.
    const struct {
        const char *tray;
        QStringList icons;
        int from, to;
    } categories[] = {{"Sculpting Tools", {"sculpting", "deform"}, 0, 9},
                      {"Selection Tools", {"selection", "transform"}, 10, 14},
                      {"Value Paint Tools", {"propPaint"}, 15, 17}};
    for (const auto &c : categories) {
        GUI::MTray tray(nullptr, QString::fromLatin1(c.tray));
        DefaultTrays::FillCategory(tray, c.icons);
        EXPECT_EQ(Names(tray), ToolNames(c.from, c.to)) << c.tray;
    }
}

TEST_F(DefaultTraysTest, LaterRunsOnlyAddWhatATrayMustHold)
{
    // Thirteen tools are listed. The fill brings the tray to 14, not to the 18 of the table, and
    // puts Flatten at index 5, between Bulge and Mask, instead of at the end.
    WriteTray("My Tools", "Tool;Soft;;Soft\nTool;Scratch;;Scratch\nTool;Smooth;;Smooth\nTool;Pinch;;Pinch\n"
                          "Tool;Bulge;;Bulge\nTool;Mask;;Mask\nTool;Soft B;;Soft B\nTool;Stamp;;Stamp\n"
                          "Tool;Erase;;Erase\nTool;Smear;;Smear\nTool;Translate;;Translate\nTool;Rotate;;Rotate\n"
                          "Tool;Scale;;Scale\n");
    WriteTray("Falloff", "Falloff;0;;0\nFalloff;1;;1\nFalloff;2;;2\nFalloff;3;;3\nFalloff;4;;4\nFalloff;5;;5\n");
    const QString ring = m_dir.File("ring.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(ring));
    // The tray file has no "OFF" line, so the fill must put that item in front. The picture also
    // lies in the folder passed to the fill, yet must appear once.
    WriteTray("Stamp", "Stamp;" + ring.toUtf8() + ";" + ring.toUtf8() + ";\n");
    // A category tray that has a file keeps the selection in it: Pinch stays alone although the
    // category holds more tools.
    WriteTray("Sculpting Tools", "Tool;Pinch;;Pinch\n");

    GUI::MTray mine(nullptr, QStringLiteral("My Tools"));
    DefaultTrays::FillMyTools(mine);
    ASSERT_EQ(Names(mine).size(), 14);
    EXPECT_EQ(Names(mine)[5], QStringLiteral("Flatten"));
    const QStringList before = Names(mine);
    DefaultTrays::FillMyTools(mine);
    EXPECT_EQ(Names(mine), before) << "a tray with every listed tool is left alone";

    GUI::MTray falloff(nullptr, QStringLiteral("Falloff"));
    DefaultTrays::FillFalloffs(falloff);
    EXPECT_EQ(Names(falloff), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));

    GUI::MTray stamp(nullptr, QStringLiteral("Stamp"));
    DefaultTrays::FillImages(stamp, QStringLiteral("Stamp"), m_dir.Path());
    EXPECT_EQ(Names(stamp), QStringList({"OFF", ring}));

    GUI::MTray sculpting(nullptr, QStringLiteral("Sculpting Tools"));
    DefaultTrays::FillCategory(sculpting, {QStringLiteral("sculpting")});
    EXPECT_EQ(Names(sculpting), QStringList({"Pinch"}));
}

TEST_F(DefaultTraysTest, UserTraysComeFromTheTrayFilesButNotTheBuiltInOnes)
{
    // The files are empty because only their names matter here; Falloff is a built-in tray and
    // must not be listed.
    WriteTray("Falloff", "");
    WriteTray("Camera Bookmark", "");
    WriteTray("Mine", "");
    TempDir::Write(m_dir.Path() + QStringLiteral("/trays/My Tools.txt.bak"), "");
    TempDir::Write(m_dir.Path() + QStringLiteral("/trays/Mine.old"), "");
    EXPECT_EQ(DefaultTrays::ExtraTrayNames(m_dir.Path()), QStringList({"Camera Bookmark", "Mine"}));
    EXPECT_TRUE(DefaultTrays::ExtraTrayNames(m_dir.File("nowhere")).isEmpty());
}

}  // namespace
