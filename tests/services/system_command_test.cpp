/*
 * Starts real child processes through SystemCommand::run and checks the status, text and timed-out
 * flag that come back. Most tests hand a script to shell, which wraps it for /bin/sh. Those about
 * time-outs also measure the call with platform::uptime, so a hang shows as a failed bound. The
 * Homebrew tests start no process: they place files below a temporary system root and ask which
 * one homebrew() picks.
 */
#include "services/system_command.h"

#include "platform/clock.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QTemporaryDir>

#include <signal.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The script travels as one argument after -c, so only sh interprets its quotes, variables and
// redirections.
SystemCommand::Output shell(const QString& script, std::optional<double> timeout = std::nullopt) {
    return SystemCommand::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeout);
}

TEST(SystemCommand, LaunchFailureIsStatusOneWithTheReason) {
    // Status 1 is also what a program exiting with 1 would give, so the text is what tells a
    // failed launch apart.
    const auto output = SystemCommand::run(QStringLiteral("/no/such/tool"), {});
    EXPECT_EQ(output.status, 1);
    EXPECT_TRUE(output.text.contains(QStringLiteral("No such file"))) << qPrintable(output.text);
}

TEST(SystemCommand, MacOnlyToolsAreNeverReplacedByNamesakes) {
    // GNUstep installs unrelated programs under these names; they must not run.
    for (const char* tool : {"/bin/launchctl", "/usr/bin/defaults", "/usr/bin/plutil", "/usr/bin/mdfind"}) {
        const auto output = SystemCommand::run(QString::fromLatin1(tool), {QStringLiteral("help")});
        EXPECT_EQ(output.status, 1) << tool;
        EXPECT_TRUE(output.text.contains(QStringLiteral("No such file"))) << tool << ": " << qPrintable(output.text);
    }
}

TEST(SystemCommand, CleansTheChildsOutput) {
    struct Case {
        const char* script;
        QString text;
    };
    // The scripts are raw strings: the backslashes reach the shell's printf, which turns \033 into
    // the escape byte. White space goes at both ends but stays inside, so "\n  one  two \n
    // three\n\n" becomes "one  two \n three". Byte \377 is not valid UTF-8 and becomes U+FFFD.
    const Case cases[] = {
        {R"(printf '\033[1;31mred\033[0m\n')", QStringLiteral("red")},
        // Only CSI sequences go; an OSC sequence and a lone escape stay.
        {R"(printf '\033]0;title\007x')", QStringLiteral("\x1b]0;title\x07x")},
        {R"(printf 'a\033b')", QStringLiteral("a\x1b" "b")},
        {R"(printf '\033[2Kcleared')", QStringLiteral("cleared")},
        {R"(printf '  \n \n')", QString()},
        {R"(printf '\n  one  two \n three\n\n')", QStringLiteral("one  two \n three")},
        {R"(printf 'only error' >&2)", QStringLiteral("only error")},
        {R"(printf 'out '; printf 'err' >&2)", QStringLiteral("out err")},
        {R"(printf 'f\377o')", QStringLiteral("f\uFFFDo")},
    };
    for (const Case& c : cases) {
        const auto output = shell(QString::fromLatin1(c.script));
        EXPECT_EQ(output.status, 0) << c.script;
        EXPECT_EQ(output.text, c.text) << c.script;
    }
}

TEST(SystemCommand, ReportsExitCodesAndSignalsAsTheyAre) {
    EXPECT_EQ(shell(QStringLiteral("exit 3")).status, 3);
    // $$ is the shell's own pid, so the direct child dies of the signal. The status is the bare
    // signal number, 15, not the 143 a shell would report.
    EXPECT_EQ(shell(QStringLiteral("kill -TERM $$")).status, 15);
    EXPECT_EQ(shell(QStringLiteral("kill -KILL $$")).status, 9);
}

TEST(SystemCommand, ChildGetsTheOverridesOverItsInheritedEnvironment) {
    testsupport::ScopedEnvironment environment{"NO_COLOR", "LC_ALL", "VELMORET_TEST_KEEP"};
    // Two inherited values clash with the overrides and must lose: NO_COLOR=0 arrives as 1 and
    // LC_ALL as C. The third has no override and must pass through.
    environment.set("NO_COLOR", "0");
    environment.set("LC_ALL", "fr_FR.UTF-8");
    environment.set("VELMORET_TEST_KEEP", "kept value");
    // The bars keep the seven values apart, so an unset variable shows as an empty field in its
    // own place.
    const auto output = shell(QStringLiteral(
        "printf '%s|%s|%s|%s|%s|%s|%s' \"$PATH\" \"$TERM\" \"$NO_COLOR\" \"$LC_ALL\" "
        "\"$HOMEBREW_NO_AUTO_UPDATE\" \"$HOMEBREW_NO_ANALYTICS\" \"$VELMORET_TEST_KEEP\""));
    EXPECT_EQ(output.text, QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin|dumb|1|C|1|1|"
                                          "kept value"));
}

TEST(SystemCommand, StandardInputIsTheNullDevice) {
    // cat reads until end of input. On an inherited terminal it would block, and the ten-second
    // limit would turn that into status 15.
    const auto output = shell(QStringLiteral("cat; echo done"), 10.0);
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.text, QStringLiteral("done"));
}

TEST(SystemCommand, TimeOutTerminatesTheChildAndKeepsItsOutput) {
    const double start = platform::uptime();
    // exec replaces sh with sleep, so the signal meets a single process and no grandchild.
    const auto output = shell(QStringLiteral("echo before; exec /bin/sleep 60"), 2.0);
    const double elapsed = platform::uptime() - start;
    EXPECT_EQ(output.status, 15);
    EXPECT_EQ(output.text, QStringLiteral("before"));
    EXPECT_LT(elapsed, 30.0);  // bounded by the time-out, not by the 60 s sleep
}

TEST(SystemCommand, TimeOutAlsoEndsAGrandchildThatHoldsThePipe) {
    // sh waits for sleep, which inherited the pipe: ending sh alone would
    // leave the read blocked until sleep ends.
    const double start = platform::uptime();
    // The trailing true keeps sh from replacing itself with sleep, which makes sleep a real
    // grandchild.
    const auto output = shell(QStringLiteral("/bin/sleep 60; true"), 1.0);
    EXPECT_EQ(output.status, 15);
    EXPECT_LT(platform::uptime() - start, 30.0);
}

TEST(SystemCommand, TimeOutCoversAChildThatClosedItsOutput) {
    const double start = platform::uptime();
    // Once the output is redirected nobody holds the pipe, so reading ends at once while the child
    // lives on. The wait for the child needs the limit as well.
    const auto output =
        shell(QStringLiteral("echo before; exec >/dev/null 2>&1; exec /bin/sleep 60"), 1.0);
    EXPECT_EQ(output.status, 15);
    EXPECT_EQ(output.text, QStringLiteral("before"));
    EXPECT_LT(platform::uptime() - start, 30.0);  // bounded by the time-out, not by the sleep
}

TEST(SystemCommand, TimeOutReturnsWithinASecondWhateverHoldsThePipe) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The escaped grandchild writes its pid here, since the test must end that process itself.
    const QString escapedPid = scratch.filePath(QStringLiteral("escaped.pid"));
    struct Case {
        const char* name;
        QString script;
        int status;
    };
    // Status 15 means the terminate request was enough, 9 that a kill had to follow. An ignored
    // signal stays ignored across fork and exec, so with the trap set sleep does not react to the
    // request either.
    const Case cases[] = {
        // A grandchild in a session of its own is out of the group's reach
        // and keeps the pipe open after its parents have ended.
        {"a grandchild that left the group",
         QStringLiteral("echo before; setsid sh -c 'echo $$ > \"%1\"; exec /bin/sleep 60' & /bin/sleep 60").arg(escapedPid),
         15},
        {"a child that ignores the terminate request", QStringLiteral("trap '' TERM; echo before; /bin/sleep 60"), 9},
        {"one that also closed its output",
         QStringLiteral("trap '' TERM; echo before; exec >/dev/null 2>&1; /bin/sleep 60"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = platform::uptime();
        const auto output = shell(c.script, 1.0);
        const double elapsed = platform::uptime() - start;
        EXPECT_EQ(output.status, c.status) << "the child was reaped as the signal ended it";
        EXPECT_EQ(output.text, QStringLiteral("before"));
        EXPECT_TRUE(output.timedOut);
        EXPECT_LT(elapsed, 10.0);  // bounded by the time-out, not by the 60 s sleeps
    }
    QFile pidFile(escapedPid);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const int escaped = pidFile.readAll().trimmed().toInt();
    // toInt gives 0 for unreadable text, and kill with pid 0 would hit the test's own process
    // group.
    ASSERT_GT(escaped, 0);
    ::kill(escaped, SIGKILL);
}

TEST(SystemCommand, ChildThatEndsInTimeIsNotSignalled) {
    const auto output = shell(QStringLiteral("echo quick"), 30.0);
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.text, QStringLiteral("quick"));
}

TEST(SystemCommand, ParallelRunsDoNotHoldEachOthersPipes) {
    // With inherited write ends, a quick run would wait for the slow ones.
    // The time-out turns a hang into status 15 instead of a stuck test.
    std::vector<SystemCommand::Output> outputs(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &outputs] {
            // Run 0 writes 1 MiB, more than a pipe usually holds, so it finishes only if its
            // output is drained while it runs. The others sleep 0.1 to 0.7 s and overlap.
            const QString script = i == 0 ? QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' a")
                                          : QStringLiteral("echo run%1; /bin/sleep 0.%1").arg(i);
            // Each thread writes only its own element and the vector is never resized, so no lock
            // is needed. The results are read after the joins.
            outputs[static_cast<std::size_t>(i)] = shell(script, 60.0);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(outputs[0].status, 0);
    EXPECT_EQ(outputs[0].text.size(), 1048576);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(outputs[static_cast<std::size_t>(i)].status, 0) << i;
        EXPECT_EQ(outputs[static_cast<std::size_t>(i)].text, QStringLiteral("run%1").arg(i));
    }
}

class HomebrewTest : public ::testing::Test {
protected:
    // The root is process-wide state. It must be set back after each test, or later tests would
    // look below a deleted folder.
    void SetUp() override { platform::testing::setSystemRoot(home.root() + QStringLiteral("/system")); }
    void TearDown() override { platform::testing::setSystemRoot(QString()); }

    // Creates a brew file below the root and returns its full path, root included, which is the
    // form homebrew() is expected to return. The permissions are set outright, so the execute bit
    // depends on the argument alone.
    QString brewAt(const QString& absolute, bool executable) {
        const QString path = home.root() + QStringLiteral("/system") + absolute;
        testsupport::writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
        return path;
    }

    testsupport::TempHome home;
};

TEST_F(HomebrewTest, TakesTheFirstExecutableBrew) {
    EXPECT_EQ(SystemCommand::homebrew(), std::nullopt);
    const QString local = brewAt(QStringLiteral("/usr/local/bin/brew"), true);
    EXPECT_EQ(SystemCommand::homebrew(), local);
    const QString arm = brewAt(QStringLiteral("/opt/homebrew/bin/brew"), false);
    EXPECT_EQ(SystemCommand::homebrew(), local) << "a brew without execute permission is passed over";
    // The file was there already and only gains the execute bit. It now wins over /usr/local, so
    // the place decides and not the order of creation.
    QFile::setPermissions(arm, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(SystemCommand::homebrew(), arm);
}

TEST_F(HomebrewTest, FindsLinuxbrewLast) {
    // Neither of the other two places has a file here, so the search has to get as far as this
    // one.
    const QString linuxbrew = brewAt(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"), true);
    EXPECT_EQ(SystemCommand::homebrew(), linuxbrew);
}

}  // namespace
