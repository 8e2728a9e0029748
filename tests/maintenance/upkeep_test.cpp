/*
 * Runs maintenance tasks against a temporary home folder and compares the outcome they return with
 * what is left on disk. A test writes files, decides which system tools count as present, calls
 * the task and then looks at the folder and the Trash. Requests to start a process are answered by
 * the function held in `tools` and can be read back from `runs`, so a test can tell which files a
 * checker was shown, or that no process was started. Tool presence and `tools` have to be set
 * before the task is called, since the task asks for them while it runs.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;

// The presence answer and the search through the recorded runs both use this constant. If the two
// differed, checked() would come back empty although files had been examined.
const QString kPlutil = QStringLiteral("/usr/bin/plutil");

// plutil present, rejecting every file whose content says it is damaged.
class PlistRepairTest : public TaskTest {
protected:
    // The base set-up runs first, so the presence answer and the tool function set here are laid
    // over whatever it prepares.
    void SetUp() override {
        TaskTest::SetUp();
        OptimizeTasks::testing::setToolPresence([](const QString& tool) { return tool == kPlutil; });
        tools = [](const platform::ProcessRequest& request) {
            // The file follows the two options of the command, so it is argument 2. With a shorter
            // list value(2) gives an empty name, which cannot be opened and therefore counts as
            // damaged.
            QFile file(request.arguments.value(2));
            // The content must be exactly "damaged"; "slow" or "<plist/>" passes. A file that does
            // not open is rejected before anything is read from it.
            const bool damaged = !file.open(QIODevice::ReadOnly) || file.readAll() == "damaged";
            return printed(damaged ? "file.plist: Unexpected character" : "", damaged ? 1 : 0);
        };
    }
    QString preference(const QString& name) const { return path(QStringLiteral("Library/Preferences/") + name); }
    QString list(const QString& relative) const {
        return path(QStringLiteral("Library/Application Support/com.apple.sharedfilelist/") + relative);
    }
    // Gives the examined files in the order they were run. Tests sort the result before comparing,
    // so they do not depend on the order in which a folder is listed.
    QStringList checked() const {
        QStringList files;
        for (const auto& run : runsOf(kPlutil)) files.append(run.arguments.value(2));
        return files;
    }
};

// Of the eight entries only org.one, org.two and org.fine may reach the checker. The system's own
// names, the dotted name, the .txt file, the file in a subfolder and the link all lead to damaged
// content, so examining one of them would change both the count of 2 and the list of examined
// files.
TEST_F(PlistRepairTest, DamagedPreferenceFilesOfOtherMakersGoToTheTrash) {
    testsupport::writeFile(preference(QStringLiteral("org.one.plist")), "damaged");
    testsupport::writeFile(preference(QStringLiteral("org.two.plist")), "damaged");
    testsupport::writeFile(preference(QStringLiteral("org.fine.plist")), "<plist/>");
    testsupport::writeFile(preference(QStringLiteral("com.apple.finder.plist")), "damaged");
    testsupport::writeFile(preference(QStringLiteral(".GlobalPreferences.plist")), "damaged");
    testsupport::writeFile(preference(QStringLiteral("org.notes.txt")), "damaged");
    testsupport::writeFile(preference(QStringLiteral("ByHost/org.deep.plist")), "damaged");
    testsupport::makeSymlink(preference(QStringLiteral("org.one.plist")), preference(QStringLiteral("x.plist")));

    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::applied(QStringLiteral("Moved 2 damaged preference files to Trash")));
    QStringList examined = checked();
    examined.sort();
    EXPECT_EQ(examined,
              QStringList({preference(QStringLiteral("org.fine.plist")), preference(QStringLiteral("org.one.plist")),
                           preference(QStringLiteral("org.two.plist"))}));
    // Pins the form of the command: two options and then the file, which is what the tool function
    // in SetUp relies on when it reads argument 2.
    EXPECT_EQ(runs[0].arguments.mid(0, 2), QStringList({QStringLiteral("-lint"), QStringLiteral("-s")}));
    EXPECT_EQ(runs[0].timeout, 3.0);
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("org.one.plist"))));
    EXPECT_TRUE(QFileInfo::exists(preference(QStringLiteral("com.apple.finder.plist"))));
    // The damaged system files are still in the folder, yet the second call reports that all are
    // valid: the message speaks for the examined files, of which just org.fine is left.
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::unchanged(QStringLiteral("All preference files are valid")));
}

TEST_F(PlistRepairTest, DamagedFilesTheTrashRefusesFailTheTask) {
    testsupport::writeFile(preference(QStringLiteral("org.one.plist")), "damaged");
    // With the Trash blocked the task has to report failure and leave the file where it was;
    // deleting it outright would be caught by the last check.
    blockTrash();
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::failed(QStringLiteral("Could not move damaged preference files")));
    EXPECT_TRUE(QFileInfo::exists(preference(QStringLiteral("org.one.plist"))));
}

TEST_F(PlistRepairTest, SharedListsAreExaminedThreeLevelsDeep) {
    // Has to come before the folder is made: an absent folder and an empty one give two different
    // messages.
    EXPECT_EQ(OptimizeTasks::repairSharedLists(), OptimizeOutcome::unchanged(QStringLiteral("No lists found")));
    testsupport::makeFolder(list(QString()));
    EXPECT_EQ(OptimizeTasks::repairSharedLists(), OptimizeOutcome::unchanged(QStringLiteral("All lists are valid")));

    // Depth counts the file itself: a/b/Favorites.sfl3 is on level three and is examined, while
    // a/b/c/Deep.sfl3 is on level four and is not.
    testsupport::writeFile(list(QStringLiteral("a/b/Favorites.sfl3")), "damaged");
    testsupport::writeFile(list(QStringLiteral("a/b/c/Deep.sfl3")), "damaged");
    testsupport::writeFile(list(QStringLiteral("Recent.sfl2")), "<plist/>");
    testsupport::writeFile(list(QStringLiteral("Volumes.sfl4")), "<plist/>");
    // This file, the one with capitals in its suffix and the recent documents list are all damaged
    // but must be passed over. If one of them were examined, the count below would be more than 1.
    testsupport::writeFile(list(QStringLiteral("Old.sfl")), "damaged");
    testsupport::writeFile(list(QStringLiteral("Upper.SFL3")), "damaged");
    testsupport::writeFile(list(QStringLiteral("com.apple.LSSharedFileList.ApplicationRecentDocuments.sfl3")),
                           "damaged");
    EXPECT_EQ(OptimizeTasks::repairSharedLists(),
              OptimizeOutcome::applied(QStringLiteral("Moved 1 damaged lists to Trash")));
    QStringList examined = checked();
    // The sort compares character codes, so the capitals of Recent and Volumes come before the
    // small a of a/b.
    examined.sort();
    EXPECT_EQ(examined, QStringList({list(QStringLiteral("Recent.sfl2")), list(QStringLiteral("Volumes.sfl4")),
                                     list(QStringLiteral("a/b/Favorites.sfl3"))}));
    EXPECT_TRUE(QFileInfo::exists(list(QStringLiteral("a/b/c/Deep.sfl3"))));
}

TEST_F(PlistRepairTest, ACheckerThatCouldNotRunJudgesNothing) {
    testsupport::writeFile(preference(QStringLiteral("org.slow.plist")), "slow");
    testsupport::writeFile(preference(QStringLiteral("org.gone.plist")), "gone");
    // Replaces the function from SetUp with two ways of giving no verdict: org.slow ends with a
    // time-out and status 15, org.gone with a failure to launch. Status 15 is not zero, so a task
    // that looked at the status alone would take org.slow for damaged.
    tools = [](const platform::ProcessRequest& request) {
        const bool slow = request.arguments.value(2).endsWith(QStringLiteral("slow.plist"));
        platform::ProcessResult result = slow ? printed("", 15) : maintenancetest::launchFailure(request.program);
        result.timedOut = slow;
        return result;
    };
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::unchanged(QStringLiteral("All preference files are valid")));
    EXPECT_TRUE(QFileInfo::exists(preference(QStringLiteral("org.slow.plist"))));
    EXPECT_TRUE(QFileInfo::exists(preference(QStringLiteral("org.gone.plist"))));
}

// Uses the plain fixture, which is not told that plutil is present, so the files are judged inside
// the process. The empty `runs` at the end confirms that no tool was started.
TEST_F(TaskTest, WithoutASystemCheckerOurReaderJudgesAndOnlyMalformedFilesAreDamaged) {
    const QString folder = path(QStringLiteral("Library/Preferences/"));
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::unchanged(QStringLiteral("No preference files found")));
    testsupport::writeFile(folder + QStringLiteral("org.xml.plist"),
                           "<?xml version=\"1.0\"?><plist><dict><key>a</key><true/></dict></plist>");
    testsupport::writeFile(folder + QStringLiteral("org.text.plist"), "{ a = b; }");
    // An editor's mark and line break before the declaration, padding after
    // the list: the system reads it, so it is no damage.
    testsupport::writeFile(folder + QStringLiteral("org.padded.plist"),
                           "\xEF\xBB\xBF\r\n<?xml version=\"1.0\"?><plist><true/></plist>\n" + QByteArray(32, '\0'));
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::unchanged(QStringLiteral("All preference files are valid")));

    // Two kinds of damage: a key without a value, and XML that breaks off inside a key. These two
    // make up the count of 2 expected below.
    testsupport::writeFile(folder + QStringLiteral("org.broken.plist"), "{ a = ; }");
    testsupport::writeFile(folder + QStringLiteral("org.cut.plist"), "<?xml version=\"1.0\"?><plist><dict><key>a");
    // Past the reader's limits: too big, too deep. Unjudged, so kept.
    testsupport::writeSparseFile(folder + QStringLiteral("org.big.plist"), 17 * 1024 * 1024);
    // The 80 arrays are closed properly, so the text is well formed and its depth alone keeps it
    // from being judged.
    testsupport::writeFile(folder + QStringLiteral("org.deep.plist"), QByteArray("<plist>") +
                                                                          QByteArray("<array>").repeated(80) +
                                                                          QByteArray("</array>").repeated(80) +
                                                                          QByteArray("</plist>"));
    EXPECT_EQ(OptimizeTasks::repairPreferences(),
              OptimizeOutcome::applied(QStringLiteral("Moved 2 damaged preference files to Trash")));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("org.broken.plist"))));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("org.cut.plist"))));
    for (const char* kept : {"org.xml.plist", "org.text.plist", "org.padded.plist", "org.big.plist", "org.deep.plist"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(kept))) << kept;
    EXPECT_TRUE(runs.isEmpty());
}

// The task does not run the reset itself: it returns the command for an administrator, or none
// when nothing is wrong. That is why the command is compared separately and `runs` stays empty.
TEST_F(TaskTest, PermissionsAreResetWhenAPlaceIsMissingOrNotTheUsers) {
    testsupport::makeFolder(path(QStringLiteral("Library/Preferences")));
    EXPECT_EQ(OptimizeTasks::resetPermissions().outcome,
              OptimizeOutcome::unchanged(QStringLiteral("Home folder permissions are correct")));
    EXPECT_EQ(OptimizeTasks::resetPermissions().adminCommand, std::nullopt);

    // The number of the current user ends the command; for user 501 it reads "/usr/sbin/diskutil
    // resetUserPermissions / 501".
    const OptimizeResult reset{OptimizeOutcome::applied(QStringLiteral("User permissions reset")),
                               QStringLiteral("/usr/sbin/diskutil resetUserPermissions / %1").arg(::getuid())};
    // Giving a folder to another owner takes root's rights, so other users go straight on to the
    // case of the absent folder.
    if (::getuid() == 0) {
        const QByteArray library = QFile::encodeName(path(QStringLiteral("Library")));
        ASSERT_EQ(::chown(library.constData(), 65534, 65534), 0);
        const OptimizeResult result = OptimizeTasks::resetPermissions();
        // These are EXPECT checks so that a mismatch does not leave the test before the folder is
        // given back to root below.
        EXPECT_EQ(result.outcome, reset.outcome);
        EXPECT_EQ(result.adminCommand, reset.adminCommand);
        ASSERT_EQ(::chown(library.constData(), 0, 0), 0);
    }
    // The owner is right again at this point, so the absent Preferences folder is the one reason
    // left for a reset.
    QDir(path(QStringLiteral("Library/Preferences"))).removeRecursively();
    const OptimizeResult result = OptimizeTasks::resetPermissions();
    EXPECT_EQ(result.outcome, reset.outcome);
    EXPECT_EQ(result.adminCommand, reset.adminCommand);
    EXPECT_TRUE(runs.isEmpty());
}

// The age comes from the modification time of daily.out. Six days is recent and eight days is due,
// each a full day from the limit, so the time the test itself takes cannot tip the result. An
// absent report is due as well.
TEST_F(TaskTest, PeriodicScriptsAreDueAfterSevenDays) {
    const QString report = system(QStringLiteral("/var/log/daily.out"));
    const OptimizeResult due{OptimizeOutcome::applied(QStringLiteral("Daily, weekly and monthly scripts ran")),
                             QStringLiteral("/usr/sbin/periodic daily weekly monthly")};
    const OptimizeOutcome recent =
        OptimizeOutcome::unchanged(QStringLiteral("Periodic maintenance ran in the last 7 days"));
    testsupport::writeFile(report, "daily run output");
    // Set after writing, because writing the file gives it the present time.
    testsupport::setTimes(report, QDateTime::currentSecsSinceEpoch() - 6 * 86400);
    // Without the tool (as on this system) nothing else is looked at.
    EXPECT_EQ(OptimizeTasks::runPeriodic().outcome,
              OptimizeOutcome::skipped(QStringLiteral("periodic is not available on this macOS")));

    OptimizeTasks::testing::setToolPresence(
        [](const QString& tool) { return tool == QStringLiteral("/usr/sbin/periodic"); });
    EXPECT_EQ(OptimizeTasks::runPeriodic().outcome, recent);
    // Asking a second time for the command must agree with the outcome above, as a call leaves the
    // report and its time alone.
    EXPECT_EQ(OptimizeTasks::runPeriodic().adminCommand, std::nullopt);
    testsupport::setTimes(report, QDateTime::currentSecsSinceEpoch() - 8 * 86400);
    EXPECT_EQ(OptimizeTasks::runPeriodic().outcome, due.outcome);
    EXPECT_EQ(OptimizeTasks::runPeriodic().adminCommand, due.adminCommand);
    QFile::remove(report);
    EXPECT_EQ(OptimizeTasks::runPeriodic().adminCommand, due.adminCommand);
}

}  // namespace
