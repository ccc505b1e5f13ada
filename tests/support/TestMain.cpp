#include "support/RecordingShell.h"

#include "foundation/Globals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Every test starts with an empty record, and fails on a failed consistency check it did not
// announce (or on none when it announced one). Failures added here still count for the test
// that just ran: the listeners see its end before the result printer does.
class ClearRecorder : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { Recorder().StartTest(); }
    void OnTestEnd(const testing::TestInfo &info) override
    {
        if (info.result()->Skipped())
            return;
        const RecordingShell &shell = Recorder();
        if (shell.AssertionsExpected())
            EXPECT_GT(shell.AssertionFailures(), 0) << "the test expected a failed check";
        else
            EXPECT_EQ(shell.AssertionFailures(), 0) << "failed checks (see the log):\n"
                                                    << shell.log.toStdString();
    }
};

// A case that skips passes inside its group's process: with TEVRIN_SKIP_LOG set, each one
// adds a line "Suite.Case: reason" to that file, so the run can name every skip.
class SkipLog : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const char *path = std::getenv("TEVRIN_SKIP_LOG");
        if (!path || !*path || !info.result()->Skipped())
            return;
        std::string reason;
        for (int i = 0; i < info.result()->total_part_count(); ++i)
            if (const testing::TestPartResult &part = info.result()->GetTestPartResult(i); part.skipped())
                reason = part.message();
        for (char &c : reason)
            if (c == '\n')
                c = ' ';
        // One short append per line: processes running beside each other never split a line.
        const std::string line = std::string(info.test_suite_name()) + "." + info.name() + ": " + reason + "\n";
        if (FILE *file = std::fopen(path, "a")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }
};
}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    General::InstallShell(&Recorder());
    General::InitializeGlobals();
    testing::UnitTest::GetInstance()->listeners().Append(new ClearRecorder);
    testing::UnitTest::GetInstance()->listeners().Append(new SkipLog);
    return RUN_ALL_TESTS();
}
