/*
 * Runs the measuring pass over cleaning rules that point into a temporary home, then checks which
 * rules come back as candidates, which as issues, and with what sizes. Tests go through
 * CleanScanner::measure, except the last, which drives CleanMeasurementPool itself to make its two
 * ways of completing collide. Child processes and folder-open errors are faked through hooks that
 * must be in place before measuring starts and cleared afterwards. Whatever a fake captures by
 * reference has to outlive the work that calls it, which matters most in the deadline test, where
 * measure returns while fakes are still blocked.
 */
#include "clean/engine/measurement_pool.h"

#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/process.h"
#include "tests/clean/engine/scan_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

// The second field is the text after the last slash, so ".../Caches/A" gives "A" and a path ending
// in a slash would give an empty string. A test that needs an owning app sets bundleID on the
// returned rule.
CleanRule ruleAt(const QString& url, CleanSafety safety = CleanSafety::safe,
                 const CleanRule::Validation& validation = CleanRule::File{}) {
    return CleanRule{url, url.section(u'/', -1), CleanGroup::app, safety, std::nullopt, std::nullopt, validation};
}

// Replaces every child process for the life of the test.
class ProcessRunnerScope {
public:
    explicit ProcessRunnerScope(platform::testing::ProcessRunner runner) {
        platform::testing::setProcessRunner(std::move(runner));
    }
    // Clears the runner instead of restoring an earlier one, so these scopes must not be nested.
    ~ProcessRunnerScope() { platform::testing::clearProcessRunner(); }
};

platform::ProcessResult exited(int status, const QByteArray& output) {
    platform::ProcessResult result;
    result.status = status;
    result.output = output;
    return result;
}

TEST(CleanMeasurementPool, NoRulesCompletesAtOnce) {
    const double start = platform::uptime();
    const auto result = CleanScanner::measure({}, {}, 22.0);
    // The deadline is 22 seconds away, so returning within one shows that an empty list does not
    // wait for it.
    EXPECT_LT(platform::uptime() - start, 1.0);
    EXPECT_TRUE(result.candidates.isEmpty());
    EXPECT_TRUE(result.issues.isEmpty());
    EXPECT_FALSE(result.timedOut);
}

TEST(CleanMeasurementPool, EachRuleBecomesACandidateOrIsDroppedByWhatItHolds) {
    TempHome home;
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Library/Caches/A/data")), 64 * 1024);
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/Empty")));
    // Real data is placed here so that the zero size expected below can't be explained by an empty
    // folder.
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs/big")),
                                    256 * 1024);
    const QString a = home.file(QStringLiteral("Library/Caches/A"));
    const QString empty = home.file(QStringLiteral("Library/Caches/Empty"));
    const QString cloud = home.file(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
    const QString gone = home.file(QStringLiteral("Parallels"));
    const QString goneReview = home.file(QStringLiteral("Library/Caches/Gone"));

    CleanRule owned = ruleAt(a);
    owned.bundleID = QStringLiteral("com.example.app");
    // The running app's ID extends the rule's ID with ".agent", so the owner check below proves
    // that a match need not be exact.
    const QList<CleanActiveApp> active{{QStringLiteral("com.example.app.agent"), QStringLiteral("Example")}};
    const auto result = CleanScanner::measure(
        {owned, ruleAt(empty), ruleAt(cloud, CleanSafety::managed), ruleAt(gone, CleanSafety::managed),
         ruleAt(goneReview, CleanSafety::review), ruleAt(empty, CleanSafety::managed)},
        active, 22.0);

    EXPECT_TRUE(result.issues.isEmpty());
    EXPECT_FALSE(result.timedOut);
    QHash<QString, CleanCandidate> byUrl;
    for (const CleanCandidate& candidate : result.candidates) byUrl.insert(candidate.rule.url, candidate);
    // Of six rules, the three left are A, the cloud folder and the missing managed place. The hash
    // merges candidates with equal paths, but the one path used twice is the empty folder, which
    // must not appear at all.
    ASSERT_EQ(byUrl.size(), 3);

    const CleanCandidate measured = byUrl.value(a);
    // The expected total is the one file's allocated size, with nothing added for the folder
    // around it.
    EXPECT_EQ(measured.bytes, testsupport::allocatedSize(home.file(QStringLiteral("Library/Caches/A/data"))));
    EXPECT_FALSE(measured.partial);
    EXPECT_EQ(measured.identity, FileIdentity::read(a));
    EXPECT_EQ(measured.owner, active[0]);

    // Cloud places are never read, whatever they hold.
    const CleanCandidate icloud = byUrl.value(cloud);
    EXPECT_EQ(icloud.bytes, 0);
    EXPECT_TRUE(icloud.partial);
    EXPECT_FALSE(icloud.identity);

    // A place shown for its size stays even when it is missing.
    EXPECT_EQ(byUrl.value(gone).bytes, 0);
    EXPECT_TRUE(byUrl.value(gone).partial);
    EXPECT_FALSE(byUrl.contains(goneReview));
    EXPECT_FALSE(byUrl.contains(empty));  // empty: dropped even when managed
}

TEST(CleanMeasurementPool, OnlyTheFirstUnreadablePartOfARuleIsAnIssue) {
    TempHome home;
    const QString root = home.file(QStringLiteral("Library/Caches/Big"));
    testsupport::writeAllocatedFile(root + QStringLiteral("/readable/file"), 8192);
    testsupport::writeFile(root + QStringLiteral("/locked1/file"), "x");
    testsupport::writeFile(root + QStringLiteral("/locked2/file"), "x");
    platform::testing::WalkFaults faults;
    const std::string locked1 = QFile::encodeName(root + QStringLiteral("/locked1")).toStdString();
    const std::string locked2 = QFile::encodeName(root + QStringLiteral("/locked2")).toStdString();
    // Zero lets the open go ahead. The two folders fail with different codes so that the reported
    // code can be matched to the reported path.
    faults.openDirectory = [=](std::string_view path) {
        if (path == locked1) return EACCES;
        if (path == locked2) return EPERM;
        return 0;
    };
    platform::testing::setWalkFaults(faults);
    const auto result = CleanScanner::measure({ruleAt(root)}, {}, 22.0);
    // Cleared before the first ASSERT, which would leave the test early and let the faults leak
    // into later tests.
    platform::testing::clearWalkFaults();

    ASSERT_EQ(result.candidates.size(), 1);
    EXPECT_TRUE(result.candidates[0].partial);
    EXPECT_GE(result.candidates[0].bytes, 8192);
    ASSERT_EQ(result.issues.size(), 1);
    const CleanScanIssue& issue = result.issues[0];
    EXPECT_EQ(issue.phase, QStringLiteral("Measure"));
    // Either folder may be met first, since the order of directory entries is not fixed.
    EXPECT_TRUE(issue.path == QStringLiteral("~/Library/Caches/Big/locked1") ||
                issue.path == QStringLiteral("~/Library/Caches/Big/locked2"))
        << issue.path.toStdString();
    EXPECT_EQ(issue.code, issue.path.endsWith(u'1') ? EACCES : EPERM);
    EXPECT_FALSE(result.timedOut);
}

TEST(CleanMeasurementPool, ProjectFoldersAreSizedByDuWhenItsAnswerHolds) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Projects/app/node_modules"));
    testsupport::writeAllocatedFile(folder + QStringLiteral("/lib.js"), 16384);
    // No accepted du answer below equals this size, so the byte count tells which of the two
    // routes was used.
    const std::int64_t walked = testsupport::allocatedSize(folder + QStringLiteral("/lib.js"));
    const CleanRule project = ruleAt(folder, CleanSafety::review, CleanRule::Project{home.file("Projects/app")});

    // Sizes are in KiB: 2048 becomes 2048 * 1024 = 2,097,152 bytes. The largest accepted count is
    // 2^53 - 1, which times 1024 is 2^63 - 1024 and still fits in 64 signed bits; one more would
    // overflow, so that case falls back to the walk. A failed exit status discards even a
    // well-formed record.
    struct Case {
        int status;
        QByteArray output;
        std::int64_t bytes;  // -1: measured by the walk
    };
    // du -0 ends its record with NUL.
    const Case cases[] = {
        {0, "2048\t" + QFile::encodeName(folder) + '\0', 2'097'152},
        {0, QByteArrayLiteral("  +2048 x\0"), 2'097'152},
        {0, QByteArrayLiteral("9007199254740991\0"), 9'007'199'254'740'991LL * 1024},
        // A line feed in the folder's name cannot forge the size.
        {0, QByteArrayLiteral("4\tapp/x\n999999\ty\0"), 4096},
        {0, QByteArrayLiteral("9007199254740992\0"), -1},
        {0, QByteArrayLiteral("-2048\0"), -1},
        {0, QByteArrayLiteral("20k48\0"), -1},
        {0, "2048\t" + QFile::encodeName(folder) + '\n', -1},  // no record ended
        {0, "", -1},
        {1, QByteArrayLiteral("2048\0"), -1},
    };
    for (const Case& c : cases) {
        // Declared before the runner that refers to it.
        QList<platform::ProcessRequest> requests;
        ProcessRunnerScope runner([&](const platform::ProcessRequest& request) {
            requests.append(request);
            return exited(c.status, c.output);
        });
        const auto result = CleanScanner::measure({project}, {}, 22.0);
        // One request even for rejected answers: the fallback does not start a second child.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].program, QStringLiteral("/usr/bin/du"));
        EXPECT_EQ(requests[0].arguments, (QStringList{"-s", "-k", "-x", "-0", folder}));
        EXPECT_EQ(requests[0].timeout, 5.0);
        ASSERT_EQ(result.candidates.size(), 1) << c.output.constData();
        EXPECT_EQ(result.candidates[0].bytes, c.bytes < 0 ? walked : c.bytes) << c.output.constData();
        EXPECT_FALSE(result.candidates[0].partial);
        EXPECT_EQ(result.candidates[0].identity, FileIdentity::read(folder));
    }
}

TEST(CleanMeasurementPool, AFolderReplacedWhileDuRanIsWalkedInstead) {
    TempHome home;
    const QString device = home.file(QStringLiteral("Library/Developer/CoreSimulator/Devices/D1"));
    testsupport::makeFolder(device);
    // The fake du swaps the folder for a regular file at the same path and then reports a
    // plausible size. That size belongs to something no longer there, so it must be ignored
    // although the record is well formed.
    ProcessRunnerScope runner([&](const platform::ProcessRequest&) {
        QDir(device).removeRecursively();
        testsupport::writeAllocatedFile(device, 4096);
        return exited(0, QByteArrayLiteral("999999\0"));
    });
    const auto result =
        CleanScanner::measure({ruleAt(device, CleanSafety::review, CleanRule::Simulator{device})}, {}, 22.0);
    ASSERT_EQ(result.candidates.size(), 1);
    EXPECT_EQ(result.candidates[0].bytes, testsupport::allocatedSize(device));
    // A regular file here shows that the identity describes the replacement, not the folder that
    // was there at the start.
    EXPECT_EQ(result.candidates[0].identity->kind, S_IFREG);
}

TEST(CleanMeasurementPool, SystemLogsAreTheSumOfTheirRecordedSizes) {
    TempHome home;
    const QString logs = home.root() + QStringLiteral("/system/private/var/log");
    // This 1 MiB file is on disk but not in the rule, while a.log and b.log are in the rule but
    // never created. A total of 4096 + 8192 = 12288 can therefore come only from the recorded
    // sizes.
    testsupport::writeAllocatedFile(logs + QStringLiteral("/big.log"), 1 << 20);
    const CleanRule rule =
        ruleAt(logs, CleanSafety::safe,
               CleanRule::SystemLogs{{{logs + "/a.log", 4096, "1:2:3:4"}, {logs + "/b.log", 8192, "1:3:3:4"}}});
    const auto result = CleanScanner::measure({rule}, {}, 22.0);
    ASSERT_EQ(result.candidates.size(), 1);
    EXPECT_EQ(result.candidates[0].bytes, 12288);
    EXPECT_FALSE(result.candidates[0].partial);
    EXPECT_EQ(result.candidates[0].identity, FileIdentity::read(logs));
}

TEST(CleanMeasurementPool, TheDeadlineCutsOffTakenAndUntakenRulesApart) {
    TempHome home;
    QList<CleanRule> rules;
    for (int i = 0; i < 100; ++i) {
        const QString folder = home.file(QStringLiteral("Projects/p%1/node_modules").arg(i));
        testsupport::makeFolder(folder);
        // The section call drops the last path part, so ".../p3/node_modules" names ".../p3" as
        // its project.
        rules.append(ruleAt(folder, CleanSafety::review, CleanRule::Project{folder.section(u'/', 0, -2)}));
    }
    // The gate and both counters are used by workers that are still blocked when measure returns,
    // so they must stay alive until those workers are done with them.
    Gate release;
    std::atomic<int> started{0};
    std::atomic<int> returned{0};
    ProcessRunnerScope runner([&](const platform::ProcessRequest&) {
        started++;
        release.wait();
        returned++;
        return exited(0, "4");
    });

    // Long enough for all eight workers to have taken a rule before it
    // passes, even on a loaded machine under the thread checker.
    const double deadline = 1.0;
    const double start = platform::uptime();
    const auto result = CleanScanner::measure(rules, {}, deadline);
    const double took = platform::uptime() - start;
    // Opened only after measure has returned, so no held rule can finish before the deadline.
    release.open();
    const double waitLimit = platform::uptime() + 10.0;
    // Checking for eight starts matters because zero returned equals zero started before any
    // worker has run. The time limit keeps a failure from hanging the test.
    while ((returned.load() < started.load() || started.load() < 8) && platform::uptime() < waitLimit)
        std::this_thread::yield();

    EXPECT_GE(took, deadline);
    EXPECT_TRUE(result.timedOut);
    EXPECT_TRUE(result.candidates.isEmpty());
    ASSERT_EQ(result.issues.size(), 100);
    // Issues follow the order of the rules, and rules are taken from the front, so indexes 0 to 7
    // were being read and 8 to 99 were never begun.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(result.issues[i].path, QStringLiteral("~/Projects/p%1/node_modules").arg(i));
        EXPECT_EQ(result.issues[i].phase, QStringLiteral("Measure"));
        EXPECT_FALSE(result.issues[i].domain);
        EXPECT_EQ(result.issues[i].reason,
                  i < 8 ? QStringLiteral("Reading did not finish before the deadline.")
                        : QStringLiteral("The scan reached its deadline before measuring this location."));
    }
    // Eight workers, each stopping after the rule it held: nothing more
    // was started once the pool had completed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The gate is open by now, so a worker that took another rule would pass straight through and
    // push this count above eight.
    EXPECT_EQ(started.load(), 8);
}

TEST(CleanMeasurementPool, CompletesOnceWhenTheLastWorkerAndTheDeadlineRace) {
    TempHome home;
    QList<CleanRule> rules;
    for (int i = 0; i < 3; ++i) {
        const QString file = home.file(QStringLiteral("f%1").arg(i));
        testsupport::writeAllocatedFile(file, 4096);
        rules.append(ruleAt(file));
    }
    // Timing decides which side completes first, so repeated rounds give both orders a chance to
    // occur.
    for (int round = 0; round < 30; ++round) {
        std::atomic<int> resumed{0};
        Gate done;
        auto pool =
            std::make_shared<CleanMeasurementPool>(rules, QList<CleanActiveApp>{}, [&](CleanMeasurementPool::Result) {
                // Opens the gate on the first call only; a second call would still be counted and
                // fail the check below.
                if (++resumed == 1) done.open();
            });
        pool->start();
        // Stands in for the deadline, landing while the three small files may be unmeasured, half
        // done or finished.
        pool->complete();
        // If a worker won the race, its callback may still be running when complete returns here,
        // so the count can't be read yet.
        done.wait();
        // A late call on a pool that has already completed must not deliver a second result.
        pool->complete();
        EXPECT_EQ(resumed.load(), 1);
    }
}

}  // namespace
