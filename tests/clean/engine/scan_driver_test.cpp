/*
 * Tests the scan driver from its pure ordering and merging steps up to whole scans on real
 * threads. measuringOrder and assembleReport are fed hand-made lists, so their results depend on
 * no disk or timing. The scan tests pass in their own discovery probes and use gates to decide
 * when a probe may finish. Probes can outlive the scan that started them and hold references to a
 * test's locals, so each such test waits for its probe before it returns. The last test checks
 * that work moved to another thread keeps the cancellation state of the caller's job.
 */
#include "clean/engine/scan_driver.h"

#include "tests/clean/engine/scan_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include "clean/engine/scan_work.h"
#include "platform/cancellation.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

CleanRule ruleNamed(const QString& url, const QString& title, CleanSafety safety = CleanSafety::review) {
    return CleanRule{url, title, CleanGroup::app, safety, std::nullopt, std::nullopt, CleanRule::File{}};
}

CleanCandidate candidate(const QString& url, const QString& title, std::int64_t bytes) {
    return CleanCandidate{ruleNamed(url, title), bytes, false, std::nullopt, std::nullopt};
}

QStringList urls(const QList<CleanCandidate>& candidates) {
    QStringList list;
    for (const CleanCandidate& c : candidates) list << c.rule.url;
    return list;
}

// Only safe rules move ahead. Review and managed rules stay mixed as found, so r1, s1, m1, s2, r2
// becomes s1, s2 and then r1, m1, r2.
TEST(CleanScanDriver, SafeRulesAreMeasuredFirstEachPartInFoundOrder) {
    const QList<CleanRule> found{ruleNamed("/r1", "r1", CleanSafety::review), ruleNamed("/s1", "s1", CleanSafety::safe),
                                 ruleNamed("/m1", "m1", CleanSafety::managed),
                                 ruleNamed("/s2", "s2", CleanSafety::safe),
                                 ruleNamed("/r2", "r2", CleanSafety::review)};
    QStringList order;
    for (const CleanRule& rule : CleanScanner::measuringOrder(found)) order << rule.url;
    EXPECT_EQ(order, (QStringList{"/s1", "/s2", "/r1", "/m1", "/r2"}));
}

// Larger sizes come first. At 100 bytes the two rows titled Cache are split by path, and Cache 2
// precedes Cache 10 because digits compare as numbers.
TEST(CleanScanDriver, CandidatesBySizeThenTitleInFinderOrderThenPath) {
    CleanMeasurementPool::Result measured;
    measured.candidates = {
        candidate("/b/cache", "Cache", 100),
        candidate("/x", "Cache 10", 100),
        candidate("/a/cache", "Cache", 100),
        candidate("/y", "Cache 2", 100),
        candidate("/big", "Zebra", 5000),
        candidate("/upper", "Logs", 50),
        candidate("/lower", "logs", 50),  // the same to the collator: kept in finishing order
        candidate("/\u00e9", "e\u0301", 10),
        candidate("/e\u0301", "\u00e9", 10),
        // By scalar value, not by UTF-16 unit: U+FF5E before U+1F600.
        candidate("/\U0001F600", "Same", 7),
        candidate("/\uFF5E", "Same", 7),
    };
    const CleanReport report = CleanScanner::assembleReport({}, measured);
    // The two accented rows also keep their finishing order: comparing raw characters would put
    // the path starting with a plain e (U+0065) before U+00E9. In the last pair, U+1F600 begins
    // with the unit D83D, which is below FF5E, so comparing UTF-16 units would swap them.
    EXPECT_EQ(urls(report.candidates), (QStringList{"/big", "/a/cache", "/b/cache", "/y", "/x", "/upper", "/lower",
                                                    "/\u00e9", "/e\u0301", "/\uFF5E", "/\U0001F600"}));
    EXPECT_FALSE(report.limitReached);
}

// Discovery issues are merged before measurement issues, so for the Caches path the listing error
// stays and the measuring error is dropped. The repeated Logs issue is reduced to one the same
// way.
TEST(CleanScanDriver, OneIssuePerPathTheFirstWinningWhateverItsPhase) {
    const CleanScanIssue listing{"~/Library/Caches", "List directory", "Permission denied", "NSPOSIXErrorDomain", 13};
    const CleanScanIssue measuring{"~/Library/Caches", "Measure", "Operation not permitted", "NSPOSIXErrorDomain", 1};
    const CleanScanIssue other{"~/Library/Logs", "Measure", "Reading did not finish before the deadline.", std::nullopt,
                               std::nullopt};
    CleanDiscoveryPlan::Result discovered{{}, {listing}, false};
    CleanMeasurementPool::Result measured{{}, {measuring, other, other}, false};
    const CleanReport report = CleanScanner::assembleReport(discovered, measured);
    EXPECT_EQ(report.issues, (QList<CleanScanIssue>{listing, other}));

    struct Case {
        bool limited;
        bool timedOut;
    };
    // Either flag alone is enough to mark the report as limited, and only the case with neither
    // leaves it unmarked.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        discovered.limited = c.limited;
        measured.timedOut = c.timedOut;
        EXPECT_EQ(CleanScanner::assembleReport(discovered, measured).limitReached, c.limited || c.timedOut);
    }
}

// The late probe stays blocked until scan has returned, so only a deadline can end the wait for
// it. What the other location found must still be measured and reported.
TEST(CleanScanDriver, AScanRunsEveryStageAndLeavesALateProbeOut) {
    TempHome home;
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Library/Caches/Small/f")), 4096);
    // Much larger than the 4096 bytes of Small, so the expected order follows from size and not
    // from the order in which the folder is listed.
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Library/Caches/Large/f")), 256 * 1024);
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Late/f")), 4096);
    Gate release;
    Gate lateDone;
    const QList<CleanDiscoveryLocation> locations{
        {QStringLiteral("~/Library/Caches"),
         [](Discovery& d) {
             for (const QString& child : d.children(QStringLiteral("Library/Caches")))
                 d.add(CleanScanner::FileURL{child}, child.section(u'/', -1), CleanGroup::app, CleanSafety::safe,
                       QStringLiteral("com.example.small"));
         }},
        {QStringLiteral("~/Late"),
         [&](Discovery& d) {
             // From here on the probe runs after scan has returned and still uses d, so the driver
             // has to keep that object alive for it.
             release.wait();
             d.add(QStringLiteral("Late"), QStringLiteral("Late"), CleanGroup::app, CleanSafety::safe);
             lateDone.open();
         }},
    };
    const QList<CleanActiveApp> active{{QStringLiteral("com.example.small"), QStringLiteral("Small")}};
    const CleanReport report = CleanScanner::scan(locations, active, {0.5, 5.0});
    release.open();
    // The probe refers to both gates on this stack frame, so leaving before it ends would let it
    // touch destroyed objects.
    lateDone.wait();

    EXPECT_EQ(urls(report.candidates), (QStringList{home.file(QStringLiteral("Library/Caches/Large")),
                                                    home.file(QStringLiteral("Library/Caches/Small"))}));
    // Both folders were added with the same app identifier, so the largest row gets the active app
    // as owner too. value(0) gives a default candidate if the list is empty, which fails the check
    // without an out-of-range access.
    EXPECT_EQ(report.candidates.value(0).owner, active[0]);
    ASSERT_EQ(report.issues.size(), 1);
    EXPECT_EQ(report.issues[0].path, QStringLiteral("~/Late"));
    EXPECT_EQ(report.issues[0].phase, QStringLiteral("Discover"));
    EXPECT_TRUE(report.limitReached);
}

// Both limits are 600, far beyond the probe's own limit of 10 seconds, so it is cancellation and
// not a deadline that has to end this scan.
TEST(CleanScanDriver, ACancelledScanEndsItsProbesAndStopsWaiting) {
    TempHome home;
    std::atomic<bool> probeSawCancel = false;
    Gate probeEnded;
    const QList<CleanDiscoveryLocation> locations{
        {QStringLiteral("~/Slow"),
         [&](Discovery&) {
             // Stands for a walk: it polls its job's flag, as the walks do.
             const double giveUp = platform::uptime() + 10.0;
             // The time limit keeps a broken cancellation from hanging the test: the loop then
             // ends with the flag unset and the check on probeSawCancel fails.
             while (!platform::isCurrentJobCancelled() && platform::uptime() < giveUp)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             probeSawCancel = platform::isCurrentJobCancelled();
             probeEnded.open();
         }},
    };
    const platform::CancellationToken task;
    std::optional<CleanReport> report;
    std::thread scanning([&] {
        const platform::CancellationScope job(task);
        report = CleanScanner::scan(locations, {}, {600.0, 600.0});
    });
    // Gives the scan time to get its probe running before the cancel. The wait on probeEnded
    // further down ends only if the probe has run.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    task.cancel();
    scanning.join();
    // Joining the scanning thread is not enough, because a cancelled scan may return while its
    // probe is still winding down.
    probeEnded.wait();

    EXPECT_TRUE(probeSawCancel);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->candidates.isEmpty());
}

// The starting value of -1 stands for work that never ran, 0 for work that saw no cancel and 1 for
// work that saw it.
TEST(CleanScanDriver, WorkHandedToOtherThreadsBelongsToTheCallersJob) {
    const platform::CancellationToken task;
    task.cancel();
    std::atomic<int> seen = -1;
    Gate done;
    {
        const platform::CancellationScope job(task);
        CleanScanWork::async([&] {
            seen = platform::isCurrentJobCancelled() ? 1 : 0;
            done.open();
        });
    }
    // Waiting outside the block lets the caller's scope end first, so the work must carry the job
    // itself and not look back at the caller's thread.
    done.wait();
    EXPECT_EQ(seen, 1);

    // With no scope active, new work must not inherit the cancelled job of earlier work, even if
    // it lands on the same thread.
    std::atomic<int> outside = -1;
    Gate outsideDone;
    CleanScanWork::async([&] {
        outside = platform::isCurrentJobCancelled() ? 1 : 0;
        outsideDone.open();
    });
    outsideDone.wait();
    EXPECT_EQ(outside, 0);
}

}  // namespace
