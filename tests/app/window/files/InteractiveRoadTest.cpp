// The interactive road of the built program, run as a process.
#include "support/OpenGLRequirement.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InteractiveRoad, WithoutAWindowSystemForOpenGLItSaysSoAndExits)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(TEVRIN_EXECUTABLE), {QStringLiteral("model.obj")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 255);
    EXPECT_TRUE(program.readAllStandardError().contains("This system has no OpenGL support. Exiting."));
    // No window was begun.
    EXPECT_FALSE(program.readAllStandardOutput().contains("Creating main window..."));
}

namespace {

struct Outcome {
    int exitCode = -1;
    QStringList err;
    QByteArray out;
};

// The built program in `folder`, on this test's display, with private settings folders.
Outcome RunProgram(const QString &folder, const QStringList &arguments)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A folder of the owner's alone, as the runtime folder must be (else Qt says so on standard error).
    for (const char *name : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QLatin1String(name), home.path());
    // The GLX libraries are unloaded before the leak check, which then cannot name their
    // allocations: leaks are checked by the in-process tests.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.start(QStringLiteral(TEVRIN_EXECUTABLE), arguments);
    Outcome outcome;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        return outcome;
    }
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    outcome.err = QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    outcome.out = program.readAllStandardOutput();
    return outcome;
}

}  // namespace

// Unattended runs that cannot go on end at once, before any window, with exit code 255 and
// one line on standard error: a benchmark script that cannot be played (missing, empty, a
// section that never ends or an end without one) and a memory limit below what a window
// needs to start. Words that are no keyword stay comments.
TEST(InteractiveRoad, ARunThatCannotGoOnEndsWith255AndOneLineBeforeAnyWindow)
{
    SKIP_OR_FAIL_WITHOUT_DISPLAY();
    const QString benchmark = QStringLiteral("-benchmark"), unattended = QStringLiteral("-unattended");
    const char *cannot = "The benchmark script benchmark cannot be played: ";
    const struct {
        const char *what;
        const char *script;  // null: no file
        QStringList arguments;
        QString line;
    } cases[] = {
        {"no script", nullptr, {benchmark, unattended}, QLatin1String(cannot) + "there is no such file."},
        {"an empty script", "", {benchmark, unattended}, QLatin1String(cannot) + "it is empty."},
        {"blank lines only", "\n  \n", {benchmark, unattended}, QLatin1String(cannot) + "it is empty."},
        {"a section never ended",
         "recorded words are comments\nsectionstart \"import\"\nkeypress 0 67108864 65\nkeyrelease 0 67108864 65\n",
         {benchmark, unattended},
         QLatin1String(cannot) + "the section \"import\" begun on line 2 never ends (no sectionend follows it)."},
        {"a section begun inside another",
         "sectionstart \"a\"\nsectionstart \"b\"\nsectionend\n",
         {benchmark, unattended},
         QLatin1String(cannot) + "the section \"a\" begun on line 1 does not end before the section on line 2 begins."},
        {"an end without a section", "keypress 0 0 65\nsectionend\n", {benchmark, unattended},
         QLatin1String(cannot) + "the sectionend on line 2 ends no section."},
        {"a memory limit of 1k", nullptr, {QStringLiteral("-limitmemory"), QStringLiteral("1k"), unattended},
         QStringLiteral("Bad value for -limitmemory: \"1k\" (expected at least 8m: a window run needs that much to "
                        "start and draw).")},
        // The view's draw buffers alone take more: the window would show an empty view.
        {"a memory limit of 1m", nullptr, {QStringLiteral("-limitmemory"), QStringLiteral("1m"), unattended},
         QStringLiteral("Bad value for -limitmemory: \"1m\" (expected at least 8m: a window run needs that much to "
                        "start and draw).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.script) {
            QFile file(folder.filePath(QStringLiteral("benchmark")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.script);
        }
        const Outcome run = RunProgram(folder.path(), c.arguments);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.err, QStringList{c.line});
        EXPECT_FALSE(run.out.contains("Creating main window...")) << run.out.toStdString();
    }
}
