/*
 * The tasks under test remove launch agents whose program is gone, correct `defaults` settings and
 * point out stale lines in shell start-up files. Each is judged by the outcome it returns and by
 * its traces: the commands in `runs` and the files moved or left alone. LoginItemsTest writes
 * agent plists into a fixture home, while DefaultsTest answers `defaults` from a store in memory,
 * so what one call writes the next call reads. Several tests run a task a second time to see that
 * it then finds nothing to do.
 */
#include "maintenance/task_behaviours.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <QFileInfo>
#include <QSet>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;
using platform::PlistValue;

// Builds launch agents as property lists named after their label, which is how the tests find them
// again in the Trash.
class LoginItemsTest : public TaskTest {
protected:
    QString agent(const QString& folder, const QString& label, std::optional<PlistValue> program) {
        auto job = testsupport::plistDict({{QStringLiteral("Label"), PlistValue{label}}});
        // Without a program the ProgramArguments key is left out altogether, rather than written
        // with an empty value.
        if (program)
            std::get<platform::PlistDictionary>(job.data).push_back({QStringLiteral("ProgramArguments"), *program});
        const QString file = folder + u'/' + label + QStringLiteral(".plist");
        testsupport::writeFile(file, testsupport::encodeXmlPlist(job));
        return file;
    }
    // The program is the first of two arguments, so a check that looked at `--run` instead would
    // judge the healthy agent wrongly.
    QString userAgent(const QString& label, std::optional<QString> program) {
        std::optional<PlistValue> arguments;
        if (program)
            arguments = PlistValue{platform::PlistArray{PlistValue{*program}, PlistValue{QStringLiteral("--run")}}};
        return agent(path(QStringLiteral("Library/LaunchAgents")), label, arguments);
    }
    // An absolute path below the fixture's root that none of the login item tests creates.
    QString gone() const { return home.root() + QStringLiteral("/Applications/Gone.app/Contents/MacOS/gone"); }
};

// Five agents, of which one may go. The healthy one's program exists, the placeholder names no
// program, the bare one names `gone` without a folder and so gives no path to look up, and the
// shared one points to a missing program but lies in the system-wide folder, outside what this
// task may touch.
TEST_F(LoginItemsTest, UserAgentsWhoseProgramIsGoneAreUnloadedAndTrashed) {
    const QString kept = home.root() + QStringLiteral("/bin/kept");
    testsupport::writeFile(kept, "#!/bin/sh\n");
    const QString broken = userAgent(QStringLiteral("com.gone.agent"), gone());
    const QString healthy = userAgent(QStringLiteral("com.kept.agent"), kept);
    const QString placeholder = userAgent(QStringLiteral("com.placeholder.agent"), std::nullopt);
    const QString bare = userAgent(QStringLiteral("com.bare.agent"), QStringLiteral("gone"));
    const QString shared = agent(system(QStringLiteral("/Library/LaunchAgents")), QStringLiteral("org.shared.agent"),
                                 PlistValue{platform::PlistArray{PlistValue{gone()}}});

    EXPECT_EQ(OptimizeTasks::removeBrokenAgents(),
              OptimizeOutcome::applied(QStringLiteral("Moved 1 broken launch agents to Trash: com.gone.agent")));
    // The single command shows that the four agents left alone were not unloaded either. The job
    // is addressed in the login session of the current user, hence the user id in `gui/%1`.
    EXPECT_EQ(commandLines(),
              QStringList{QStringLiteral("/bin/launchctl bootout gui/%1 %2").arg(::getuid()).arg(broken)});
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("com.gone.agent.plist"))));
    for (const QString& file : {healthy, placeholder, bare, shared})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The broken agent is gone from the folder now, so a second pass finds nothing, even though
    // the shared one still points to a missing program.
    EXPECT_EQ(OptimizeTasks::removeBrokenAgents(), OptimizeOutcome::unchanged(QStringLiteral("No broken login items")));
}

// Unloading does not depend on the move: launchctl runs once although the file stays where it was.
// The outcome is a failure all the same, since the agent file is still there.
TEST_F(LoginItemsTest, AgentsThatCannotBeTrashedAreStillUnloaded) {
    const QString broken = userAgent(QStringLiteral("com.gone.agent"), gone());
    blockTrash();
    EXPECT_EQ(OptimizeTasks::removeBrokenAgents(),
              OptimizeOutcome::failed(QStringLiteral("Could not move broken launch agents")));
    EXPECT_EQ(runsOf(QStringLiteral("/bin/launchctl")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(broken));
}

// `defaults` keeping its settings in `store` ("domain key" -> value);
// deleting the keys in `stuck` fails.
class DefaultsTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        tools = [this](const platform::ProcessRequest& request) {
            const QStringList& a = request.arguments;
            // Arguments are the action, the domain, the key, a type flag and the value. For the
            // global domain the flag `-g` takes the domain's place, giving keys such as `-g
            // NSAppSleepDisabled`.
            const QString key = a.value(1) + u' ' + a.value(2);
            if (a.value(0) == QStringLiteral("read"))
                return store.contains(key) ? printed(store.value(key).toUtf8())
                                           : printed("The domain/default pair does not exist", 1);
            if (a.value(0) == QStringLiteral("delete")) {
                if (stuck.contains(key)) return printed("Could not write domain", 1);
                // Removing a key that is not in the store fails, so a task that deletes without
                // reading first would notice.
                return printed("", store.remove(key) ? 0 : 1);
            }
            if (a.value(0) == QStringLiteral("write") && !stuck.contains(key)) {
                // `defaults` prints a boolean true as 1, so the store keeps it in that form; a
                // later read would otherwise not match the 1 the task looks for.
                store.insert(key, a.value(4) == QStringLiteral("true") ? QStringLiteral("1") : a.value(4));
                return printed("");
            }
            return printed("Could not write domain", 1);
        };
    }
    QHash<QString, QString> store;
    QSet<QString> stuck;
};

// With an empty store the task stops at four reads and deletes nothing.
TEST_F(DefaultsTest, LegacyOverridesAreDeletedWhereverTheyExist) {
    EXPECT_EQ(OptimizeTasks::restoreLegacyOverrides(),
              OptimizeOutcome::unchanged(QStringLiteral("App sleep and disk image checks are on")));
    EXPECT_EQ(commandLines(),
              QStringList({
                  QStringLiteral("/usr/bin/defaults read -g NSAppSleepDisabled"),
                  QStringLiteral("/usr/bin/defaults read com.apple.frameworks.diskimages skip-verify"),
                  QStringLiteral("/usr/bin/defaults read com.apple.frameworks.diskimages skip-verify-locked"),
                  QStringLiteral("/usr/bin/defaults read com.apple.frameworks.diskimages skip-verify-remote"),
              }));

    // The App Nap key holds 0 and is still deleted: that it exists is what counts, not its value.
    // The key that cannot be deleted does not turn the outcome into a failure; the message names
    // just the two that were restored.
    store = {{QStringLiteral("-g NSAppSleepDisabled"), QStringLiteral("0")},
             {QStringLiteral("com.apple.frameworks.diskimages skip-verify"), QStringLiteral("1")},
             {QStringLiteral("com.apple.frameworks.diskimages skip-verify-remote"), QStringLiteral("1")}};
    stuck = {QStringLiteral("com.apple.frameworks.diskimages skip-verify-remote")};
    EXPECT_EQ(OptimizeTasks::restoreLegacyOverrides(),
              OptimizeOutcome::applied(QStringLiteral("Restored App Nap, skip-verify")));
    EXPECT_EQ(store.keys(), QStringList{QStringLiteral("com.apple.frameworks.diskimages skip-verify-remote")});
    EXPECT_EQ(runs.last().timeout, 3.0);
}

TEST_F(DefaultsTest, DesktopServicesKeysAreWrittenUnlessBothAlreadyRead1) {
    const QString network = QStringLiteral("com.apple.desktopservices DSDontWriteNetworkStores");
    const QString usb = QStringLiteral("com.apple.desktopservices DSDontWriteUSBStores");
    const OptimizeOutcome done =
        OptimizeOutcome::applied(QStringLiteral("Finder no longer writes .DS_Store on network and USB drives"));

    // One key already reads 1, but that is not enough: both are written again. The first two
    // commands are the reads, which `mid(2)` skips.
    store = {{network, QStringLiteral("1")}};
    EXPECT_EQ(OptimizeTasks::stopDsStore(), done);
    EXPECT_EQ(commandLines().mid(2), QStringList({
                                         QStringLiteral("/usr/bin/defaults write %1 -bool true").arg(network),
                                         QStringLiteral("/usr/bin/defaults write %1 -bool true").arg(usb),
                                     }));
    // Clearing `runs` makes the count below that of the second call alone, two reads and no write.
    runs.clear();
    EXPECT_EQ(OptimizeTasks::stopDsStore(), OptimizeOutcome::unchanged(QStringLiteral("Already disabled")));
    EXPECT_EQ(runs.size(), 2);

    store.clear();
    runs.clear();
    // With the store empty, the first read already shows that a write is needed, so the second key
    // is not read. The first write then fails and the USB key is not tried.
    stuck = {network};
    EXPECT_EQ(OptimizeTasks::stopDsStore(), OptimizeOutcome::failed(QStringLiteral("Could not change the setting")));
    EXPECT_EQ(runs.size(), 2);  // one read, the write that failed
}

// Quotes and backslashes are resolved before the path is returned, and the first application on a
// line wins. A line counts as a comment when `#` is its first character after blanks; a `#` later
// in the line does not hide what follows it.
TEST(ShellLines, TheApplicationALineCallsUnlessItIsAComment) {
    const struct {
        const char* line;
        const char* application;  // null: none
    } cases[] = {
        {"alias x=/Applications/Gone.app/Contents/MacOS/gone", "/Applications/Gone.app"},
        {"open /Applications/My\\ Tool.app", "/Applications/My Tool.app"},
        {"open '/Applications/A.app' /Applications/B.app", "/Applications/A.app"},
        {"export PATH=/Applications/Tool.app/bin:$PATH", "/Applications/Tool.app"},
        {"/Applications/Utilities/Terminal.app", "/Applications/Utilities/Terminal.app"},
        {"$HOME/Applications/Own.app", "/Applications/Own.app"},
        {"echo hi # /Applications/Gone.app", "/Applications/Gone.app"},
        {" \t# /Applications/Gone.app", nullptr},
        {"x=\"/Applications/\".app", nullptr},
        {"open /Applications/Gone.application", "/Applications/Gone.app"},
        {"no application here", nullptr},
    };
    for (const auto& c : cases) {
        const auto application = OptimizeTasks::applicationPathInLine(QString::fromUtf8(c.line));
        if (c.application)
            EXPECT_EQ(application, QString::fromUtf8(c.application)) << c.line;
        else
            EXPECT_EQ(application, std::nullopt) << c.line;
    }
}

TEST_F(TaskTest, ShellLinesCallingRemovedApplicationsArePointedOutNotEdited) {
    QByteArray zshrc;
    for (int line = 1; line <= 11; ++line) zshrc += line == 4 ? "  # open /Applications/Old.app\n" : "\n";
    zshrc +=
        "alias x=/Applications/Gone.app/Contents/MacOS/gone\nalias t=/Applications/My\\ Tool.app/Contents/MacOS/t\n";
    testsupport::writeFile(path(QStringLiteral(".zshrc")), zshrc);
    testsupport::makeFolder(system(QStringLiteral("/Applications/My Tool.app")));
    testsupport::writeFile(path(QStringLiteral(".profile")), "umask 022\r\nopen -a /Applications/Gone.app\r\n");
    // The leading bytes are not valid UTF-8, and the file is absent from the expected list
    // although its line names a removed application.
    testsupport::writeFile(path(QStringLiteral(".bashrc")), "\xff\xfe open /Applications/Gone.app\n");
    testsupport::writeFile(path(QStringLiteral(".config/fish/config.fish")),
                           "set -x EDITOR '/Applications/Missing Editor.app/Contents/MacOS/ed'\n");

    // The outcome is `skipped`, as the task changes nothing and leaves the lines to the user. Line
    // numbers start at 1 and hold for CRLF files too, as in `.profile:2`.
    EXPECT_EQ(OptimizeTasks::removedAppCommands(),
              OptimizeOutcome::skipped(
                  QStringLiteral("Review these lines: ~/.zshrc:12, ~/.profile:2, ~/.config/fish/config.fish:1")));
    QFile file(path(QStringLiteral(".zshrc")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a rewrite that only changed line ends would show.
    EXPECT_EQ(file.readAll(), zshrc);
}

}  // namespace
