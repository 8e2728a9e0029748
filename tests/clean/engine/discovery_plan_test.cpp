/*
 * Checks how the clean scan decides where to look and how it joins what each place reports. A
 * location's position in the label list is also its key in the result map and its argument to
 * `report`, so ordering and missing reports are judged by index and not by arrival. The merge
 * tests call the static `merge` on hand-made maps. The `discover` tests run real probes against a
 * deadline, and the last test races threads on one plan.
 */
#include "clean/engine/discovery_plan.h"

#include "clean/engine/project_roots.h"
#include "platform/clock.h"
#include "platform/system_root.h"
#include "tests/clean/engine/scan_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

// The title is the last path component, so "/h/shared" gets the title "shared". The merge tests
// pass an `Orphan` validation where the kind of rule matters and take plain `File` elsewhere.
CleanRule rule(const QString& url, const CleanRule::Validation& validation = CleanRule::File{}) {
    return CleanRule{url,          url.section(u'/', -1), CleanGroup::app, CleanSafety::safe,
                     std::nullopt, std::nullopt,          validation};
}

// Keeps list order, so a comparison of these lists checks the order of the merged rules as well as
// which ones survived.
QStringList urls(const QList<CleanRule>& rules) {
    QStringList list;
    for (const CleanRule& r : rules) list << r.url;
    return list;
}

TEST(CleanDiscoveryPlan, LocationsAreTheFixedPlacesThenInstallersThenEveryProjectRoot) {
    // A Linux system: the log folder the scan reads, and names, is /var/log.
    TempHome home;
    // The substitute system tree sits under the temp root. Only var/log exists in it at first,
    // which is what makes the fourth label "/var/log" here and lets the end of the test change it
    // by adding one folder.
    const QString system = home.root() + QStringLiteral("/system");
    testsupport::makeFolder(system + QStringLiteral("/var/log"));
    platform::testing::setSystemRoot(system);
    const QStringList fixed{"~/Library/Caches", "~/Library/Developer", "~/Library/Application Support", "/var/log",
                            "~/.Trash"};
    const auto without = CleanScanner::discoveryLocations({}, false);
    const auto with = CleanScanner::discoveryLocations({}, true);
    // Five fixed places and fifteen project roots make 20; the flag adds one installers entry for
    // 21. These are ASSERTs because the loops below index the lists up to those sizes.
    ASSERT_EQ(without.size(), 20);
    ASSERT_EQ(with.size(), 21);
    ASSERT_EQ(CleanScanner::projectRoots().size(), 15);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(without[i].label, fixed[i]);
        EXPECT_EQ(with[i].label, fixed[i]);
    }
    // The installers entry takes index 5, which moves the project roots from 5 + i to 6 + i. With
    // i = 0, `without[5]` and `with[6]` must carry the same label.
    EXPECT_EQ(with[5].label, QStringLiteral("~/Downloads and ~/Desktop"));
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(without[5 + i].label, QStringLiteral("~/") + CleanScanner::projectRoots()[i]);
        EXPECT_EQ(with[6 + i].label, without[5 + i].label);
    }
    // Index 13 is project root 8 and index 16 is project root 11. The two labels differ only in
    // case, and both stay in the list.
    EXPECT_EQ(without[13].label, QStringLiteral("~/Workspace"));
    EXPECT_EQ(without[16].label, QStringLiteral("~/workspace"));

    // A system shaped like macOS keeps its own name for the folder.
    testsupport::makeFolder(system + QStringLiteral("/private/var/log"));
    EXPECT_EQ(CleanScanner::discoveryLocations({}, false)[3].label, QStringLiteral("/private/var/log"));
    // The system root override outlives this test's locals, so it has to be put back before other
    // tests run.
    platform::testing::setSystemRoot(QString());
}

TEST(CleanDiscoveryPlan, MergeKeepsAPathWithTheEarlierLocationWhoeverReportedFirst) {
    const QStringList labels{"first", "second"};
    std::map<int, CleanDiscoveryPlan::Result> found;
    // Index 1 is filled before index 0 to show that insertion order has no effect. Location 0
    // gives "/h/a" and "/h/shared"; location 1 then adds just "/h/b", because its "/h/shared" is
    // already taken.
    found[1] = {{rule("/h/shared"), rule("/h/b")}, {}, false};
    found[0] = {{rule("/h/a"), rule("/h/shared")}, {}, false};
    // Both copies of "/h/shared" have the same URL, so a changed title on location 0's copy is
    // what shows which of them survived.
    found[0].rules[1].title = QStringLiteral("first's");
    const auto merged = CleanDiscoveryPlan::merge(labels, found);
    EXPECT_EQ(urls(merged.rules), (QStringList{"/h/a", "/h/shared", "/h/b"}));
    EXPECT_EQ(merged.rules[1].title, QStringLiteral("first's"));
    EXPECT_TRUE(merged.issues.isEmpty());
    EXPECT_FALSE(merged.limited);
}

TEST(CleanDiscoveryPlan, MergeDropsAnOrphanFolderThatHoldsAnItemKeptBefore) {
    const QStringList labels{"caches", "leftovers"};
    std::map<int, CleanDiscoveryPlan::Result> found;
    // The kept Cache folder lies inside the orphan com.gone.app, so that orphan is dropped;
    // removing it would take the kept item along. The orphan com.gone.app2 merely shares leading
    // text with that path and stays, so containment has to be tested by whole path components.
    found[0] = {{rule("/h/Library/Caches/com.gone.app/Cache"), rule("/h/Library/Logs")}, {}, false};
    found[1] = {{rule("/h/Library/Caches/com.gone.app", CleanRule::Orphan{"com.gone.app"}),
                 rule("/h/Library/Logs/com.gone.other", CleanRule::Orphan{"com.gone.other"}),
                 rule("/h/Library/Caches/com.gone.app2", CleanRule::Orphan{"com.gone.app2"})},
                {},
                false};
    const auto merged = CleanDiscoveryPlan::merge(labels, found);
    // Nested inside a kept rule is not what this check looks for.
    EXPECT_EQ(urls(merged.rules), (QStringList{"/h/Library/Caches/com.gone.app/Cache", "/h/Library/Logs",
                                               "/h/Library/Logs/com.gone.other", "/h/Library/Caches/com.gone.app2"}));
}

TEST(CleanDiscoveryPlan, MergeTurnsAMissingLocationIntoADiscoverIssue) {
    const QStringList labels{"~/Library/Caches", "~/Sites", "~/Code"};
    const CleanScanIssue unreadable{"~/Library/Caches/x", "List directory", "Permission denied", "NSPOSIXErrorDomain",
                                    13};
    // Index 1 gets no entry at all, which is how a location that did not report in time looks to
    // `merge`. Index 0 reports an issue of its own, and index 2 reports that it was cut short.
    std::map<int, CleanDiscoveryPlan::Result> found;
    found[0] = {{}, {unreadable}, false};
    found[2] = {{}, {}, true};
    const auto merged = CleanDiscoveryPlan::merge(labels, found);
    const CleanScanIssue late{"~/Sites", "Discover", "Directory discovery reached its time limit.", std::nullopt,
                              std::nullopt};
    // The reported issue comes first and the generated one second, following the order of the
    // labels. The generated issue uses the label as its path and has no error domain or code.
    EXPECT_EQ(merged.issues, (QList<CleanScanIssue>{unreadable, late}));
    EXPECT_TRUE(merged.limited);

    // An empty result still counts as a report, so "~/Sites" is no longer late. With location 2's
    // flag cleared as well, `limited` turns false even though location 0 still carries an issue:
    // an issue alone does not set it.
    found[1] = {};
    found[2].limited = false;
    EXPECT_FALSE(CleanDiscoveryPlan::merge(labels, found).limited);
}

TEST(CleanDiscoveryPlan, GoesOnAtOnceWhenEveryLocationHasReported) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/A")));
    QList<CleanDiscoveryLocation> locations;
    for (int i = 0; i < 20; ++i) {
        // Eighteen of the twenty probes do nothing, and still count as having reported. `i` is
        // captured by value because the probes run after the loop has ended.
        locations.append({QStringLiteral("location %1").arg(i), [i](Discovery& discovery) {
                              if (i == 3)
                                  discovery.add(QStringLiteral("Library/Caches/A"), QStringLiteral("A"),
                                                CleanGroup::app, CleanSafety::safe);
                              if (i == 7) discovery.projectScanLimited = true;
                          }});
    }
    // The budget is 8 seconds, so finishing in under 4 shows that `discover` returns on the last
    // report and does not sit out its deadline.
    const double start = platform::uptime();
    const auto result = CleanScanner::discover(locations, 8.0);
    EXPECT_LT(platform::uptime() - start, 4.0);
    EXPECT_EQ(urls(result.rules), QStringList{home.file(QStringLiteral("Library/Caches/A"))});
    EXPECT_TRUE(result.issues.isEmpty());
    EXPECT_TRUE(result.limited);  // from the project walk's own limit
}

TEST(CleanDiscoveryPlan, AProbePastTheDeadlineIsAnIssueAndItsRulesNeverArrive) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Slow")));
    testsupport::makeFolder(home.file(QStringLiteral("Quick")));
    // `release` holds the slow probe until after the deadline. `slowDone` lets the test wait for
    // that probe to finish, because its lambda refers to both gates on this stack.
    Gate release;
    Gate slowDone;
    const QList<CleanDiscoveryLocation> locations{
        {QStringLiteral("~/Quick"),
         [](Discovery& d) { d.add(QStringLiteral("Quick"), QStringLiteral("Q"), CleanGroup::app, CleanSafety::safe); }},
        {QStringLiteral("~/Slow"),
         [&](Discovery& d) {
             release.wait();
             d.add(QStringLiteral("Slow"), QStringLiteral("S"), CleanGroup::app, CleanSafety::safe);
             slowDone.open();
         }},
    };
    const double start = platform::uptime();
    // One location is still outstanding, so the call has to use its full 0.3 seconds. The probe
    // cannot end before `release` opens, so returning at all proves that `discover` does not wait
    // for it.
    const auto result = CleanScanner::discover(locations, 0.3);
    const double took = platform::uptime() - start;
    // Opening the gate after `discover` has returned makes the slow `add` run too late for
    // `result`. The wait that follows keeps the gates and the temp home alive until the probe is
    // done with them.
    release.open();
    slowDone.wait();

    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(urls(result.rules), QStringList{home.file(QStringLiteral("Quick"))});
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues[0].path, QStringLiteral("~/Slow"));
    EXPECT_EQ(result.issues[0].phase, QStringLiteral("Discover"));
    EXPECT_EQ(result.issues[0].reason, QStringLiteral("Directory discovery reached its time limit."));
    EXPECT_TRUE(result.limited);
}

TEST(CleanDiscoveryPlan, ResumesItsWaiterExactlyOnceUnderRacingTriggers) {
    // Which thread triggers the callback depends on scheduling, so the race is repeated fifty
    // times.
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> resumed{0};
        // Four labels receive four reports while two further threads call `complete`, so either
        // the last report or a completion may resume the waiter. The count is atomic because the
        // callback can run on different threads, and each thread holds its own `shared_ptr` to the
        // plan.
        auto plan = std::make_shared<CleanDiscoveryPlan>(QStringList{"a", "b", "c", "d"},
                                                         [&](CleanDiscoveryPlan::Result) { resumed++; });
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) threads.emplace_back([plan, i] { plan->report(i, {}); });
        threads.emplace_back([plan] { plan->complete(); });
        threads.emplace_back([plan] { plan->complete(); });
        for (std::thread& thread : threads) thread.join();
        // With the threads joined, a repeated report for index 0 and another `complete` must both
        // be ignored, which leaves the count at 1.
        plan->report(0, {});
        plan->complete();
        EXPECT_EQ(resumed.load(), 1);
    }
}

}  // namespace
