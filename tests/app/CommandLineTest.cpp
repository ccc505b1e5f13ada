/*
 * Checks how a command line is split into a file argument and switches, and how Apply turns those
 * into settings, errors and warnings. Most tests build the line through Split, then call Apply
 * with a Mapper to fill or with nullptr when only process-wide state matters. The memory limit and
 * the CommandSwitches flags outlive a CommandLine, so the fixture resets them after each test and
 * some tests also reset them between rows. The current folder is process-wide too, but the test
 * that changes it puts it back itself.
 */
#include "app/startup/CommandLine.h"
#include "app/startup/CommandSwitches.h"
#include "foundation/Memory.h"
#include "mapping/Mapper.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Expected paths below are written against this folder. No test creates it, as it only serves as
// the base for relative names.
const QString kStart = QStringLiteral("/home/user/work");

// The list is taken by value, so adding the program name in front leaves the caller's table row as
// it was for failure messages. That first word never shows up in the file argument or the
// switches.
CommandLine Split(QStringList words)
{
    words.prepend(QStringLiteral("tevrin"));
    return CommandLine(words, kStart);
}

// Flattens the whole split into one string, so a single comparison covers the file, the switch
// names, their values and their order. A switch without a value shows as empty parentheses, as in
// "test()".
QString Describe(const CommandLine &line)
{
    QString text = QStringLiteral("[%1]").arg(line.FileArgument());
    // The two-argument arg() fills both places in one pass, so a percent sign in a name or value,
    // as in "n-%i", is not taken for a place marker.
    for (const CommandLine::Switch &s : line.Switches())
        text += QStringLiteral(" %1(%2)").arg(s.name, s.value);
    return text;
}

// Every switch flag and the limit back to their start values.
class CommandLineTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test that stops early does not leave its flags or
    // limit to the next one.
    void TearDown() override
    {
        // The largest 64-bit value stands for no limit in practice. The tests also use it as the
        // mark that a refused value changed nothing.
        General::SetMemoryLimit(~uint64_t(0));
        CommandSwitches::s_bBenchmark = CommandSwitches::s_bSaveBenchmark = CommandSwitches::s_bTest = false;
        CommandSwitches::s_bUnattended = false;
    }
};

}  // namespace

TEST_F(CommandLineTest, SplitsTheFileArgumentAndSwitchValuesAtWordsThatStartWithADash)
{
    // Words before the first dash word form the file name, and words after a switch form its value
    // up to the next dash word. With "a", "b", "-test" the file is "a b", made absolute against
    // the start folder, and "test" stays empty. No file gives an empty string, not the start
    // folder, and a lone "-" is a switch with an empty name.
    const struct {
        QStringList words;
        QString expected;
    } cases[] = {
        {{}, "[]"},
        {{"model.obj"}, "[/home/user/work/model.obj]"},
        // A file name passed as several words keeps one blank between them.
        {{"a", "b", "-test"}, "[/home/user/work/a b] test()"},
        {{"../data/model.obj"}, "[/home/user/data/model.obj]"},
        {{"/abs/my model.tev"}, "[/abs/my model.tev]"},
        // A dash inside a word stays in the value.
        {{"-mapdirectory", "/data/my-maps/", "-test"}, "[] mapdirectory(/data/my-maps/) test()"},
        {{"-normalfilename", "n-%i", "-width", "512"}, "[] normalfilename(n-%i) width(512)"},
        {{"-mapdirectory", "/data/my", "maps"}, "[] mapdirectory(/data/my maps)"},
        // A word that starts with a dash is a switch: "-2" is no value of "range".
        {{"-range", "-2"}, "[] range() 2()"},
        {{"-", "x"}, "[] (x)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Describe(Split(c.words)), c.expected) << qPrintable(c.words.join(' '));
}

TEST_F(CommandLineTest, MemoryLimitTakesAUnitAndRefusesWhatItCannotRead)
{
    // Units are powers of 1024 in either case, so "512m" is 512 * 1048576 = 536870912. The upper
    // edge is 2^63: 8589934591g is 2^63 - 2^30 and passes, while 8589934592g is exactly 2^63 and
    // is refused, although an unsigned 64-bit number could hold it. Fractions, signs, inner blanks
    // and a unit without digits are refused too.
    const struct {
        const char *value;
        bool ok;
        unsigned long long bytes;
    } cases[] = {
        {"512m", true, 536870912ull}, {"2g", true, 2147483648ull}, {"100", true, 100},
        {"1K", true, 1024},           {"3M", true, 3145728ull},    {"8589934591g", true, 8589934591ull << 30},
        {"10x", false, 0},            {"abc", false, 0},           {"g", false, 0},
        {"99999999999g", false, 0},   {"8589934592g", false, 0},   {"18446744073709551616", false, 0},
        {"1.5g", false, 0},           {"+5", false, 0},            {"5 k", false, 0},
    };
    // The batch road takes any limit it can read.
    for (const auto &c : cases) {
        // Each row starts from the same limit, so a refused value can be shown to have left it
        // alone.
        General::SetMemoryLimit(~uint64_t(0));
        // Without -mapextraction this would be a window run, and small rows such as "100" would be
        // refused for being under its minimum.
        CommandLine line = Split({"-mapextraction", "-limitmemory", c.value});
        EXPECT_EQ(line.Apply(nullptr), c.ok) << c.value;
        EXPECT_EQ(General::GetMemoryLimit(), c.ok ? c.bytes : ~uint64_t(0)) << c.value;
        if (!c.ok)
            EXPECT_TRUE(line.Error().contains(QLatin1String("-limitmemory"))) << qPrintable(line.Error());
    }
    // An empty value keeps the limit.
    General::SetMemoryLimit(4096);
    // This is a window run and 4096 is far below its minimum, yet it passes: the minimum is held
    // against a value given on the line, not against the limit already in force.
    EXPECT_TRUE(Split({"-limitmemory"}).Apply(nullptr));
    EXPECT_EQ(General::GetMemoryLimit(), 4096u);
}

// A window run needs its tools, trays and default scene before anyone can act: a limit
// below that is refused naming the switch and the least it takes, before any window.
TEST_F(CommandLineTest, AWindowRunRefusesAMemoryLimitBelowWhatItNeedsToStart)
{
    // The edge is inclusive: 8191k is 8387584 bytes, 1024 short of 8m, and is refused, while 8m
    // itself passes.
    const struct {
        const char *value;
        bool ok;
    } cases[] = {{"1k", false}, {"100", false}, {"1m", false}, {"8191k", false}, {"8m", true}, {"2g", true}};
    for (const auto &c : cases) {
        General::SetMemoryLimit(~uint64_t(0));
        CommandLine line = Split({"-limitmemory", c.value});
        EXPECT_EQ(line.Apply(nullptr), c.ok) << c.value;
        if (c.ok)
            continue;
        // The message quotes the value as it was typed, not as a byte count.
        EXPECT_EQ(line.Error(), QStringLiteral("Bad value for -limitmemory: \"%1\" (expected at least 8m: a window "
                                               "run needs that much to start and draw).")
                                    .arg(QLatin1String(c.value)));
        // The refusal has to come before the limit is set, or the process would go on under a
        // limit too small for it.
        EXPECT_EQ(General::GetMemoryLimit(), ~uint64_t(0)) << c.value;
    }
    General::SetMemoryLimit(~uint64_t(0));
}

TEST_F(CommandLineTest, SwitchesFillTheEngineSettings)
{
    using MapExtraction::Mapper;
    // Each row pairs the words with a check on the engine they should produce. Choice words end up
    // as numbers or enum values, such as "world" as 2 and "inside" as 1, and one -tile value sets
    // both the first and the last tile. No row passes -mapextraction, so Apply fills the engine it
    // is given without it.
    const struct {
        QStringList words;
        std::function<bool(const Mapper &)> holds;
    } cases[] = {
        {{"-extractnormal", "no"}, [](const Mapper &m) { return !m.m_aCreateNormalMap.GetValue(); }},
        {{"-extractnormal", "yes"}, [](const Mapper &m) { return m.m_aCreateNormalMap.GetValue(); }},
        {{"-smoothnormals", "no"}, [](const Mapper &m) { return !m.m_aSmoothNormals.GetValue(); }},
        {{"-selectiononly", "yes"}, [](const Mapper &m) { return m.m_aSelectedOnly.GetValue(); }},
        {{"-lowmeshsubdivlevel", "2"}, [](const Mapper &m) { return m.m_aLowSubdivision.GetValue() == 2; }},
        {{"-displacementtype", "float"},
         [](const Mapper &m) { return m.m_aDisplacementMapFormat.GetValue() == MapExtraction::mapFloat; }},
        {{"-displacementtype", "normalalpha"},
         [](const Mapper &m) { return m.m_aDisplacementMapFormat.GetValue() == MapExtraction::mapNormalAlpha; }},
        {{"-normaltype", "float"},
         [](const Mapper &m) { return m.GetNormalMapFormat() == MapExtraction::mapFloat; }},
        {{"-normalspace", "world"}, [](const Mapper &m) { return m.m_aNormalMapSpace.GetValue() == 2; }},
        {{"-range", "2.5"},
         [](const Mapper &m) {
             // One number sets three fields: the range becomes -2.5 to 2.5 and the search distance
             // 2.5. Exact comparison works because 2.5 has an exact float form.
             return m.m_fDisplacementMax == 2.5f && m.m_fDisplacementMin == -2.5f &&
                    m.m_aSearchDistance.GetValue() == 2.5f;
         }},
        {{"-normaltype", "16bit"}, [](const Mapper &m) { return m.GetNormalMapFormat() == MapExtraction::map16Bit; }},
        {{"-displacementtype", "floatbw"},
         [](const Mapper &m) { return m.m_aDisplacementMapFormat.GetValue() == MapExtraction::mapBWFloat; }},
        {{"-highmeshsubdivlevel", "3"}, [](const Mapper &m) { return m.m_aHighSubdivision.GetValue() == 3; }},
        {{"-raycenter", "inside"}, [](const Mapper &m) { return m.m_aRayCenter.GetValue() == 1; }},
        {{"-testbothsides", "yes"}, [](const Mapper &m) { return m.m_aTestBothSides.GetValue(); }},
        {{"-urange", "3", "-ustart", "1001"},
         [](const Mapper &m) { return m.m_aURange.GetValue() == 3 && m.m_aUStart.GetValue() == 1001; }},
        {{"-tile", "1002"}, [](const Mapper &m) { return m.m_iFirstTile == 1002 && m.m_iLastTile == 1002; }},
        {{"-workers", "2"}, [](const Mapper &m) { return m.m_iWorkers == 2; }},
        {{"-edgebleed", "0"}, [](const Mapper &m) { return m.m_aEdgeBleeding.GetValue() == 0; }},
        {{"-width", "256", "-height", "128"},
         [](const Mapper &m) { return m.m_aMapWidth.GetValue() == 256 && m.m_aMapHeight.GetValue() == 128; }},
        {{"-normalfilename", "maps/n_%i"},
         [](const Mapper &m) { return m.m_aNormalMapFilename.GetValue() == QLatin1String("maps/n_%i"); }},
        // The map folder is joined to the file names as a folder.
        {{"-mapdirectory", "out/maps"},
         [](const Mapper &m) { return m.m_sMapFolder == QLatin1String("/home/user/work/out/maps/"); }},
        {{"-mapdirectory", "/data/my-maps/"},
         [](const Mapper &m) { return m.m_sMapFolder == QLatin1String("/data/my-maps/"); }},
    };
    for (const auto &c : cases) {
        // A new engine for each row keeps a setting from an earlier row from satisfying a later
        // check.
        Mapper engine;
        CommandLine line = Split(c.words);
        EXPECT_TRUE(line.Apply(&engine)) << qPrintable(c.words.join(' ')) << qPrintable(line.Error());
        EXPECT_TRUE(c.holds(engine)) << qPrintable(c.words.join(' '));
        EXPECT_TRUE(line.Warnings().isEmpty()) << qPrintable(c.words.join(' '));
    }
}

// A yes/no switch without "yes" means no, as ever, but a forgotten or mistyped word is said
// on standard error rather than taken silently.
TEST_F(CommandLineTest, AYesNoSwitchWithoutYesOrNoMeansNoAndWarns)
{
    using MapExtraction::Mapper;
    // The match is case-sensitive, so "Yes" counts as no. The warning has two forms: one for a
    // missing word, and one that quotes the word that was not understood.
    const struct {
        QStringList words;
        std::function<bool(const Mapper &)> holds;
        const char *warning;
    } cases[] = {
        {{"-extractnormal"}, [](const Mapper &m) { return !m.m_aCreateNormalMap.GetValue(); },
         "Warning: -extractnormal takes yes or no; given without either it means no."},
        {{"-smoothnormals"}, [](const Mapper &m) { return !m.m_aSmoothNormals.GetValue(); },
         "Warning: -smoothnormals takes yes or no; given without either it means no."},
        {{"-extractdisplacement", "Yes"}, [](const Mapper &m) { return !m.m_aCreateDisplacementMap.GetValue(); },
         "Warning: -extractdisplacement takes yes or no; \"Yes\" means no."},
        {{"-testbothsides", "on"}, [](const Mapper &m) { return !m.m_aTestBothSides.GetValue(); },
         "Warning: -testbothsides takes yes or no; \"on\" means no."},
    };
    for (const auto &c : cases) {
        Mapper engine;
        CommandLine line = Split(c.words);
        EXPECT_TRUE(line.Apply(&engine)) << qPrintable(c.words.join(' ')) << qPrintable(line.Error());
        EXPECT_TRUE(c.holds(engine)) << qPrintable(c.words.join(' '));
        // Comparing the whole list also proves that there is exactly one warning.
        EXPECT_EQ(line.Warnings(), QStringList{QLatin1String(c.warning)}) << qPrintable(c.words.join(' '));
    }
}

TEST_F(CommandLineTest, BadValuesAreRefusedWithTheSwitchNamed)
{
    // The rows cover text that is not wholly a number ("12abc"), values out of range, unknown
    // choice words, missing values and a missing folder. "-range", "-2" fails because "-2" splits
    // off as its own switch and leaves -range empty. Level 4 is just past the 3 accepted for
    // -highmeshsubdivlevel above.
    const QStringList cases[] = {
        {"-width", "abc"},       {"-width", "0"},           {"-height", "12abc"},
        {"-width"},              {"-edgebleed", "1.5"},     {"-range", "abc"},
        {"-range", "-2"},        {"-range", "nan"},         {"-lowmeshsubdivlevel", "9"},
        {"-normalspace", "tangnet"}, {"-normaltype", "half"}, {"-displacementtype", "double"},
        {"-lowmesh"},            {"-workdir", "/no/such/folder/here"},
        {"-tile", "x"},          {"-tile", "99999999999"},  {"-workers", "0"},
        {"-urange", "0"},        {"-raycenter", "middle"},  {"-highmeshsubdivlevel", "4"},
    };
    for (const QStringList &words : cases) {
        MapExtraction::Mapper engine;
        // Read from the engine rather than written as a number, so the check does not depend on
        // the default width.
        const int width = engine.m_aMapWidth.GetValue();
        CommandLine line = Split(words);
        EXPECT_FALSE(line.Apply(&engine)) << qPrintable(words.join(' '));
        EXPECT_TRUE(line.Error().contains(words[0])) << qPrintable(line.Error());
        // The error has to fit on one line of output.
        EXPECT_FALSE(line.Error().contains(QLatin1Char('\n')));
        EXPECT_EQ(engine.m_aMapWidth.GetValue(), width);
    }
}

// Recording would truncate the script before playback reads it.
TEST_F(CommandLineTest, RecordingAndPlayingBackTogetherAreRefused)
{
    CommandLine line = Split({"-savebenchmark", "-benchmark"});
    EXPECT_FALSE(line.Apply(nullptr));
    EXPECT_TRUE(line.Error().contains(QLatin1String("-savebenchmark"))) << qPrintable(line.Error());
    // The flags are static, so whatever the refused line set is cleared before -savebenchmark is
    // tried alone.
    CommandSwitches::s_bBenchmark = CommandSwitches::s_bSaveBenchmark = false;
    EXPECT_TRUE(Split({"-savebenchmark"}).Apply(nullptr));
}

TEST_F(CommandLineTest, FlagsAreSetAndUnknownSwitchesOnlyWarn)
{
    // "7" becomes the value of the unknown switch and "model.obj" the value of -test, so neither
    // is a file argument. That gives the two warnings checked below, in the order of the words.
    CommandLine line = Split({"-benchmark", "-unattended", "-frobnicate", "7", "-test", "model.obj", "-mapextraction"});
    // Known from the split alone, before Apply has run.
    EXPECT_TRUE(line.MapExtraction());
    ASSERT_TRUE(line.Apply(nullptr)) << qPrintable(line.Error());
    EXPECT_TRUE(CommandSwitches::s_bBenchmark);
    EXPECT_FALSE(CommandSwitches::s_bSaveBenchmark);
    EXPECT_TRUE(CommandSwitches::s_bUnattended);
    EXPECT_TRUE(CommandSwitches::s_bTest);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(line.Warnings().size(), 2) << qPrintable(line.Warnings().join('\n'));
    EXPECT_TRUE(line.Warnings()[0].startsWith(QLatin1String("Warning: Unknown command line switch!")));
    EXPECT_TRUE(line.Warnings()[0].contains(QLatin1String("-frobnicate")));
    // A file named after a switch is not opened silently.
    EXPECT_TRUE(line.Warnings()[1].contains(QLatin1String("model.obj")));
    EXPECT_TRUE(line.Warnings()[1].contains(QLatin1String("comes before the switches")));
    EXPECT_FALSE(Split({"model.obj"}).MapExtraction());
}

// What the run goes on without is named, never taken silently.
TEST_F(CommandLineTest, WhatARunGoesOnWithoutIsWarnedAbout)
{
    // Each row must give exactly one warning, even the second, where a missing limit value meets
    // an unattended run. The last two rows show that a file given along with -mapextraction is
    // reported, with both the file and the switch named.
    const struct {
        QStringList words;
        const char *named;
    } cases[] = {
        {{"-limitmemory"}, "-limitmemory"},
        {{"-limitmemory", "-unattended"}, "no memory limit"},
        {{"scene.tev", "-mapextraction"}, "scene.tev"},
        {{"my", "scene.tev", "-mapextraction", "-width", "64"}, "-mapextraction"},
    };
    for (const auto &c : cases) {
        // No row carries a usable limit, so the value read here must still hold after Apply.
        const uint64_t limit = General::GetMemoryLimit();
        CommandLine line = Split(c.words);
        ASSERT_TRUE(line.Apply(nullptr)) << qPrintable(line.Error());
        ASSERT_EQ(line.Warnings().size(), 1) << qPrintable(c.words.join(' '));
        EXPECT_TRUE(line.Warnings()[0].startsWith(QLatin1String("Warning: "))) << qPrintable(line.Warnings()[0]);
        EXPECT_TRUE(line.Warnings()[0].contains(QLatin1String(c.named))) << qPrintable(line.Warnings()[0]);
        EXPECT_EQ(General::GetMemoryLimit(), limit);
        // Otherwise the flag set by the second row would still be on for the rows after it.
        CommandSwitches::s_bUnattended = false;
    }
    // A file with the window road is opened without a word.
    CommandLine window = Split({"scene.tev", "-test"});
    ASSERT_TRUE(window.Apply(nullptr));
    EXPECT_TRUE(window.Warnings().isEmpty()) << qPrintable(window.Warnings().join('\n'));
    CommandSwitches::s_bTest = false;
}

// Needs a real folder, since -workdir refuses one that does not exist.
TEST_F(CommandLineTest, RelativePathsFollowTheStartFolderAndAPrecedingWorkdir)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("jobs")));
    const QString before = QDir::currentPath();
    // The order of the switches decides the base folder. "high.obj" comes before -workdir and
    // resolves against the start folder, while "../low.obj" comes after it and climbs from jobs
    // back to the start folder. "maps" lands inside jobs.
    CommandLine line({QStringLiteral("tevrin"), QStringLiteral("scene.tev"), QStringLiteral("-highmesh"),
                      QStringLiteral("high.obj"), QStringLiteral("-workdir"), QStringLiteral("jobs"),
                      QStringLiteral("-lowmesh"), QStringLiteral("../low.obj"), QStringLiteral("-mapdirectory"),
                      QStringLiteral("maps")},
                     dir.path());
    ASSERT_TRUE(line.Apply(nullptr)) << qPrintable(line.Error());
    const QString jobs = QDir(dir.path()).filePath(QStringLiteral("jobs"));
    EXPECT_EQ(QDir::currentPath(), jobs);
    // Put back before the checks below, which read paths already made absolute, and before the
    // temporary folder is removed, so that later tests do not run in a deleted folder.
    QDir::setCurrent(before);
    EXPECT_EQ(line.FileArgument(), QDir(dir.path()).filePath(QStringLiteral("scene.tev")));
    EXPECT_EQ(line.HighMesh(), QDir(dir.path()).filePath(QStringLiteral("high.obj")));
    EXPECT_EQ(line.LowMesh(), QDir(dir.path()).filePath(QStringLiteral("low.obj")));
    // No trailing slash here, unlike the m_sMapFolder that Apply writes into an engine.
    EXPECT_EQ(line.MapDirectory(), QDir(jobs).filePath(QStringLiteral("maps")));
}
