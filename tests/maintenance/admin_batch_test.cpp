#include "maintenance/task_behaviours.h"
#include "tests/maintenance/task_fixture.h"

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;

TEST(AdminBatch, TheProgramsOfACommandLineAreTheFirstWordOfEachCommand) {
    EXPECT_EQ(OptimizeTasks::commandPrograms(QStringLiteral("/usr/sbin/purge")),
              QStringList{QStringLiteral("/usr/sbin/purge")});
    EXPECT_EQ(OptimizeTasks::commandPrograms(QStringLiteral(
                  "/usr/bin/dscacheutil -flushcache; /bin/launchctl kill SIGHUP system/com.apple.mDNSResponder")),
              QStringList({QStringLiteral("/usr/bin/dscacheutil"), QStringLiteral("/bin/launchctl")}));
    EXPECT_EQ(OptimizeTasks::commandPrograms(QStringLiteral(" ; /bin/true\t-x ;")),
              QStringList{QStringLiteral("/bin/true")});
}

TEST_F(TaskTest, AnEmptyBatchRunsNothing) {
    EXPECT_EQ(Optimize::runAsAdmin({}), std::nullopt);
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(TaskTest, ABatchNeedingAMissingProgramIsNeverOfferedToThePrompt) {
    EXPECT_EQ(Optimize::runAsAdmin({QStringLiteral("/bin/true"), QStringLiteral("/usr/sbin/purge")}),
              QStringLiteral("/usr/sbin/purge: No such file or directory"));
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(TaskTest, TheJoinedLineReachesTheShellUnalteredBehindOnePrompt) {
    const QStringList commands{QStringLiteral("/bin/true"), QStringLiteral("/bin/echo \"a\\\"b\" \\ c")};
    tools = [](const platform::ProcessRequest&) { return printed(""); };
    EXPECT_EQ(Optimize::runAsAdmin(commands), std::nullopt);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].program, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(runs[0].arguments,
              QStringList({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                           QStringLiteral("/bin/true; /bin/echo \"a\\\"b\" \\ c"), QStringLiteral("velmoret")}));
    EXPECT_EQ(runs[0].timeout, 900.0);
}

TEST_F(TaskTest, AFailedBatchReportsItsOutputOrThatApprovalWasNotGiven) {
    const struct {
        const char* output;
        int status;
        const char* message;
    } cases[] = {
        {"", 126, "Administrator approval was not given."},
        {"Error executing command as another user: Not authorized", 127,
         "Error executing command as another user: Not authorized"},
        {"", 15, "Administrator approval was not given."},
    };
    for (const auto& c : cases) {
        tools = [&c](const platform::ProcessRequest&) { return printed(c.output, c.status); };
        EXPECT_EQ(Optimize::runAsAdmin({QStringLiteral("/bin/true")}), QString::fromUtf8(c.message));
    }
}

}  // namespace
