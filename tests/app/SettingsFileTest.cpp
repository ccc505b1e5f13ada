// The settings and recent-files files: the exact bytes of the current version, files of
// older versions written by hand from the record's table, and every kind of damage.
#include "AppTestFolders.h"
#include "app/settings/LayoutFile.h"
#include "app/settings/Preferences.h"
#include "app/settings/RecentFiles.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsText.h"
#include "app/startup/CommandSwitches.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "support/FileSizeLimit.h"
#include "support/RecordBytes.h"
#include "support/RecordingShell.h"
#include "support/StreamAtVersion.h"
#include "support/TempDir.h"
#include "viewport/view/ViewToggles.h"

#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Appends four floats, 16 bytes, in the order red, green, blue, alpha.
void Colour(Bytes &b, float r, float g, float bl, float a) { b.F32(r).F32(g).F32(bl).F32(a); }

// The preferences record of version v, field by field from the table, with values that
// differ from every default so that a misaligned read shows.
QByteArray HandRecord(int v)
{
    // The gates stand in the order of the fields in the record, not in the order of their
    // versions. A line moved to another place shifts what follows it, and a text length read from
    // the wrong bytes then spoils the rest.
    Bytes b;
    // Version 221 therefore starts with one skipped byte, version 223 with the four bytes of
    // Control, and version 224 with Control and RollArea, eight bytes before SaveReminder.
    if (v >= 221 && v <= 222)
        b.U8(7);  // skipped
    if (v >= 223)
        b.I32(1);  // Control
    if (v >= 224)
        b.F32(0.25f);  // RollArea
    b.U8(0);           // SaveReminder
    if (v >= 202)
        b.I32(4096);  // MaximumTextureSize
    b.U8(1).U8(0);    // ViewPickOption, DollyWithFocus
    b.U8(0).U8(1);    // SpareFlagA, SpareFlagB
    b.U8(0).U8(1);    // ImportFocusEmptyScene, ImportFocusAlways
    b.U8(1);          // ViewCommandFlag
    b.I32(3).I32(9);  // PressureLow, PressureHigh
    b.I32(12).I32(50);  // GridLines, GridSpacing
    // The count must match the pairs written below it. Each pair is a normal and then an offset,
    // six floats, so the second pair has the normal (0, 1, 0) and the offset (0, 0.5, 0), which
    // the test of older versions looks up as MirrorOffsets[1].
    b.I32(2);           // MirrorCount, then two pairs
    b.F32(1).F32(0).F32(0).F32(0.5f).F32(0).F32(0);
    b.F32(0).F32(1).F32(0).F32(0).F32(0.5f).F32(0);
    if (v >= 215)
        b.U8(0);  // MirrorLocal
    if (v >= 88 && v <= 119)
        b.U8(9);  // skipped
    b.U8(0);      // SculptBothSides
    // The red part runs from 0.1 to 0.5, so that the five colours differ from one another and a
    // swap of two would change the bytes.
    for (int i = 0; i < 5; ++i)
        Colour(b, 0.1f * float(i + 1), 0.2f, 0.3f, 1.0f);  // Grid, GridAxis, ViewportBottom/Flat/Top
    b.F32(40.0f);  // DollyAmount
    b.I32(3);      // LinearUnit
    // The test of damaged files searches for "/scenes" to find the length in front of it. No
    // earlier text in the record may contain it, or the wrong four bytes are overwritten.
    b.Str("/scenes").Str("/exports");
    b.U8(1).U8(1);             // SpareFlagC, StencilInvert
    b.F32(0.5f).F32(0.75f);    // StencilVisibility, StencilMultiplier
    b.U8(0).U8(1);             // StencilHideWhenSculpt, SpareFlagF
    b.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f);  // jitters
    b.U8(1).U8(1);                              // FlipRandomizeX, OrientToStroke
    for (int i = 0; i < 4; ++i)
        Colour(b, 0.5f, 0.1f * float(i + 1), 0.5f, 1.0f);  // Selection, Frozen, ActiveLayer, ViewColor2
    b.U8(0).U8(1);                                         // CommandOption, LayerDisplay
    Colour(b, 0.9f, 0.1f, 0.1f, 1.0f);                     // LayerMask
    b.U8(0).I32(5).I32(2000);                              // UseDraftRender, DraftPoints, FaceCountLimit
    b.U8(0).I32(7);                                        // SpareFlagD, SpareValueA
    b.U8(0).U8(0).U8(1).U8(1).U8(0);  // face counts, stencil flips, SubdivideUVs
    Colour(b, 0.2f, 0.2f, 0.2f, 1.0f);  // ViewColor1
    b.U8(0);                            // reserved
    b.Str("MyIcons/");
    // The test of older versions relies on these folders being absent: the load must pass over
    // them and keep the folders of the running program.
    b.Str("/nowhere/Stamps/").Str("/nowhere/Stencils/");
    if (v >= 153)
        b.Str("tex/");
    b.I32(120000);                      // ReminderTime
    Colour(b, 0.3f, 0.3f, 0.3f, 1.0f);  // ObjectListBg
    b.I32(55).I32(1).I32(0);            // BuildupRate, SelectionMode, SelectionOption
    b.F32(45.0f).I32(1).U8(1).U8(0);    // StencilRotateSensitivity, InactiveLevels, SpareFlagE, LockLocalBorder
    b.Str("/nowhere/Logs").Str("/nowhere/Temp").Str("/nowhere/settings");
    b.U8(1);  // ShowFrozenVertices
    // Both of these ranges end at 150. Version 88 has neither field, version 89 has the byte
    // alone, and version 100 has the byte and the integer, five bytes that a reader must step
    // over.
    if (v >= 89 && v <= 150)
        b.U8(0);
    if (v >= 91 && v <= 150)
        b.I32(0);
    if (v >= 92) {
        b.I32(512).I32(256).Str("bake").U8(0).U8(0).U8(0).I32(3).F32(2.0f).I32(8).I32(1).I32(2);
        // The same field changes its width here. Version 100 stores one byte with the value 1 and
        // version 228 four bytes with the value 5; the different values let the test tell which
        // form was read.
        if (v >= 115)
            b.I32(5);
        else
            b.U8(1);  // BakeValue7 as a byte
        b.U8(0).Str("nm_%u").Str("dm_%u").U8(0);
        if (v >= 104)
            b.U8(1);
        if (v >= 105)
            b.Str("t2").Str("t3");
        if (v >= 119)
            b.F32(0.5f);
    }
    if (v >= 93)
        b.I32(6).I32(7);
    if (v >= 95)
        b.U8(1);
    // This range overlaps the next gate at 116. Version 115 writes two single bytes from 95 on,
    // version 116 writes four, and version 117 drops this one and has three bytes and an integer.
    if (v >= 95 && v <= 116)
        b.U8(0);
    if (v >= 116)
        b.U8(0).U8(0);
    if (v >= 117)
        b.I32(9);
    // Version 100 is the last with this byte and the first with BakeValue1, so the expected 11
    // comes out right only if the byte is skipped.
    if (v >= 96 && v <= 100)
        b.U8(0);
    if (v >= 97)
        b.U8(1);  // FlipRandomizeY
    if (v >= 99)
        b.U8(0);  // FreezeInactive
    if (v >= 100)
        b.I32(11);  // BakeValue1
    // The 25 stands before the 24 on purpose: AuxInt5 is stored ahead of AuxInt4, and the test
    // expects 25 and 24 in them by name.
    if (v >= 103)
        b.Str("a1").F32(1.5f).I32(21).I32(22).I32(23).I32(25).I32(24).I32(26).Str("a2").Str("a3").Str("a4");
    if (v >= 107)
        b.U8(1);  // LocalFocus
    if (v >= 109)
        b.Str("planes/");
    // Only the third of these four bytes is set. The test expects ExpertMenuBar to be true from
    // version 112 on, so a read that is off by one byte shows.
    if (v >= 112)
        b.U8(0).U8(0).U8(1).U8(0);
    // This byte and the shader folder both begin at 121, but the byte ends with 151. From 152 on
    // the folder follows the four flags directly.
    if (v >= 121 && v <= 151)
        b.U8(0);
    if (v >= 121)
        b.Str("/nowhere/Shaders/");
    if (v >= 134)
        for (int i = 0; i < 3; ++i)
            Colour(b, 0.25f, 0.25f, 0.25f, 1.0f);
    if (v >= 136)
        b.I32(33);
    if (v >= 213)
        b.U8(1);
    if (v >= 216)
        b.F32(0.125f);
    if (v >= 217)
        b.U8(0).U8(1);
    // The last gate of the record. Versions 225 to 228 have the same layout, so HandRecord gives
    // equal bytes for them.
    if (v >= 225)
        b.U8(1);
    return b.Get();
}

class SettingsFile : public ::testing::Test {
protected:
    // Runs before each test and is also called by hand between versions. The tools and materials
    // live in lists shared by the whole process, so they are emptied before the defaults go in;
    // otherwise values loaded by an earlier test would still be there.
    void SetUp() override
    {
        CreateDefaultFalloffs();
        Brush::Tools().clear();
        CreateDefaultTools();
        Surface::Materials().Clear();
        Surface::InitMaterials();
        m_pPreferences = std::make_unique<Preferences>();
        // A start whose folders were known: the stored folders count.
        m_pPreferences->PathsJustSet = false;
        Recorder().Clear();
    }
    // Ends the Preferences object while the private home and the temporary folder still exist.
    void TearDown() override { m_pPreferences.reset(); }

    QString Path(const char *name) const { return m_cDir.File(name); }
    // Hands out plain pointers into the fixture, so call it afresh for each load or save. A
    // SettingsParts kept from before m_pPreferences was replaced would point to the deleted
    // object.
    SettingsParts Parts() { return SettingsParts{m_pPreferences.get(), &m_cWindow, &m_cView}; }

    // A whole file of version v around a hand-written preferences record: no tools, the
    // default material and view block in that version's form, two window values, no falloffs.
    QByteArray HandFile(int v)
    {
        Surface::Material material(0);
        ViewToggles view;
        view.m_bGrid = false;
        Bytes b;
        // The version comes first, then the record, a tool count of 0 and a 1 ahead of the single
        // material. The test of damaged files counts on the tool count lying directly behind the
        // record.
        b.I32(v).Append(HandRecord(v)).I32(0).I32(1);
        // The material and the view are written by their own code as version v would have them,
        // each through a scratch file, so only the preferences record is independent of the
        // program's writer.
        b.Append(WrittenAt(material, v, Path("material")));
        b.U8(0).I32(10).I32(20).I32(800).I32(600);
        b.Append(WrittenAt(view, v, Path("view")));
        // The number of falloffs is stored in versions 98 to 119 and again from 130. A file of
        // version 88 therefore ends with the view block, while one of version 100 ends with four
        // more bytes holding 0.
        if ((v >= 98 && v <= 119) || v >= 130)
            b.I32(0);
        return b.Get();
    }

    // Members are destroyed in reverse order, so the home, declared first, outlasts everything
    // that may hold a path below it.
    apptest::PrivateHome m_cHome;
    TempDir m_cDir;
    std::unique_ptr<Preferences> m_pPreferences;
    WindowPlacement m_cWindow;
    ViewToggles m_cView;
};

TEST_F(SettingsFile, CurrentVersionWritesAndReadsBackByteForByte)
{
    Preferences &p = *m_pPreferences;
    p.RollArea = 0.3f;
    p.LastSceneFolder = QStringLiteral("/home/ümlaut/scènes");  // kept whole: UTF-8
    p.MirrorCount = 1;
    p.MirrorNormals[0] = General::Vector(0.0f, 1.0f, 0.0f);
    p.ReminderTime = 5 * 60000;
    m_cWindow = WindowPlacement{true, 3, 4, 640, 480};
    m_cView.m_bWireframe = true;
    // A load turns the material's texture choice on: start from that state so that the read changes nothing.
    Surface::Materials().First()->m_aShowTextures.SetValue(true, true);
    const QString first = Path("settings.sav"), second = Path("again.sav");
    ASSERT_TRUE(SaveSettingsFile(first, Parts()));
    const QByteArray bytes = TempDir::Read(first);
    // The file opens with the version as a 32-bit integer. Raising the current version means
    // changing this number along with the hand-written records.
    ASSERT_EQ(*reinterpret_cast<const int32_t *>(bytes.constData()), 228);

    // Another preferences object, window and view read it and write the same bytes.
    m_pPreferences.reset();
    // The old object is released first, because assigning to the unique_ptr directly would build
    // the new one while the old one still lives. Window and view are reset too, so that what is
    // checked below can only come from the file.
    m_pPreferences = std::make_unique<Preferences>();
    m_pPreferences->PathsJustSet = false;
    m_cWindow = WindowPlacement{};
    m_cView = ViewToggles{};
    const SettingsLoad load = LoadSettingsFile(first, Parts());
    ASSERT_EQ(load.outcome, SettingsLoad::Loaded) << qPrintable(load.message);
    EXPECT_EQ(m_pPreferences->LastSceneFolder, QStringLiteral("/home/ümlaut/scènes"));
    EXPECT_FLOAT_EQ(m_pPreferences->RollArea, 0.3f);
    EXPECT_EQ(m_pPreferences->MirrorNormals[0], General::Vector(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(m_cWindow.maximized);
    EXPECT_EQ(m_cWindow.width, 640);
    EXPECT_TRUE(m_cView.m_bWireframe);
    // The named checks above cover a few fields; writing the loaded state again and comparing the
    // bytes covers whatever the file stores.
    ASSERT_TRUE(SaveSettingsFile(second, Parts()));
    const QByteArray again = TempDir::Read(second);
    // Compares the common length before the sizes, so that a file with a missing field reports
    // where it parts from the first. The message shows up to 80 bytes around the spot: for byte
    // 100 those from 60 on, for byte 10 those from 0 on.
    for (qsizetype i = 0; i < std::min(bytes.size(), again.size()); ++i)
        ASSERT_EQ(again[i], bytes[i]) << "first difference at byte " << i << ": "
                                      << bytes.mid(std::max<qsizetype>(0, i - 40), 80).toHex().constData();
    EXPECT_EQ(again.size(), bytes.size());
}

TEST_F(SettingsFile, EveryDefaultToolKeepsItsPictureAcrossALoad)
{
    // Written as a run that had itself loaded settings leaves it: the tools without a category.
    for (const auto &tool : Brush::Tools())
        tool->m_sGroup.clear();
    const QString path = Path("settings.sav");
    ASSERT_TRUE(SaveSettingsFile(path, Parts()));
    const SettingsLoad load = LoadSettingsFile(path, Parts());
    ASSERT_EQ(load.outcome, SettingsLoad::Loaded) << qPrintable(load.message);
    // One tool for each of five pictures, so that a load which gave every tool the same picture
    // would fail.
    const struct {
        const char *name;
        const char *picture;
    } cases[] = {{"Soft", "Icons/tool_sculpting.png"},   {"Move", "Icons/tool_deform.png"},
                 {"Faces", "Icons/tool_selection.png"},  {"Translate", "Icons/tool_transform.png"},
                 {"Mask", "Icons/tool_propPaint.png"}};
    for (const auto &c : cases) {
        const Brush *tool = Brush::Find(QString::fromLatin1(c.name));
        // ASSERT rather than EXPECT, because the next line goes through the pointer.
        ASSERT_NE(tool, nullptr) << c.name;
        EXPECT_EQ(tool->IconPath(), QString::fromLatin1(c.picture)) << c.name;
    }
}

TEST_F(SettingsFile, HandWrittenOlderVersionsLoadWithTheirGatedDefaults)
{
    // 88 is the oldest version that is read, 87 being refused in another test. 100 falls inside
    // several closed ranges, 221 has the skipped first byte, 223 has Control but not yet RollArea,
    // and 228 is the current one.
    for (const int v : {88, 100, 221, 223, 228}) {
        SCOPED_TRACE(v);
        // Starts each version from new preferences and default tools, so that a value loaded for
        // one version cannot pass for a value of the next.
        SetUp();
        const QString path = Path("settings.sav");
        TempDir::Write(path, HandFile(v));
        const SettingsLoad load = LoadSettingsFile(path, Parts());
        ASSERT_EQ(load.outcome, SettingsLoad::Loaded) << qPrintable(load.message);
        const Preferences &p = *m_pPreferences;
        // Never loaded into, so it holds what a field must keep when the version on file has no
        // place for it.
        const PreferenceValues d;  // the defaults
        // Fields every version has.
        EXPECT_FALSE(p.SaveReminder);
        EXPECT_TRUE(p.ImportFocusAlways);
        EXPECT_EQ(p.PressureHigh, 9);
        EXPECT_EQ(p.MirrorCount, 2);
        EXPECT_EQ(p.MirrorOffsets[1], General::Vector(0.0f, 0.5f, 0.0f));
        EXPECT_EQ(p.LinearUnit, 3);
        EXPECT_EQ(p.LastExportFolder, QStringLiteral("/exports"));
        EXPECT_EQ(p.IconFiles, QStringLiteral("MyIcons/"));
        EXPECT_EQ(p.ReminderTime, 120000);
        EXPECT_TRUE(p.ShowFrozenVertices);
        EXPECT_FLOAT_EQ(p.StencilRotateSensitivity, 45.0f);
        // Stored folders that do not exist keep this run's.
        EXPECT_EQ(p.StampFiles, Preferences::DefaultDataFolder() + QStringLiteral("/Stamps/"));
        EXPECT_EQ(p.TempFiles, Preferences::DefaultTempFolder());
        EXPECT_EQ(m_cWindow.height, 600);
        EXPECT_FALSE(m_cView.m_bGrid);
        // Gated fields.
        EXPECT_EQ(p.Control, v >= 223 ? 1 : d.Control);
        EXPECT_FLOAT_EQ(p.RollArea, v >= 224 ? 0.25f : d.RollArea);
        EXPECT_EQ(p.MaximumTextureSize, v >= 202 ? 4096 : m_pPreferences->MaximumTextureSize);
        EXPECT_EQ(p.TextureFolder, v >= 153 ? QStringLiteral("tex/") : d.TextureFolder);
        EXPECT_EQ(p.BakeWidth, v >= 92 ? 512 : d.BakeWidth);
        EXPECT_EQ(p.BakeValue7, v >= 115 ? 5 : v >= 92 ? 1 : d.BakeValue7);
        EXPECT_EQ(p.BakeFlag6, v >= 104 ? true : d.BakeFlag6);
        EXPECT_EQ(p.BakeText2, v >= 105 ? QStringLiteral("t2") : d.BakeText2);
        EXPECT_FLOAT_EQ(p.ImportSizeFactor, v >= 119 ? 0.5f : d.ImportSizeFactor);
        EXPECT_EQ(p.BakeValue1, v >= 100 ? 11 : d.BakeValue1);
        EXPECT_EQ(p.AuxInt4, v >= 103 ? 24 : d.AuxInt4);
        EXPECT_EQ(p.AuxInt5, v >= 103 ? 25 : d.AuxInt5);
        EXPECT_EQ(p.ImagePlaneFolder, v >= 109 ? QStringLiteral("planes/") : d.ImagePlaneFolder);
        EXPECT_EQ(p.ExpertMenuBar, v >= 112 ? true : d.ExpertMenuBar);
        EXPECT_EQ(p.DragBoxSize, v >= 136 ? 33 : d.DragBoxSize);
        EXPECT_FLOAT_EQ(p.StencilOffset, v >= 216 ? 0.125f : d.StencilOffset);
        EXPECT_EQ(p.SmoothUVs, v >= 217 ? true : d.SmoothUVs);
        EXPECT_EQ(p.CreateBackup, v >= 225 ? true : d.CreateBackup);
        EXPECT_EQ(p.FreezeInactive, v >= 99 ? false : d.FreezeInactive);
        // No tools stored: the default tools are back by name.
        EXPECT_NE(Brush::Find(QStringLiteral("Soft")), nullptr);
    }
}

TEST_F(SettingsFile, CutOrHugeCountFilesLoadNothingAndSayWhy)
{
    const QString path = Path("settings.sav");
    const QByteArray whole = HandFile(228);
    std::vector<QByteArray> damaged;
    // Every proper beginning of the file is tried, from one byte up. Length 0 is left out because
    // an empty file counts as missing and not as refused.
    for (qsizetype length = 1; length < whole.size(); ++length)
        damaged.push_back(whole.left(length));
    // A huge tool count right after the preferences record.
    QByteArray huge = whole;
    // Four bytes of version, then the record, then the tool count.
    const qsizetype countAt = 4 + HandRecord(228).size();
    // Read as unsigned this is 4294967280 tools, read as signed it is -16. Neither may lead to an
    // allocation or a loop of that size.
    const uint32_t many = 0xFFFFFFF0u;
    huge.replace(countAt, 4, reinterpret_cast<const char *>(&many), 4);
    damaged.push_back(huge);
    // A text that claims more bytes than the file holds (LastSceneFolder's length).
    QByteArray longText = whole;
    const int32_t length = 0x7FFFFFFF;
    // The length of a text is the four bytes in front of it. The claim of 2147483647 bytes must be
    // checked against the rest of the file before any memory is taken for it.
    longText.replace(longText.indexOf("/scenes") - 4, 4, reinterpret_cast<const char *>(&length), 4);
    damaged.push_back(longText);

    // Noted once before the loop: after every refused file the shared lists must still be exactly
    // as they were at the start.
    const size_t tools = Brush::Tools().size();
    const float shared = Brush::s_fSharedSize[0];
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        TempDir::Write(path, bytes);
        // Removes the copy kept in the round before, so that the bytes compared below come from
        // this round.
        QFile::remove(path + QStringLiteral(".kept"));
        const SettingsLoad load = LoadSettingsFile(path, Parts());
        ASSERT_EQ(load.outcome, SettingsLoad::Refused);
        EXPECT_FALSE(load.message.isEmpty());
        EXPECT_EQ(TempDir::Read(load.keptCopy), bytes);
        // Nothing changed.
        EXPECT_TRUE(m_pPreferences->SaveReminder);
        // The record in the file holds 3 here and false for SaveReminder, so a loader that filled
        // the preferences while reading would be caught by these two checks.
        EXPECT_EQ(m_pPreferences->LinearUnit, 1);
        EXPECT_EQ(Brush::Tools().size(), tools);
        EXPECT_EQ(Brush::s_fSharedSize[0], shared);
        // The untouched default; the file holds 600. The window block lies near the end, so the
        // later cuts come after it has been read whole.
        EXPECT_EQ(m_cWindow.height, 0);
    }
}

// After the falloffs, a file of ours holds what the preferences window sets and the record
// has no field for, written by hand here: a tag, the byte count, the double-click interval,
// the three camera sensitivities, the inactive-level and locked colours. A file without it
// (an older writer's) loads with this run's values; a cut or changed one is refused whole.
TEST_F(SettingsFile, ThePreferencesTailIsReadWholeOrRefused)
{
    const auto tail = [](const char *tag, uint32_t size, int doubleClick, float sensitivity, float red) {
        Bytes b;
        // The byte count covers only what follows it: 4 for the interval, 3 x 4 for the
        // sensitivities and 2 x 16 for the colours, together 48. With the tag and the count itself
        // the tail is 56 bytes long.
        b.Raw(tag, 4).I32(int32_t(size)).I32(doubleClick).F32(sensitivity).F32(1.5f).F32(0.25f);
        Colour(b, red, 0.5f, 0.5f, 1.0f);
        Colour(b, 0.125f, 0.25f, 0.75f, 0.5f);
        // For a size of 56 this adds eight zero bytes after the known fields, which a reader has
        // to step over. For 44 it adds nothing, and the count is then smaller than the fields
        // need.
        for (uint32_t extra = 48; extra < size; ++extra)
            b.U8(0);
        return b.Get();
    };
    const QByteArray whole = tail("TvP1", 48, 700, 3.0f, 0.375f);
    struct Case {
        const char *what;
        QByteArray tail;
        bool loaded;
    };
    const Case cases[] = {
        {"no tail, as an older writer left the file", QByteArray(), true},
        {"the whole tail", whole, true},
        {"a later tail with more fields", tail("TvP1", 56, 700, 3.0f, 0.375f), true},
        {"cut in its colours", whole.left(whole.size() - 3), false},
        {"cut after its tag", whole.left(4), false},
        {"another tag", tail("XvP1", 48, 700, 3.0f, 0.375f), false},
        {"fewer bytes than its fields", tail("TvP1", 44, 700, 3.0f, 0.375f), false},
        {"a double-click no window sets", tail("TvP1", 48, 1, 3.0f, 0.375f), false},
        {"a sensitivity that is no number", tail("TvP1", 48, 700, std::nanf(""), 0.375f), false},
        {"a colour that is no number", tail("TvP1", 48, 700, 3.0f, INFINITY), false},
    };
    const QString path = Path("settings.sav");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_pPreferences.reset();
        m_pPreferences = std::make_unique<Preferences>();
        m_pPreferences->PathsJustSet = false;
        // Takes the values as they stand before the load; they are what must remain after a
        // refusal, and also when the file has no tail.
        const PreferenceValues before = *m_pPreferences;
        // The part in front of the tail is whole in every case, so a refusal can only be due to
        // the tail.
        TempDir::Write(path, HandFile(228) + c.tail);
        QFile::remove(path + QStringLiteral(".kept"));
        const SettingsLoad load = LoadSettingsFile(path, Parts());
        ASSERT_EQ(load.outcome, c.loaded ? SettingsLoad::Loaded : SettingsLoad::Refused) << qPrintable(load.message);
        // The record comes before the tail and is itself valid, so these checks show that nothing
        // is applied until the tail has been accepted too.
        if (!c.loaded) {
            EXPECT_EQ(m_pPreferences->LinearUnit, before.LinearUnit) << "nothing of the file applies";
            EXPECT_EQ(m_pPreferences->DoubleClick, before.DoubleClick);
            continue;
        }
        EXPECT_EQ(m_pPreferences->LinearUnit, 3);
        // The sensitivities 3, 1.5 and 0.25 and the two colours all differ, so fields read in the
        // wrong order are noticed.
        const bool tailed = !c.tail.isEmpty();
        EXPECT_EQ(m_pPreferences->DoubleClick, tailed ? 700 : before.DoubleClick);
        EXPECT_EQ(m_pPreferences->DollySensitivity, tailed ? 3.0f : before.DollySensitivity);
        EXPECT_EQ(m_pPreferences->TrackSensitivity, tailed ? 1.5f : before.TrackSensitivity);
        EXPECT_EQ(m_pPreferences->RotateSensitivity, tailed ? 0.25f : before.RotateSensitivity);
        EXPECT_EQ(m_pPreferences->InactiveLevel,
                  tailed ? General::Color(0.375f, 0.5f, 0.5f, 1.0f) : before.InactiveLevel);
        EXPECT_EQ(m_pPreferences->Locked, tailed ? General::Color(0.125f, 0.25f, 0.75f, 0.5f) : before.Locked);
    }
}

TEST_F(SettingsFile, OldAndTooNewFilesAreKeptBesideAndNotRead)
{
    const QString path = Path("settings.sav");
    // Four versions below the oldest that is read, one just above the current 228, and a negative
    // one. The body is a valid current record each time, so the version alone decides.
    for (const int v : {0, 21, 50, 87, 229, -3}) {
        SCOPED_TRACE(v);
        TempDir::Write(path, Bytes().I32(v).Append(HandRecord(228)).Get());
        const SettingsLoad load = LoadSettingsFile(path, Parts());
        EXPECT_EQ(load.outcome, SettingsLoad::Refused);
        EXPECT_FALSE(QFileInfo::exists(path)) << "moved aside, so the next save cannot replace it";
        EXPECT_EQ(TempDir::Read(load.keptCopy), Bytes().I32(v).Append(HandRecord(228)).Get());
        // Clears the way for the next version, whose kept file is then compared with its own
        // bytes.
        QFile::remove(load.keptCopy);
        EXPECT_TRUE(m_pPreferences->SaveReminder);
    }
    // An empty or missing file is a first start: nothing to say.
    TempDir::Write(path, QByteArray());
    EXPECT_EQ(LoadSettingsFile(path, Parts()).outcome, SettingsLoad::Missing);
    EXPECT_EQ(LoadSettingsFile(Path("none.sav"), Parts()).outcome, SettingsLoad::Missing);
}

TEST_F(SettingsFile, StoredToolsReplaceTheListAndMissingDefaultsReturn)
{
    // Two tools stored: the list shrinks to them, then the defaults it lacks come back.
    const size_t defaults = Brush::Tools().size();
    auto &tools = Brush::Tools();
    tools.resize(2);
    tools[0]->m_aPairs[0].size = 77.0f;
    const QString name0 = tools[0]->m_sName;
    ASSERT_TRUE(SaveSettingsFile(Path("settings.sav"), Parts()));
    // Builds the defaults again after the save, so that the size 77 can only return from the file.
    Brush::Tools().clear();
    CreateDefaultTools();
    ASSERT_EQ(LoadSettingsFile(Path("settings.sav"), Parts()).outcome, SettingsLoad::Loaded);
    // Two stored tools and the missing defaults must add up to the old number. A default added
    // although it was stored would make the list longer.
    EXPECT_EQ(Brush::Tools().size(), defaults);
    // The stored tools come first and in their stored order; the defaults that were missing do not
    // push in front of them.
    EXPECT_EQ(Brush::Tools()[0]->m_sName, name0);
    EXPECT_EQ(Brush::Tools()[0]->m_aPairs[0].size, 77.0f);
}

TEST_F(SettingsFile, FoldersChosenThisStartWinOverStoredOnes)
{
    // A real folder, because a stored folder that does not exist would be passed over whatever the
    // flag says.
    TempDir other;
    m_pPreferences->TempFiles = other.Path();
    ASSERT_TRUE(SaveSettingsFile(Path("settings.sav"), Parts()));
    m_pPreferences->TempFiles = Preferences::DefaultTempFolder();
    m_pPreferences->PathsJustSet = true;
    ASSERT_EQ(LoadSettingsFile(Path("settings.sav"), Parts()).outcome, SettingsLoad::Loaded);
    EXPECT_EQ(m_pPreferences->TempFiles, Preferences::DefaultTempFolder());
    // The same file is loaded again with only the flag changed, which shows that the flag and not
    // the content decided the first time.
    m_pPreferences->PathsJustSet = false;
    ASSERT_EQ(LoadSettingsFile(Path("settings.sav"), Parts()).outcome, SettingsLoad::Loaded);
    EXPECT_EQ(m_pPreferences->TempFiles, other.Path());
}

TEST_F(SettingsFile, AWriterKilledBeforeItFinishesLeavesTheOldFile)
{
    const QString path = Path("settings.sav");
    ASSERT_TRUE(SaveSettingsFile(path, Parts()));
    const QByteArray before = TempDir::Read(path);
    // Changed in memory so that a save that went through would leave different bytes.
    m_pPreferences->LinearUnit = 0;
    // The writer has to die for real, so it runs in a child process that works on the same file
    // while the test itself survives.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The callback is run by the save before it finishes. SIGKILL cannot be caught, so no
        // destructor and no clean-up of the save gets a chance to run.
        SaveSettingsFile(path, Parts(), [] { std::raise(SIGKILL); });
        // Reached only if the save never ran the callback; the check for a signal then fails.
        // Using _exit keeps the child from going on with the test program and its clean-up.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(TempDir::Read(path), before);
    // Neither the 1 of the old file nor the 0 of the killed save, so the 1 found below must have
    // been read from the old file.
    m_pPreferences->LinearUnit = 2;
    ASSERT_EQ(LoadSettingsFile(path, Parts()).outcome, SettingsLoad::Loaded);
    EXPECT_EQ(m_pPreferences->LinearUnit, 1);
}

TEST(RecentFiles, KeepTenNewestFirstAndSurviveDamage)
{
    TempDir dir;
    RecentFiles recent;
    // Of the fifteen names the ten newest stay, 14 down to 5. Number 3 has therefore dropped out
    // by the time it is added again.
    for (int i = 0; i < 15; ++i)
        recent.Add(QStringLiteral("/scenes/é%1.tev").arg(i));
    recent.Add(QStringLiteral("/scenes/é3.tev")); // not in the ten any more: back at the front
    recent.Add(QStringLiteral("/scenes/é14.tev"));
    ASSERT_EQ(recent.Files().size(), RecentFiles::kMaximum);
    EXPECT_EQ(recent.Files().front(), QStringLiteral("/scenes/é14.tev"));
    const QString path = dir.File("recent.sav");
    ASSERT_TRUE(recent.Save(path));
    RecentFiles read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.Files(), recent.Files());

    // Fifteen stored names, written by hand: the first ten are taken.
    Bytes b;
    // The layout is the version, the number of names, then each name with its length.
    b.I32(228).I32(15);
    for (int i = 0; i < 15; ++i)
        b.Str(QByteArray("f").append(QByteArray::number(i)).constData());
    TempDir::Write(path, b.Get());
    RecentFiles fifteen;
    ASSERT_TRUE(fifteen.Load(path));
    EXPECT_EQ(fifteen.Files().size(), 10);
    // The stored order is kept, newest first, so f0 to f9 stay and f10 to f14 are left out.
    EXPECT_EQ(fifteen.Files().back(), QStringLiteral("f9"));

    // Cut, damaged, and what is no list at all: empty, or zeros (no version).
    for (const QByteArray &bad : {Bytes().I32(228).I32(-1).Get(), b.Get().left(b.Get().size() - 1),
                                  Bytes().I32(228).I32(1).I32(1000).Get(), QByteArray(), QByteArray(4096, '\0')}) {
        TempDir::Write(path, bad);
        RecentFiles none;
        // The cut list lacks only the last byte of f14, a name beyond the ten that would be kept.
        // It is refused all the same, since the file must be whole and not just its useful part.
        EXPECT_FALSE(none.Load(path));
        EXPECT_TRUE(none.Files().isEmpty());
    }
}

}  // namespace

namespace {

TEST_F(SettingsFile, BenchmarkRunsNeitherReadNorWriteTheSettings)
{
    const QString settings = m_pPreferences->SettingFiles + QStringLiteral("/settings.sav");
    const QString recentPath = m_pPreferences->SettingFiles + QStringLiteral("/recent.sav");
    RecentFiles recent;
    recent.Add(QStringLiteral("/a.tev"));
    // Goes through both switches by address, turning one on at a time, so that each must stop the
    // saving by itself.
    for (bool *mode : {&CommandSwitches::s_bBenchmark, &CommandSwitches::s_bSaveBenchmark}) {
        *mode = true;
        EXPECT_TRUE(SaveSettings(Parts(), recent));
        EXPECT_FALSE(QFileInfo::exists(settings));
        EXPECT_FALSE(QFileInfo::exists(recentPath));
        *mode = false;
    }
    // With the switches off the same call writes both files; they hold the unit 1 that the last
    // lines look for.
    ASSERT_TRUE(SaveSettings(Parts(), recent));
    m_pPreferences->LinearUnit = 0;
    // The switches are static and outlive the test. Left on, they would make later tests skip
    // their files, so this one is turned off again below.
    CommandSwitches::s_bBenchmark = true;
    // A benchmark run reports the file as missing although it is there, so the caller goes on with
    // defaults as at a first start.
    EXPECT_EQ(LoadSettings(Parts()).outcome, SettingsLoad::Missing);
    RecentFiles none;
    LoadRecentFiles(none);
    EXPECT_TRUE(none.Files().isEmpty());
    CommandSwitches::s_bBenchmark = false;
    EXPECT_EQ(m_pPreferences->LinearUnit, 0);
    EXPECT_EQ(LoadSettings(Parts()).outcome, SettingsLoad::Loaded);
    EXPECT_EQ(m_pPreferences->LinearUnit, 1);
    LoadRecentFiles(none);
    EXPECT_EQ(none.Files(), recent.Files());
}

}  // namespace

namespace {

TEST_F(SettingsFile, AFileCutAfterItsToolsChangesNoTool)
{
    const QString path = Path("settings.sav");
    Brush::Tools()[0]->m_aPairs[0].size = 61.0f;
    ASSERT_TRUE(SaveSettingsFile(path, Parts()));
    const QByteArray whole = TempDir::Read(path);
    // The file holds 61 and the memory 25. A loader that changed the tools while it was reading
    // would leave 61 behind when it met the cut.
    Brush::Tools()[0]->m_aPairs[0].size = 25.0f;
    const size_t count = Brush::Tools().size();
    // Cut inside the falloff curves at the end: every tool record was whole.
    TempDir::Write(path, whole.left(whole.size() - 10));
    EXPECT_EQ(LoadSettingsFile(path, Parts()).outcome, SettingsLoad::Refused);
    EXPECT_EQ(Brush::Tools()[0]->m_aPairs[0].size, 25.0f);
    EXPECT_EQ(Brush::Tools().size(), count);
}

TEST(SettingsText, EarlierWritersLatin1TextsStillRead)
{
    TempDir dir;
    const QString path = dir.File("texts");
    // The same word in both encodings. A lone E9 before a plain t is not valid UTF-8, so the first
    // text must be taken as Latin-1, while C3 A9 is one letter in UTF-8 and would be two in
    // Latin-1.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {{QByteArray("\xE9t\xE9"), QStringLiteral("été")},           // Latin-1
                 {QByteArray("\xC3\xA9t\xC3\xA9"), QStringLiteral("été")},   // UTF-8
                 {QByteArray("plain"), QStringLiteral("plain")}};
    for (const Case &c : cases) {
        // The stored length counts bytes, not letters: 3 for the first case and 5 for the second,
        // though both give three letters.
        TempDir::Write(path, Bytes().I32(228).I32(int32_t(c.bytes.size())).Append(c.bytes).Get());
        Stream stream(path, false);
        QString text;
        ASSERT_TRUE(SerializeText(stream, text));
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace

namespace {

TEST(WindowPlacement, AStoredPlacementComesBackUnlessMaximized)
{
    QWidget window;
    // The return value tells the caller whether the window has to be shown maximized; the function
    // itself only sets position and size.
    EXPECT_FALSE(ApplyPlacement(window, WindowPlacement{false, 30, 40, 500, 300}));
    EXPECT_EQ(window.size(), QSize(500, 300));
    const WindowPlacement now = PlacementOf(window);
    EXPECT_EQ(now.width, 500);
    EXPECT_FALSE(now.maximized);
    // For a maximized placement the stored 10 by 10 is not used, so the window keeps the size it
    // had before.
    EXPECT_TRUE(ApplyPlacement(window, WindowPlacement{true, 0, 0, 10, 10}));
    EXPECT_EQ(window.size(), QSize(500, 300));
    ApplyPlacement(window, WindowPlacement{false, 0, 0, 0, -5});  // a damaged size is not taken
    EXPECT_EQ(window.size(), QSize(500, 300));
}

}  // namespace

namespace {

off_t BlocksOf(const QString &path)
{
    struct stat info {};
    // Counts the blocks in use on the disk, not the length. A file stretched with truncate is long
    // but uses hardly any blocks.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? off_t(info.st_blocks) : -1;
}

TEST_F(SettingsFile, AHeaderAndZerosIsDamagedAndMovedAsideWithoutACopy)
{
    // A valid header and 64 MB of zeros, no blocks on the disk: read as zeros it would set
    // no unit, no draft points and no dolly step.
    const QString path = Path("settings.sav");
    TempDir::Write(path, Bytes().I32(228).Get());
    // Stretches the file to 67108864 bytes without writing them. The size check alone would accept
    // it, since every field finds enough bytes, so the loader has to notice that the content makes
    // no sense.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 64 << 20), 0);
    const SettingsLoad load = LoadSettingsFile(path, Parts());
    ASSERT_EQ(load.outcome, SettingsLoad::Refused);
    EXPECT_TRUE(m_pPreferences->SaveReminder);
    EXPECT_EQ(m_pPreferences->DraftPoints, PreferenceValues().DraftPoints);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(load.keptCopy).size(), 64 << 20);
    // On Linux a block here is 512 bytes, so the limit is half a megabyte, while a copy with all
    // its zeros written out would need 131072 blocks.
    EXPECT_LT(BlocksOf(load.keptCopy), 1024) << "renamed, not copied into real blocks";
    EXPECT_TRUE(load.message.contains(load.keptCopy));
}

TEST_F(SettingsFile, ADamagedOrNewerRecentListIsKeptAsideAndReported)
{
    const QString path = m_pPreferences->SettingFiles + QStringLiteral("/recent.sav");
    // The first list comes from a version one above the current and is otherwise valid. The second
    // claims three names, the first of them 1000 bytes long, and then ends.
    for (const QByteArray &bad : {Bytes().I32(229).I32(0).Get(), Bytes().I32(228).I32(3).I32(1000).Get()}) {
        TempDir::Write(path, bad);
        // Emptied in each round, because exactly one message box is expected for each bad list.
        Recorder().Clear();
        RecentFiles recent;
        LoadRecentFiles(recent);
        EXPECT_TRUE(recent.Files().isEmpty());
        EXPECT_EQ(TempDir::Read(path + QStringLiteral(".kept")), bad);
        EXPECT_EQ(Recorder().boxes.size(), 1);
        EXPECT_TRUE(Recorder().boxes.join(QString()).contains(path));
        // The list written at exit leaves the kept file alone.
        ASSERT_TRUE(SaveSettings(Parts(), recent));
        // By now a new recent.sav has been written to the old place; the bytes set aside must not
        // have been replaced by it.
        EXPECT_EQ(TempDir::Read(path + QStringLiteral(".kept")), bad);
        QFile::remove(path + QStringLiteral(".kept"));
    }
}

TEST_F(SettingsFile, AnUnwritableSettingsFolderIsToldOnceAtStart)
{
    // Below a plain file no folder can ever be made: unwritable even for root.
    TempDir::Write(Path("plain"), "x");
    m_pPreferences->SettingFiles = Path("plain") + QStringLiteral("/settings");
    Recorder().Clear();
    // The result does not matter here. With nothing to load, the one box must come from checking
    // at the start whether the folder can be written.
    LoadSettings(Parts());
    ASSERT_EQ(Recorder().boxes.size(), 1);
    EXPECT_TRUE(Recorder().boxes.front().contains(m_pPreferences->SettingFiles));
}

TEST_F(SettingsFile, AFullDiskNamesEachSettingsFileOnceAsThePersonKnowsIt)
{
    const QString folder = m_pPreferences->SettingFiles;
    RecentFiles recent;
    recent.Add(QStringLiteral("/a.tev"));
    ASSERT_TRUE(SaveSettings(Parts(), recent));
    const QString settings = folder + QStringLiteral("/settings.sav"), recentPath = folder + QStringLiteral("/recent.sav");
    const QByteArray oldSettings = TempDir::Read(settings), oldRecent = TempDir::Read(recentPath);
    // Makes the new list differ from the one on the disk, so that a write that got through would
    // show in the comparison below.
    recent.Add(QStringLiteral("/b.tev"));
    Recorder().Clear();
    {
        // Stands in for a full disk: no file may grow past 16 bytes, too few for either file. The
        // limit ends with the block, before the folder is looked at.
        FileSizeLimit full(16);
        EXPECT_FALSE(SaveSettings(Parts(), recent));
    }
    // Messages and boxes are joined, so a file named once in each would count as two and fail.
    const QString shown = (Recorder().messages + Recorder().boxes).join(QLatin1Char('\n'));
    EXPECT_EQ(shown.count(QStringLiteral("settings.sav")), 1) << qPrintable(shown);
    EXPECT_EQ(shown.count(QStringLiteral("recent.sav")), 1) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(settings) && shown.contains(recentPath)) << qPrintable(shown);
    EXPECT_EQ(TempDir::Read(settings), oldSettings);
    EXPECT_EQ(TempDir::Read(recentPath), oldRecent);
    // The patterns match the hidden temporary files a save writes next to its target. A failed
    // save has to remove them, or each attempt on a full disk would leave another one.
    EXPECT_TRUE(QDir(folder).entryList(QStringList{QStringLiteral(".*.sav.*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SettingsFile, LeftoversOfKilledSettingsSavesGoAtStart)
{
    const QString folder = m_pPreferences->SettingFiles;
    QStringList leftovers;
    // Names in the form of a save's temporary files: a dot, the target's name, a number and six
    // characters. The third belongs to hotkeys.txt, so the clean-up has to cover more than the two
    // files this test class saves.
    for (const char *name : {".recent.sav.2147483000.AbC123", ".settings.sav.2147483000.XyZ789",
                             ".hotkeys.txt.2147483000.QwE456"})
        leftovers << folder + QLatin1Char('/') + QString::fromLatin1(name);
    for (const QString &file : leftovers)
        TempDir::Write(file, "partial");
    LoadSettings(Parts());
    for (const QString &file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(SettingsFile, EverySettingsFileFollowsALinkToARegularFileAndRefusesAnyOther)
{
    const QString folder = m_pPreferences->SettingFiles;
    RecentFiles recent;
    recent.Add(QStringLiteral("/a.tev"));
    // Each file in turn is replaced by a link, while the other one is saved as usual.
    for (const char *name : {"settings.sav", "recent.sav"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        const QString real = Path("real"), fifo = Path("fifo");
        TempDir::Write(real, "old");
        // Narrower than the usual mode of a new file, so that a replacement made without copying
        // the bits would be noticed.
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(real, path));
        ASSERT_TRUE(SaveSettings(Parts(), recent));
        // The link must still be a link: the save has to replace the file it points to, because
        // renaming over the link would cut the two apart.
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_NE(TempDir::Read(real), "old");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << "the replaced file's bits stay";

        // A FIFO opened for writing waits until someone reads from it, so the save must look at
        // the kind of file before opening it or the program would hang at exit.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(fifo, path));
        // One file that cannot be written is enough for the whole save to report failure, even
        // when the other one went well.
        EXPECT_FALSE(SaveSettings(Parts(), recent));
        // Asks with lstat about the path itself; a save that put a plain file in place of the FIFO
        // would be seen here.
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO stays";
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        QFile::remove(path);
        // mkfifo fails when the name is taken, so the second round needs this one removed.
        QFile::remove(fifo);
        QFile::remove(real);
    }
}

TEST_F(SettingsFile, ThePathsFileIsReadWithinItsBoundsAndRewrittenWhole)
{
    const QString paths = Preferences::PathsFile();
    TempDir::Write(paths, "");
    // Gives 2147483648 bytes, one more than a signed 32-bit integer can hold; without the LL the
    // shift itself would overflow. The bytes are not written, so the test needs no such space.
    ASSERT_EQ(::truncate(QFile::encodeName(paths).constData(), 2LL << 30), 0);
    const QString before = m_pPreferences->SettingFiles;
    EXPECT_TRUE(m_pPreferences->ReadPathsFile()) << "a 2 GB file counts as none";
    EXPECT_EQ(m_pPreferences->SettingFiles, before);

    // The line of another user, which must survive whatever happens to this user's line.
    TempDir::Write(paths, "someone: /elsewhere\n");
    {
        // Eight bytes are fewer than the 20 already in the file, so even rewriting the old line
        // cannot succeed. Had the file been emptied first, the other user's line would be lost.
        const FileSizeLimit full(8);
        m_pPreferences->AppendToPathsFile();
    }
    EXPECT_EQ(TempDir::Read(paths), "someone: /elsewhere\n") << "a failed append keeps the file whole";
    // The same call without the limit: the old line comes first and this user's line is added
    // behind it.
    m_pPreferences->AppendToPathsFile();
    EXPECT_EQ(TempDir::Read(paths), ("someone: /elsewhere\n" + m_pPreferences->UserName + QStringLiteral(": ") +
                                     m_pPreferences->SettingFiles + QLatin1Char('\n'))
                                        .toUtf8());
}

}  // namespace

namespace {

// Two changed bytes of a real state crashed Qt's reader of it: only a whole file gets there.
TEST(LayoutFile, OnlyAWholeFileGivesItsState)
{
    // The length is given because the bytes contain zeros, at which a plain string would end.
    const QByteArray state("\x00\x00\x00\xff\x00\x00\x00\x00\xfd\x00\x00\x00\x02", 13);
    const QByteArray file = LayoutFile::Compose(state);
    QByteArray read;
    ASSERT_TRUE(LayoutFile::Parse(file, read));
    EXPECT_EQ(read, state);
    // Compose adds something of its own around the state, so the bare state is among the refused
    // inputs, as are a file with one byte changed, one byte missing at either end, or a line end
    // added.
    QByteArray flipped = file;
    flipped[5] = '\x03';
    const QByteArray damaged[] = {QByteArray(), state, file.left(file.size() - 1), file.mid(1), flipped,
                                  file + '\n'};
    for (const QByteArray &bytes : damaged) {
        // Filled beforehand to show that a refused file leaves the caller's value alone instead of
        // emptying it or filling it in part.
        QByteArray untouched("kept");
        EXPECT_FALSE(LayoutFile::Parse(bytes, untouched)) << bytes.toHex().toStdString();
        EXPECT_EQ(untouched, "kept");
    }
}

// A main window of the program's shape: four frames, two at the bottom, two at the right.
std::unique_ptr<QMainWindow> FramedWindow()
{
    auto window = std::make_unique<QMainWindow>();
    const std::pair<const char *, Qt::DockWidgetArea> frames[] = {{"North", Qt::BottomDockWidgetArea},
                                                                  {"South", Qt::BottomDockWidgetArea},
                                                                  {"East", Qt::RightDockWidgetArea},
                                                                  {"West", Qt::RightDockWidgetArea}};
    for (const auto &[name, area] : frames) {
        auto *dock = new QDockWidget(QString::fromLatin1(name), window.get());
        // Qt saves and finds dock widgets by their object names. Without a name a frame could not
        // be matched when the state is restored.
        dock->setObjectName(QString::fromLatin1(name));
        window->addDockWidget(area, dock);
    }
    return window;
}

// Restores `file` into a fresh window in a child process: 1 restored, 0 refused, 128 and
// the signal when the child died.
int RestoreInChild(const QByteArray &file)
{
    // Qt's reader may crash on a bad state. In a child that ends only the child, and the remaining
    // cases still run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto window = FramedWindow();
        ::_exit(LayoutFile::Restore(*window, file) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The added 128 keeps a crash apart from the two ordinary answers: a segmentation fault,
    // signal 11, comes out as 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// States with a matching hash, as a hand, a sync tool or a newer program may leave them:
// a dock position past Qt's array of four crashed its reader at every start.
TEST(LayoutFile, AStateWithAMatchingHashReachesQtOnlyInTheShapeThisWindowWrites)
{
    auto window = FramedWindow();
    window->findChild<QDockWidget *>(QStringLiteral("West"))->hide();
    const QByteArray genuine = window->saveState();
    // Header (marker, version), the dock section's marker and count, then its first area's position.
    constexpr int kFirstPosition = 13;
    // Guards the offset above: 8 bytes of header, 1 of marker and 4 of count make 13. If Qt
    // changed its layout, this would fail at once instead of letting the edits hit other bytes.
    ASSERT_EQ(genuine.mid(8, 5), QByteArray("\xfd\x00\x00\x00\x02", 5));
    // Overwrites as many bytes as it is given and inserts none, so the state keeps its length and
    // only the value changes.
    const auto edited = [&](int offset, const QByteArray &bytes) {
        QByteArray state = genuine;
        state.replace(offset, bytes.size(), bytes);
        return state;
    };
    // Other shapes a person can give the frames: one floating, two as tabs, two side by side.
    const auto shaped = [](const std::function<void(QMainWindow &, QDockWidget *, QDockWidget *)> &shape) {
        // A fresh window for each shape, so that one arrangement does not carry over into the
        // next.
        auto window = FramedWindow();
        shape(*window, window->findChild<QDockWidget *>(QStringLiteral("East")),
              window->findChild<QDockWidget *>(QStringLiteral("West")));
        return window->saveState();
    };
    const QByteArray floating = shaped([](QMainWindow &, QDockWidget *east, QDockWidget *) {
        east->setFloating(true);
        east->setGeometry(10, 20, 300, 400);
    });
    const QByteArray tabbed = shaped([](QMainWindow &w, QDockWidget *east, QDockWidget *west) { w.tabifyDockWidget(east, west); });
    const QByteArray split =
        shaped([](QMainWindow &w, QDockWidget *east, QDockWidget *west) { w.splitDockWidget(east, west, Qt::Horizontal); });
    QByteArray renamed = genuine;
    // Qt writes names as 16-bit characters with the high byte first, hence the zero before each
    // letter. The new name is as long as the old one, so only the name is wrong and no length in
    // the state.
    renamed.replace(QByteArray("\0N\0o\0r\0t\0h", 10), QByteArray("\0N\0o\0r\0t\0x", 10));
    // The area is a 32-bit number with its high byte first, and it is 1 in the genuine state.
    // Changing the byte at offset 3 gives 4, four bytes of ff give -1, and 01 in the first byte
    // gives 0x01000001, that is 2^24 + 1.
    const struct {
        const char *what;
        QByteArray state;
        int outcome;
    } cases[] = {
        {"as written", genuine, 1},
        {"a floating frame", floating, 1},
        {"two frames as tabs", tabbed, 1},
        {"two frames side by side", split, 1},
        {"area 4", edited(kFirstPosition + 3, "\x04"), 0},
        {"area -1", edited(kFirstPosition, "\xff\xff\xff\xff"), 0},
        {"area 2^24 + 1", edited(kFirstPosition, "\x01"), 0},
        {"area 2^31 - 255", edited(kFirstPosition, "\x7f"), 0},
        {"a frame the window does not have", renamed, 0},
        {"a byte more", genuine + '\0', 0},
        {"a byte less", genuine.chopped(1), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compose puts a matching hash around each edited state, so the refusals here have to come
        // from the check of the state's shape. An outcome above 128 means that a bad state got
        // through to Qt and crashed it.
        EXPECT_EQ(RestoreInChild(LayoutFile::Compose(c.state)), c.outcome);
    }
}

}  // namespace
