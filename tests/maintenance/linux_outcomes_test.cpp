/*
 * Runs the whole list of optimize tasks against a fixture home and checks each outcome together
 * with the admin command that may come with it. The first test lets the tasks start real programs,
 * gathers the commands they return and hands them to Optimize::runAsAdmin under a recording
 * runner, so it has to perform, collect and only then swap the runner. The second fakes the tools
 * and goes through the tasks once under low and once under high memory pressure.
 */
#include "maintenance/optimize_task.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using maintenancetest::TaskTest;

// What a run of all 19 tasks reports on a Linux home, where the system's
// macOS tools are missing: nothing is faked, no task claims work it could
// not do, and the root batch is refused before any prompt.
TEST_F(TaskTest, OnLinuxEveryTaskReportsWhatItsMissingToolsAllow) {
    // Must come before the first task: SetUp installed a recording fake, and only with that
    // removed do the launch errors below come from real attempts to start a program.
    useRealTools();
    testsupport::writeFile(path(QStringLiteral(".bashrc")), "export PATH=$HOME/bin:$PATH\nalias ll='ls -l'\n");
    using O = OptimizeOutcome;
    const QString missing = QStringLiteral(": No such file or directory");
    // The command carries the uid of whoever runs the test, so it is built at run time; for uid
    // 1000 it ends in "/ 1000".
    const QString permissionsCommand = QStringLiteral("/usr/sbin/diskutil resetUserPermissions / %1").arg(::getuid());
    const QString dnsCommand =
        QStringLiteral("/usr/bin/dscacheutil -flushcache; /bin/launchctl kill SIGHUP system/com.apple.mDNSResponder");
    // Rows pair with allOptimizeTasks by index, and the loop below takes its bound from that list,
    // so a task added or moved there needs its row added or moved here.
    const struct {
        OptimizeOutcome outcome;
        std::optional<QString> command;
    } expected[] = {
        {O::failed(QStringLiteral("/usr/bin/qlmanage") + missing), std::nullopt},
        {O::unchanged(QStringLiteral("No thumbnail cache to rebuild")), std::nullopt},
        {O::skipped(QStringLiteral("Memory is not under pressure")), std::nullopt},
        {O::failed(QStringLiteral("Could not list disk images")), std::nullopt},
        {O::unchanged(QStringLiteral("Databases are already compact")), std::nullopt},
        {O::unchanged(QStringLiteral("No quarantine history")), std::nullopt},
        {O::unchanged(QStringLiteral("No window states older than 30 days")), std::nullopt},
        {O::unchanged(QStringLiteral("No notification database")), std::nullopt},
        {O::unchanged(QStringLiteral("Spotlight search rules already clean")), std::nullopt},
        {O::skipped(QStringLiteral("LaunchServices tool unavailable")), std::nullopt},
        {O::unchanged(QStringLiteral("No preference files found")), std::nullopt},
        // A Linux home has no Library folder to be in order.
        {O::applied(QStringLiteral("User permissions reset")), permissionsCommand},
        {O::unchanged(QStringLiteral("No lists found")), std::nullopt},
        {O::skipped(QStringLiteral("periodic is not available on this macOS")), std::nullopt},
        {O::unchanged(QStringLiteral("No broken login items")), std::nullopt},
        {O::unchanged(QStringLiteral("App sleep and disk image checks are on")), std::nullopt},
        {O::unchanged(QStringLiteral("No commands point to removed apps")), std::nullopt},
        {O::applied(QStringLiteral("DNS cache refreshed")), dnsCommand},
        {O::failed(QStringLiteral("Could not change the setting")), std::nullopt},
    };
    QStringList commands;
    for (std::size_t i = 0; i < allOptimizeTasks.size(); ++i) {
        const OptimizeResult result = Optimize::perform(allOptimizeTasks[i]);
        EXPECT_EQ(result.outcome, expected[i].outcome) << rawValue(allOptimizeTasks[i]).toStdString();
        EXPECT_EQ(result.adminCommand, expected[i].command) << rawValue(allOptimizeTasks[i]).toStdString();
        if (result.adminCommand) commands.append(*result.adminCommand);
    }

    // Nothing was recorded while the real tools were in use, so an entry in runs after this point
    // can only come from runAsAdmin.
    platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
        runs.append(request);
        return maintenancetest::launchFailure(request.program);
    });
    // Two commands give three lines, because the DNS command joins two programs with a semicolon
    // and each missing program is reported by itself, in command order.
    EXPECT_EQ(Optimize::runAsAdmin(commands), QStringList({QStringLiteral("/usr/sbin/diskutil") + missing,
                                                           QStringLiteral("/usr/bin/dscacheutil") + missing,
                                                           QStringLiteral("/bin/launchctl") + missing})
                                                  .join(u'\n'));
    EXPECT_TRUE(runs.isEmpty()) << commandLines().join(u'\n').toStdString();
}

// Whatever a task finds, only a root task hands back a command, and it does
// so exactly with an applied outcome.
TEST_F(TaskTest, OnlyAnAppliedRootTaskHandsBackACommand) {
    tools = [](const platform::ProcessRequest&) { return maintenancetest::printed("1", 0); };
    testsupport::makeFolder(system(QStringLiteral("/proc/pressure")));
    // An avg10 of 0.00 leaves memory alone and 30.00 calls for a purge, so the memory task is seen
    // both without and with a command.
    for (const char* pressure :
         {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", "some avg10=30.00 avg60=0.00 avg300=0.00 total=0\n"}) {
        testsupport::writeFile(system(QStringLiteral("/proc/pressure/memory")), pressure);
        for (const OptimizeTask task : allOptimizeTasks) {
            const OptimizeResult result = Optimize::perform(task);
            const bool applied = result.outcome.kind == OptimizeOutcome::Kind::applied;
            // Comparing both sides for equality also catches a root task applied without a command
            // and an ordinary task that returns one.
            EXPECT_EQ(result.adminCommand.has_value(), needsAdmin(task) && applied) << rawValue(task).toStdString();
        }
    }
}

}  // namespace
