/*
 * Runs the removal half of the cleaner against a temporary home folder and checks its result in
 * three places: the returned outcome, what is left on disk and the operation log. The fixture
 * swaps the system root, the process table and the outside tools for fakes, so a test decides what
 * is installed, running or open. Tests usually build candidates with cache(), hand them to run(),
 * which calls CleanScanner::remove, and compare against logLines(). One test takes a RemovalRun
 * through its steps by hand: the snapshot goes in first, then startNext and finishItem alternate
 * until atEnd, and finish gives the outcome.
 */
#include "clean/engine/clean_removal.h"

#include "platform/application_bundles.h"
#include "platform/system_root.h"
#include "services/byte_count.h"
#include "tests/clean/engine/removal_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <future>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using removaltest::candidateFor;
using removaltest::logLines;

// QFileInfo::exists follows links and says false for a link whose target is gone. The second check
// catches that case, so a false result here means that not even a dangling link is left at the
// path.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// GoogleTest builds a new fixture for each test, so home, tools and progress start fresh. The
// overrides set through the testing functions live outside the object, which is why the destructor
// has to take them back.
class CleanRemovalRun : public ::testing::Test {
protected:
    CleanRemovalRun() {
        // Without this variable the Trash falls back to .local/share under the home folder, which
        // is where the trash tests look for it.
        environment.unset("XDG_DATA_HOME");
        platform::testing::setSystemRoot(system);
        // No running applications unless a test writes some.
        testsupport::makeFolder(home.root() + QStringLiteral("/proc"));
        platform::testing::setProcessTableRoot(home.root() + QStringLiteral("/proc"));
        // The answers a test gets unless it gives its own: two processes that block none of the
        // caches used here, no open files, and git's reply outside a repository with its exit code
        // 128.
        tools.answer(QStringLiteral("/bin/ps"), "launchd\nzsh\n");
        tools.answer(QStringLiteral("/usr/sbin/lsof"), "");
        tools.answer(QStringLiteral("/usr/bin/git"), "fatal: not a git repository", 128);
    }
    // The remover hook is cleared because tests install lambdas that hold references to their own
    // local variables. Left in place, it would be called by a later test after those variables are
    // gone.
    ~CleanRemovalRun() override {
        CleanScanner::testing::setSystemLogRemover({});
        platform::testing::setProcessTableRoot(QString());
        platform::testing::setSystemRoot(QString());
    }

    // Collects the progress callbacks as lines such as "1/2 Outer". The list is not cleared
    // between calls, so a test that runs twice sees the lines of both runs in it.
    CleanOutcome run(const QList<CleanCandidate>& candidates, CleanRemoval mode = CleanRemoval::permanent,
                     const QStringList& exclusions = {}) {
        return CleanScanner::remove(candidates, mode, exclusions, [this](int position, int total, const QString& title) {
            progress.append(QStringLiteral("%1/%2 %3").arg(position).arg(total).arg(title));
        });
    }

    // Writes one small file into the folder and returns a candidate for the folder itself. The
    // file comes first, so the folder already exists when candidateFor looks at it. The four bytes
    // written don't decide the logged size: that comes from the candidate's bytes field.
    CleanCandidate cache(const QString& relative, const QString& title,
                         const CleanRule::Validation& validation = CleanRule::File{}) {
        testsupport::writeFile(home.file(relative + QStringLiteral("/data.bin")), "data");
        return candidateFor(home.file(relative), title, validation);
    }

    testsupport::TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    // Uses home in its initializer, so it must stay declared after it: members are initialized in
    // the order of their declaration.
    QString system = home.root() + QStringLiteral("/system");
    removaltest::FakeTools tools;
    QStringList progress;
};

// The inner folder is passed first to show that the run picks its own order. Once the outer folder
// is deleted the inner one has gone with it, which counts as removed: no failure and no log line,
// yet the end line says 2 items.
TEST_F(CleanRemovalRun, AnOuterFolderGoesFirstAndTheInnerOneIsThenFoundGoneWithoutALine) {
    CleanCandidate inner = cache(QStringLiteral("Library/Caches/Outer/Inner"), QStringLiteral("Inner"));
    CleanCandidate outer = cache(QStringLiteral("Library/Caches/Outer"), QStringLiteral("Outer"));
    // Set by hand to make the log's sizes traceable: 2000 bytes print as "2 KB", and the total
    // stays at 2 KB, so the inner folder's own bytes are not added a second time.
    outer.bytes = 2000;

    const CleanOutcome outcome = run({inner, outer});

    EXPECT_EQ(progress, (QStringList{QStringLiteral("1/2 Outer"), QStringLiteral("2/2 Inner")}));
    EXPECT_EQ(outcome.removed, (QSet<QString>{outer.rule.url, inner.rule.url}));
    EXPECT_TRUE(outcome.failures.isEmpty());
    // Checks just that a permanent run reports a figure. The amount depends on the free space of
    // the real volume, which other programs change too.
    EXPECT_TRUE(outcome.freed.has_value());
    EXPECT_FALSE(exists(outer.rule.url));
    EXPECT_EQ(logLines(), (QStringList{
                              QStringLiteral("# start clean"),
                              QStringLiteral("REMOVED %1 (2 KB)").arg(outer.rule.url),
                              QStringLiteral("# end clean, 2 items, 2 KB"),
                          }));
    // Neither item has a project rule, so the run never asks for the list of open files.
    EXPECT_TRUE(tools.requestsTo(QStringLiteral("/usr/sbin/lsof")).isEmpty());
}

// Data in the Trash still takes up its space on the volume, so freed stays unset and the message
// names the count alone.
TEST_F(CleanRemovalRun, TrashModeMovesItemsAndNeverCountsFreedSpace) {
    const CleanCandidate item = cache(QStringLiteral("Library/Caches/com.example.app"), QStringLiteral("Example"));

    const CleanOutcome outcome = run({item}, CleanRemoval::trash);

    EXPECT_EQ(outcome.removed, QSet<QString>{item.rule.url});
    EXPECT_EQ(outcome.freed, std::nullopt);
    EXPECT_EQ(outcome.message(CleanRemoval::trash), QStringLiteral("1 item moved to Trash."));
    EXPECT_TRUE(exists(home.file(QStringLiteral(".local/share/Trash/files/com.example.app/data.bin"))));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"),
                                       QStringLiteral("TRASHED %1 (1 KB)").arg(item.rule.url),
                                       QStringLiteral("# end clean, 1 items, 1 KB")}));
}

TEST_F(CleanRemovalRun, AMoveToTheTrashThatFailsLeavesTheItemInPlace) {
    // Puts a regular file where the data folder's parent should be. No folder can be created below
    // a file, so the Trash can't be set up and the move has to fail.
    testsupport::writeFile(home.root() + QStringLiteral("/blocker"), "not a folder");
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.root() + QStringLiteral("/blocker/data")));
    const CleanCandidate item = cache(QStringLiteral("Library/Caches/com.example.app"), QStringLiteral("Example"));

    const CleanOutcome outcome = run({item}, CleanRemoval::trash);

    EXPECT_TRUE(outcome.removed.isEmpty());
    // Stops the test here on a wrong count, as the next lines index into the list. Only the start
    // of the message is compared; the remaining text is left open.
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("Example: The Trash could not be reached")))
        << qPrintable(outcome.failures[0]);
    EXPECT_TRUE(exists(item.rule.url + QStringLiteral("/data.bin")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("FAILED %1 (The Trash could not be reached").arg(item.rule.url)));
}

// Covers three reasons to skip: a whitelist entry, an exclusion passed by the caller and a running
// tool. The results come in the run's order, not the caller's: Kept is passed first but lies one
// folder deeper than the other two, so it is reported last.
TEST_F(CleanRemovalRun, ProtectedAndBusyItemsAreSkippedWithTheirReasons) {
    // The entry starts with "~" and names the parent folder, while the item is Keep/sub. It takes
    // effect only if the "~" is expanded to the home folder and an entry covers what lies below
    // it.
    testsupport::writeFile(home.file(QStringLiteral(".config/tirn/whitelist")), "~/Library/Caches/Keep\n");
    // The process is listed by its full path, but the message and the log call it "go", so the
    // match works on the last part of the path.
    tools.answer(QStringLiteral("/bin/ps"), "/usr/local/go/bin/go\nzsh\n");
    const CleanCandidate kept = cache(QStringLiteral("Library/Caches/Keep/sub"), QStringLiteral("Kept"));
    const CleanCandidate excluded = cache(QStringLiteral("Library/Caches/Mine"), QStringLiteral("Mine"));
    const CleanCandidate goBuild = cache(QStringLiteral("Library/Caches/go-build"), QStringLiteral("Go Build Cache"));

    const CleanOutcome outcome = run({kept, excluded, goBuild}, CleanRemoval::permanent,
                                     {home.file(QStringLiteral("Library/Caches/Mine"))});

    EXPECT_TRUE(outcome.removed.isEmpty());
    EXPECT_EQ(outcome.failures, (QStringList{
                                    QStringLiteral("Mine: Protected by an exclusion or whitelist rule."),
                                    QStringLiteral("Go Build Cache: go is running."),
                                    QStringLiteral("Kept: Protected by an exclusion or whitelist rule."),
                                }));
    // An exclusion and a whitelist entry share the word "whitelist" in the log. Skipped items add
    // nothing to the totals, hence "0 items, Zero KB".
    EXPECT_EQ(logLines(), (QStringList{
                              QStringLiteral("# start clean"),
                              QStringLiteral("SKIPPED %1 (whitelist)").arg(excluded.rule.url),
                              QStringLiteral("SKIPPED %1 (in use by go)").arg(goBuild.rule.url),
                              QStringLiteral("SKIPPED %1 (whitelist)").arg(kept.rule.url),
                              QStringLiteral("# end clean, 0 items, Zero KB"),
                          }));
    for (const CleanCandidate& candidate : {kept, excluded, goBuild}) EXPECT_TRUE(exists(candidate.rule.url));
}

// What the user listed stays, however its entry is spelled: through a link
// to the folder that holds it, or with a "\" in a name.
TEST_F(CleanRemovalRun, AnEntryKeepsItsItemThroughALinkAndWithABackslashInItsName) {
    const CleanCandidate modules = cache(QStringLiteral("Projects/app/node_modules"), QStringLiteral("node_modules"));
    // In a raw string the backslash is an ordinary character and becomes part of the folder's
    // name. The exclusion must match it literally and not read it as an escape or a separator.
    const CleanCandidate setup = cache(QStringLiteral(R"(Downloads/setup\v2)"), QStringLiteral("setup"));
    // The link "work" leads to Projects, so the exclusion work/app means Projects/app, the folder
    // that holds node_modules. Comparing the two paths as plain text would find nothing in common
    // and delete the item.
    testsupport::makeSymlink(home.file(QStringLiteral("Projects")), home.file(QStringLiteral("work")));

    const CleanOutcome outcome = run({modules, setup}, CleanRemoval::permanent,
                                     {home.file(QStringLiteral("work/app")), setup.rule.url});

    EXPECT_TRUE(outcome.removed.isEmpty());
    // setup comes first although it was passed second, because its path is one folder shorter.
    EXPECT_EQ(outcome.failures, (QStringList{QStringLiteral("setup: Protected by an exclusion or whitelist rule."),
                                             QStringLiteral("node_modules: Protected by an exclusion or whitelist rule.")}));
    EXPECT_TRUE(exists(modules.rule.url + QStringLiteral("/data.bin")));
    EXPECT_TRUE(exists(setup.rule.url + QStringLiteral("/data.bin")));
}

// Ownership is checked again at removal time, since an app can be installed after the scan. Both
// candidates claim to be orphans, but one identifier belongs to an app that is present, and its
// data stays.
TEST_F(CleanRemovalRun, LeftoverDataOfAnInstalledAppIsKeptWithoutALogLine) {
    removaltest::makeApp(system + QStringLiteral("/Applications/Tool.app"), QStringLiteral("com.example.tool"));
    const CleanCandidate owned = cache(QStringLiteral("Library/Application Support/com.example.tool"),
                                       QStringLiteral("com.example.tool"),
                                       CleanRule::Orphan{QStringLiteral("com.example.tool")});
    const CleanCandidate orphan = cache(QStringLiteral("Library/Application Support/com.example.gone"),
                                        QStringLiteral("com.example.gone"),
                                        CleanRule::Orphan{QStringLiteral("com.example.gone")});

    const CleanOutcome outcome = run({owned, orphan});

    EXPECT_EQ(outcome.removed, QSet<QString>{orphan.rule.url});
    EXPECT_EQ(outcome.failures,
              QStringList{QStringLiteral("com.example.tool: An installed app still owns this data.")});
    EXPECT_TRUE(exists(owned.rule.url));
    // The owned item is reported to the user as a failure but leaves no trace in the log, neither
    // as SKIPPED nor in the count of the end line.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"),
                                       QStringLiteral("REMOVED %1 (1 KB)").arg(orphan.rule.url),
                                       QStringLiteral("# end clean, 1 items, 1 KB")}));
}

TEST_F(CleanRemovalRun, AnItemReplacedSinceTheScanFailsWithTheChangedMessage) {
    const CleanCandidate item = cache(QStringLiteral("Library/Caches/com.example.app"), QStringLiteral("Example"));
    // The replacement is made while the original still exists, so the two can't share an inode.
    // Deleting the folder and making it again could give the same inode back and blur what this
    // test checks.
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/fresh")));
    // The original is moved aside and the new folder takes its path. The path still exists
    // afterwards, so only the identity recorded in the candidate can reveal the swap.
    ASSERT_TRUE(QFile::rename(item.rule.url, home.file(QStringLiteral("Library/Caches/old"))));
    ASSERT_TRUE(QFile::rename(home.file(QStringLiteral("Library/Caches/fresh")), item.rule.url));

    const CleanOutcome outcome = run({item});

    const QString changed = QStringLiteral("The item has changed since the scan. Refresh and review it again.");
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("Example: ") + changed});
    EXPECT_TRUE(exists(item.rule.url));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"),
                                       QStringLiteral("FAILED %1 (%2)").arg(item.rule.url, changed),
                                       QStringLiteral("# end clean, 0 items, Zero KB")}));
}

TEST_F(CleanRemovalRun, OpenFilesAreListedOnceAndOnlyForProjectItemsAndAFailedListingKeepsThem) {
    // A failing lsof leaves it unknown whether files are open. The run treats that as in use and
    // keeps both items, instead of taking an empty list to mean that nothing is open.
    tools.answer(QStringLiteral("/usr/sbin/lsof"), "lsof: cannot list", 1);
    const QString project = home.file(QStringLiteral("Projects/site"));
    testsupport::writeFile(project + QStringLiteral("/package.json"), "{}");
    CleanCandidate dist = cache(QStringLiteral("Projects/site/dist"), QStringLiteral("~/Projects/site/dist"),
                                CleanRule::Project{project});
    // Only dist is put in the developer group by hand; next keeps the group candidateFor gave it.
    // Both get the same answer, as it is the project rule that calls for the open files check.
    dist.rule.group = CleanGroup::developer;
    CleanCandidate next = cache(QStringLiteral("Projects/site/.next"), QStringLiteral("~/Projects/site/.next"),
                                CleanRule::Project{project});

    const CleanOutcome outcome = run({dist, next});

    EXPECT_TRUE(outcome.removed.isEmpty());
    const QString inUse =
        QStringLiteral("A running process has files open here. Stop it (for example a dev server) and try again.");
    EXPECT_EQ(outcome.failures, (QStringList{QStringLiteral("~/Projects/site/dist: ") + inUse,
                                             QStringLiteral("~/Projects/site/.next: ") + inUse}));
    // Two project items lead to a single lsof call: the listing is taken once and shared by the
    // whole run.
    EXPECT_EQ(tools.requestsTo(QStringLiteral("/usr/sbin/lsof")).size(), 1);
    EXPECT_TRUE(exists(dist.rule.url));
}

// System logs go through a separate remover that takes the whole list in one call. They never pass
// through the Trash, so the log says REMOVED even when the run is in trash mode.
TEST_F(CleanRemovalRun, TheSystemLogsGoLastThroughTheirOwnRemovalAndAreLoggedAsRemovedInEveryMode) {
    QList<QList<SystemLogFile>> handed;
    // What the fake remover returns: unset means success, a text is the failure message. The
    // lambda holds it by reference, so the assignment further down changes the answer of the hook
    // already installed.
    std::optional<QString> answer;
    CleanScanner::testing::setSystemLogRemover([&](const QList<SystemLogFile>& files) {
        handed.append(files);
        return answer;
    });
    const QList<SystemLogFile> files{
        {system + QStringLiteral("/private/var/log/system.log.0.gz"), 4096, QStringLiteral("1:2:3:4")}};
    // Assembled by hand because nothing is written under the system root: the item is the list of
    // files in its validation, and the fake remover touches no disk.
    CleanCandidate logs;
    logs.rule.url = system + QStringLiteral("/private/var/log");
    logs.rule.title = QStringLiteral("System Logs");
    logs.rule.group = CleanGroup::system;
    logs.rule.validation = CleanRule::SystemLogs{files};
    logs.bytes = 4096;
    // This path is deeper than that of the logs. If depth alone decided the order the logs would
    // go first, so the progress lines prove that they are held back to the end.
    const CleanCandidate deep = cache(QStringLiteral("Library/Caches/a/b/c/d/e/f"), QStringLiteral("Deep"));

    const CleanOutcome outcome = run({logs, deep}, CleanRemoval::trash);

    EXPECT_EQ(progress, (QStringList{QStringLiteral("1/2 Deep"), QStringLiteral("2/2 System Logs")}));
    EXPECT_EQ(handed, QList<QList<SystemLogFile>>{files});
    EXPECT_EQ(outcome.removed, (QSet<QString>{logs.rule.url, deep.rule.url}));
    // The total of 5096 is the 4096 bytes of the logs plus the 1000 bytes candidateFor gives the
    // other item, which alone shows as "1 KB".
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"),
                                       QStringLiteral("TRASHED %1 (1 KB)").arg(deep.rule.url),
                                       QStringLiteral("REMOVED %1 (%2)").arg(logs.rule.url, ByteCount::file(4096)),
                                       QStringLiteral("# end clean, 2 items, %1").arg(ByteCount::file(5096))}));

    answer = QStringLiteral("A system log changed or could not be removed.");
    // Deletes the log of the first run, so that index 1 below is the line of the second run and
    // not an older one.
    QFile::remove(OperationLog::url());
    const CleanOutcome refused = run({logs});
    EXPECT_TRUE(refused.removed.isEmpty());
    EXPECT_EQ(refused.failures,
              QStringList{QStringLiteral("System Logs: A system log changed or could not be removed.")});
    EXPECT_EQ(logLines()[1],
              QStringLiteral("FAILED %1 (A system log changed or could not be removed.)").arg(logs.rule.url));
}

// A run with nothing to do still writes its start and end lines and returns a normal outcome, with
// no progress callback made.
TEST_F(CleanRemovalRun, NoCandidatesStillWriteAnEmptySession) {
    const CleanOutcome outcome = run({});
    EXPECT_TRUE(progress.isEmpty());
    // Other programs' writes move the free space; only the count is this run's.
    EXPECT_EQ(outcome.message(CleanRemoval::permanent).section(u' ', 0, 2), QStringLiteral("0 items deleted."));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"), QStringLiteral("# end clean, 0 items, Zero KB")}));
    EXPECT_EQ(run({}, CleanRemoval::trash).message(CleanRemoval::trash), QStringLiteral("0 items moved to Trash."));
}

// Plays the part of a caller that keeps the run on one thread and sends the slow work to another.
// The order of the calls is fixed: snapshot, then startNext, work and finishItem for one item at a
// time, then finish.
TEST_F(CleanRemovalRun, AnItemsWorkRunsOnAnotherThreadWhileTheRunStaysOnItsOwn) {
    const CleanCandidate first = cache(QStringLiteral("Library/Caches/First"), QStringLiteral("First"));
    const CleanCandidate second = cache(QStringLiteral("Library/Caches/Second"), QStringLiteral("Second"));

    CleanScanner::RemovalRun removal({first, second}, CleanRemoval::permanent, {});
    // Neither candidate belongs to a project, so no open files are needed, and the snapshot below
    // is taken with false to match.
    EXPECT_FALSE(removal.needsOpenFiles());
    removal.setSnapshot(std::async(std::launch::async, CleanScanner::takeRemovalSnapshot, false).get());
    int worked = 0;
    while (!removal.atEnd()) {
        const std::optional<CleanScanner::RemovalRun::ItemWork> work = removal.startNext({});
        // startNext returns an optional, which must hold work for both items here: they exist, are
        // unchanged and nothing protects them.
        ASSERT_TRUE(work);
        std::optional<QString> result;
        std::thread worker([&] { result = (*work)(); });
        // Waiting for the thread before finishItem makes its write to result visible here and
        // keeps the run object in the hands of one thread.
        worker.join();
        removal.finishItem(result);
        ++worked;
    }
    const CleanOutcome outcome = removal.finish();

    EXPECT_EQ(worked, 2);
    EXPECT_EQ(outcome.removed, (QSet<QString>{first.rule.url, second.rule.url}));
    EXPECT_FALSE(exists(first.rule.url));
    EXPECT_FALSE(exists(second.rule.url));
}

}  // namespace

namespace {

// Protection applies to the single files inside the logs item. The protected ones are taken out of
// the list before the remover sees it, and the item still counts as removed for the rest.
TEST_F(CleanRemovalRun, WhitelistedAndExcludedSystemLogsStayAndAreSkipped) {
    const QString folder = system + QStringLiteral("/private/var/log");
    const SystemLogFile kept{folder + QStringLiteral("/install.log.1"), 4096, QStringLiteral("1:2:3:4")};
    const SystemLogFile excluded{folder + QStringLiteral("/asl/old.asl"), 2048, QStringLiteral("1:3:3:4")};
    const SystemLogFile old{folder + QStringLiteral("/system.log.0.gz"), 1024, QStringLiteral("1:4:3:4")};
    // The whitelist names one file by its full path, which covers the first of the three. The
    // exclusion passed below covers the second through its folder, with a trailing slash that must
    // not get in the way of the match.
    testsupport::writeFile(home.file(QStringLiteral(".config/tirn/whitelist")), QFile::encodeName(kept.url) + '\n');
    QList<QList<SystemLogFile>> handed;
    CleanScanner::testing::setSystemLogRemover([&](const QList<SystemLogFile>& files) {
        handed.append(files);
        return std::optional<QString>();
    });
    CleanCandidate logs;
    logs.rule.url = folder;
    logs.rule.title = QStringLiteral("System Logs");
    logs.rule.group = CleanGroup::system;
    logs.rule.validation = CleanRule::SystemLogs{{kept, excluded, old}};
    // The sum of the three files: 4096 + 2048 + 1024. Only the last is handed over, so the log
    // must say 1024, which shows that the size is worked out again from the files that remain.
    logs.bytes = 7168;

    const CleanOutcome outcome = run({logs}, CleanRemoval::permanent, {folder + QStringLiteral("/asl/")});

    EXPECT_EQ(handed, QList<QList<SystemLogFile>>{{old}});
    EXPECT_EQ(outcome.removed, QSet<QString>{folder});
    // A protected file is reported under its own file name and not under the item's title, so the
    // user can tell which logs stayed.
    EXPECT_EQ(outcome.failures, (QStringList{QStringLiteral("install.log.1: Protected by an exclusion or whitelist rule."),
                                             QStringLiteral("old.asl: Protected by an exclusion or whitelist rule.")}));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("# start clean"),
                                       QStringLiteral("SKIPPED %1 (whitelist)").arg(kept.url),
                                       QStringLiteral("SKIPPED %1 (whitelist)").arg(excluded.url),
                                       QStringLiteral("REMOVED %1 (%2)").arg(folder, ByteCount::file(1024)),
                                       QStringLiteral("# end clean, 1 items, %1").arg(ByteCount::file(1024))}));

    // Nothing left to remove: no prompt at all.
    handed.clear();
    // The whitelist file from above is still in place, so this list becomes empty after filtering.
    // The item is then not removed and the remover isn't called; handed was cleared first because
    // the hook appends to it.
    logs.rule.validation = CleanRule::SystemLogs{{kept}};
    EXPECT_TRUE(run({logs}).removed.isEmpty());
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(CleanRemovalRun, ARunThatRemovedNothingReclaimedNothingWhateverElseFreedSpace) {
    CleanCandidate changed = cache(QStringLiteral("Library/Caches/Changed"), QStringLiteral("Changed"));
    // A different inode makes the recorded identity disagree with the folder on disk, so the run
    // refuses the item without anything having to be swapped.
    changed.identity->inode += 1;
    // Another program frees 8 MB on the same volume while the run goes on.
    const QString other = home.file(QStringLiteral("Downloads/big.bin"));
    testsupport::writeFile(other, QByteArray(8 << 20, 'x'));
    // Calls remove directly because the progress callback is needed to delete the other file, and
    // run() installs its own. The callback is made during the run, so the free space grows by 8 MB
    // while it is under way.
    const CleanOutcome outcome = CleanScanner::remove({changed}, CleanRemoval::permanent, {},
                                                      [&](int, int, const QString&) { QFile::remove(other); });

    EXPECT_TRUE(outcome.removed.isEmpty());
    ASSERT_TRUE(outcome.freed.has_value());
    // Exactly zero: with no item removed, the growth in free space is not credited to the run.
    EXPECT_EQ(*outcome.freed, 0);
    EXPECT_EQ(outcome.message(CleanRemoval::permanent).section(u'\n', 0, 0), QStringLiteral("0 items deleted."));
}

TEST_F(CleanRemovalRun, AFolderMadeAgainUnderTheSameInodeIsRefusedAsChanged) {
    const QString path = home.file(QStringLiteral("Library/Caches/com.example.reborn"));
    testsupport::makeFolder(path);
    CleanCandidate scanned = candidateFor(path, QStringLiteral("Reborn"));
    if (!scanned.identity || !scanned.identity->birth)
        GTEST_SKIP() << "this file system keeps no birth time, so a reused inode cannot be told apart";
    // ext4 hands out the lowest free inode of the group, which need not be
    // the first folder's: delete and make the folder again, each time a
    // little later, until two makings in a row share an inode, and take the
    // earlier one as the scanned folder.
    bool reused = false;
    // The first pass uses the candidate taken above. Later passes scan the folder left by the pass
    // before, so scanned is the making just before the one now on disk when the loop ends with a
    // match.
    for (int attempt = 0; attempt < 50 && !reused; ++attempt) {
        if (attempt > 0) scanned = candidateFor(path, QStringLiteral("Reborn"));
        ASSERT_TRUE(QDir(path).removeRecursively());
        // The pause sets the two birth times apart. Once the inode is the same, that time is what
        // is left to tell the folders from each other.
        QThread::msleep(25);
        testsupport::writeFile(path + QStringLiteral("/new.bin"), "the user never reviewed this");
        const std::optional<FileIdentity> now = FileIdentity::read(path);
        ASSERT_TRUE(now);
        // An inode number is unique only within one device, so both must agree before the folder
        // counts as reused.
        reused = now->inode == scanned.identity->inode && now->device == scanned.identity->device;
    }
    if (!reused) GTEST_SKIP() << "the file system gave the folder a new inode every time";

    const CleanOutcome outcome = run({scanned});

    EXPECT_EQ(outcome.failures,
              QStringList{QStringLiteral("Reborn: The item has changed since the scan. Refresh and review it again.")});
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("/new.bin")));
}

TEST_F(CleanRemovalRun, AParentSwappedForALinkAfterTheChecksLeadsTheRemovalNowhere) {
    const CleanCandidate item = cache(QStringLiteral("Library/Caches/app/cache"), QStringLiteral("App cache"));
    // Elsewhere, an item of the same name and the same identity as far as a
    // path can tell: the folder the link will lead to.
    const QString elsewhere = home.root() + QStringLiteral("/elsewhere");
    testsupport::writeFile(elsewhere + QStringLiteral("/cache/precious.txt"), "not a cache");
    for (const CleanRemoval mode : {CleanRemoval::permanent, CleanRemoval::trash}) {
        // The hook runs after the checks have passed and before anything is deleted. It moves the
        // real parent away and puts a link in its place, so the item's path now leads into the
        // other folder.
        CleanScanner::testing::setBeforeRemoval([&](const QString&) {
            const QString parent = home.file(QStringLiteral("Library/Caches/app"));
            ASSERT_TRUE(QFile::rename(parent, home.file(QStringLiteral("Library/Caches/app.moved"))));
            testsupport::makeSymlink(elsewhere, parent);
        });
        const CleanOutcome outcome = run({item}, mode);
        // Cleared at once, since the fixture's destructor does not reset this hook and a later run
        // would otherwise swap its folders too.
        CleanScanner::testing::setBeforeRemoval({});

        EXPECT_TRUE(outcome.removed.isEmpty());
        EXPECT_EQ(outcome.failures,
                  QStringList{QStringLiteral("App cache: This location is protected, linked, or currently in use.")});
        EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/cache/precious.txt")));
        EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Library/Caches/app.moved/cache/data.bin"))));
        // Put the folder back for the next mode.
        ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Library/Caches/app"))));
        ASSERT_TRUE(QFile::rename(home.file(QStringLiteral("Library/Caches/app.moved")),
                                  home.file(QStringLiteral("Library/Caches/app"))));
    }
    // Looked at after both modes: a move that followed either path would have left an entry called
    // "cache" in the Trash.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".local/share/Trash/files/cache"))));
}

}  // namespace
