/*
 * These tests cover how commands needing root are joined into one script for a single prompt, and
 * how that script's output becomes one message plus one failure slot per command. The two pure
 * steps, finding the programs in a line and reading the marker lines, are checked on literal text
 * first. The TaskTest cases then look at `runs` to see what was launched while `tools` supplies
 * the answer. AdminBatchRun swaps in a real shell, so markers, exit statuses and output travel the
 * whole way. An empty slot means the command succeeded; a filled one holds the reason it did not.
 */
#include "maintenance/task_behaviours.h"
#include "tests/maintenance/task_fixture.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;

// The missing-program test below expects this same splitting, so a separator overlooked here would
// leave a program unnamed there. Empty commands, as around the lone semicolons of the third row,
// yield nothing, and a tab ends a word just as a space does.
TEST(AdminBatch, TheProgramsOfACommandLineAreTheFirstWordOfEachSimpleCommand) {
    const struct {
        const char* line;
        // The expected words have their quotes removed: `"/opt/my tool/run" -x` gives `/opt/my
        // tool/run`, space included.
        QStringList programs;
    } cases[] = {
        {"/usr/sbin/purge", {"/usr/sbin/purge"}},
        {"/usr/bin/dscacheutil -flushcache; /bin/launchctl kill SIGHUP system/com.apple.mDNSResponder",
         {"/usr/bin/dscacheutil", "/bin/launchctl"}},
        {" ; /bin/true\t-x ;", {"/bin/true"}},
        // No program hides behind an operator.
        {"/bin/true && /opt/a || /opt/b | /opt/c & /opt/d\n/opt/e",
         {"/bin/true", "/opt/a", "/opt/b", "/opt/c", "/opt/d", "/opt/e"}},
        // Operators inside quotes or escaped are words, not separators.
        {"/bin/echo \"a;b\" 'c|d' e\\;f", {"/bin/echo"}},
        {"\"/opt/my tool/run\" -x; '/opt/other tool' y", {"/opt/my tool/run", "/opt/other tool"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OptimizeTasks::commandPrograms(QString::fromUtf8(c.line)), c.programs) << c.line;
}

// Traced through: the n0 line is plain text of command 0, `n1 0 2` closes that command with status
// 2, the repeated index 0 arrives while 1 is due and so is text of command 1, and `n1 1 0` closes
// it with status 0. Slot 1 therefore stays empty although its command printed something, and the
// last marker counts without a newline after it.
TEST(AdminBatch, OnlyMarkersOfThisRunInTheirOrderCount) {
    const QString output = QStringLiteral(
        "velmoret-batch-n0 0 0\n"  // another run's nonce: output of the first command
        "velmoret-batch-n1 0 2\n"
        "velmoret-batch-n1 0 0\n"  // a second marker for the first command is output of the next
        "velmoret-batch-n1 1 0");
    const AdminBatchResult result = OptimizeTasks::readAdminBatch(output, 1, 2, QStringLiteral("n1"));
    EXPECT_EQ(result.message, QStringLiteral("velmoret-batch-n0 0 0"));
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_EQ(result.failures[0], QStringLiteral("velmoret-batch-n0 0 0"));
    EXPECT_EQ(result.failures[1], std::nullopt);
}

// With no commands there is no prompt to show, and the result reads as success.
TEST_F(TaskTest, AnEmptyBatchRunsNothing) {
    EXPECT_EQ(Optimize::runAsAdmin({}), std::nullopt);
    EXPECT_TRUE(Optimize::runAdminBatch({}).failures.isEmpty());
    EXPECT_TRUE(runs.isEmpty());
}

// The check comes before the launch, so nobody is asked for a password for a batch that cannot
// work. The overall message names each missing program once, in the order first met: purge is
// lacking in two commands but listed a single time.
TEST_F(TaskTest, ABatchNeedingAMissingProgramIsNeverOfferedToThePrompt) {
    const AdminBatchResult result =
        Optimize::runAdminBatch({QStringLiteral("/bin/true"), QStringLiteral("/usr/sbin/purge"),
                                 QStringLiteral("/bin/true && /usr/sbin/diskutil x; /usr/sbin/purge")});
    EXPECT_EQ(result.message, QStringLiteral("/usr/sbin/purge: No such file or directory\n"
                                             "/usr/sbin/diskutil: No such file or directory"));
    // Each command names its own missing programs; one lacking none did not run either.
    ASSERT_EQ(result.failures.size(), 3);
    // `/bin/true` lacks nothing, so its slot takes the message of the whole batch; left empty it
    // would read as a success.
    EXPECT_EQ(result.failures[0], result.message);
    EXPECT_EQ(result.failures[1], QStringLiteral("/usr/sbin/purge: No such file or directory"));
    // Here the order is that of the command itself, diskutil before purge, not that of the overall
    // message.
    EXPECT_EQ(result.failures[2], QStringLiteral("/usr/sbin/diskutil: No such file or directory\n"
                                                 "/usr/sbin/purge: No such file or directory"));
    EXPECT_TRUE(runs.isEmpty());
}

// The prompt's launcher stood in for by the shell itself: the script runs as
// it would as root.
class AdminBatchRun : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        tools = [](const platform::ProcessRequest& request) {
            QProcess shell;
            shell.setProcessChannelMode(QProcess::MergedChannels);
            // The launcher named in `request.program` is dropped: argument 0 is the shell and the
            // rest, from `-c` on, goes to it. Merged channels keep error text in the same stream
            // as the markers, so it falls to the command that printed it.
            shell.start(request.arguments.value(0), request.arguments.mid(1));
            shell.waitForFinished(30000);
            return printed(shell.readAll(), shell.exitCode());
        };
    }
};

TEST_F(AdminBatchRun, AFailingFirstCommandFailsTheBatchAndTheOthersStillRun) {
    const QString witness = path(QStringLiteral("witness"));
    // In the second command the witness path becomes `$0` of the inner shell. The third ends with
    // status 0 but still counts as failed, because `/bin/false` before the semicolon failed; the
    // semicolon inside the quotes must come through as text.
    const AdminBatchResult result = Optimize::runAdminBatch({
        QStringLiteral("/bin/sh -c 'echo permissions refused; exit 3'"),
        QStringLiteral("/bin/sh -c 'echo ran > \"$0\"' ") + witness,
        QStringLiteral("/bin/false; /bin/echo \"flushed;\" && /bin/true"),
        QStringLiteral("/bin/true"),
    });
    EXPECT_EQ(result.message, QStringLiteral("permissions refused"));
    ASSERT_EQ(result.failures.size(), 4);
    EXPECT_EQ(result.failures[0], QStringLiteral("permissions refused"));
    EXPECT_EQ(result.failures[1], std::nullopt);
    EXPECT_EQ(result.failures[2], QStringLiteral("flushed;"));  // its first command failed, the rest ran
    EXPECT_EQ(result.failures[3], std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(witness));
    // Four commands, one launch: the user is asked once.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].program, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(runs[0].arguments.mid(0, 2), QStringList({QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    EXPECT_EQ(runs[0].timeout, 900.0);
}

TEST_F(AdminBatchRun, ABatchSucceedsOnlyWhenEveryCommandDid) {
    EXPECT_EQ(
        Optimize::runAdminBatch({QStringLiteral("/bin/true"), QStringLiteral("/bin/echo \"a;b\"; /bin/true")}).message,
        std::nullopt);
    // A command's output cannot pass itself off as a marker of this run.
    const AdminBatchResult forged = Optimize::runAdminBatch(
        {QStringLiteral("/bin/sh -c 'printf \"velmoret-batch-0 0 0\\nvelmoret-batch-1 1 0\\n\"; exit 4'"),
         QStringLiteral("/bin/true")});
    // The printed lines look like markers but lack this run's nonce, so they stay in the output of
    // command 0, which fails with 4. Had they been believed, that command would have passed as
    // successful.
    EXPECT_EQ(forged.message, QStringLiteral("velmoret-batch-0 0 0\nvelmoret-batch-1 1 0"));
    ASSERT_EQ(forged.failures.size(), 2);
    EXPECT_EQ(forged.failures[1], std::nullopt);
    // The last command failing with nothing printed.
    EXPECT_EQ(Optimize::runAsAdmin({QStringLiteral("/bin/true"), QStringLiteral("/bin/false")}),
              QStringLiteral("Administrator approval was not given."));
}

// None of these outputs holds a marker, as when the script never started. Text that was printed
// wins; the fixed sentence stands in for empty output, whether the status is 126 or 15.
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
