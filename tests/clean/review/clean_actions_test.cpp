/*
 * Exercises the actions behind the cleaning page: starting and cancelling a scan, choosing the
 * first selection, writing the audit file, adding exclusions and asking for confirmation. Scans
 * run on a background pool, so the fixture replaces the scanner with one that stops at a gate, and
 * a test opens the gate when it wants the result. Results then reach the workspace through the
 * event loop, which is why tests wait with the Qt helpers and do not block. The preselection and
 * confirmation texts are computed from plain candidates and need no workspace.
 */
#include "clean/review/clean_actions.h"

#include "tests/clean/engine/scan_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/background_work.h"
#include "workspace/user_defaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// With the default arguments the item meets the conditions for preselection: safe, identified,
// complete and without an owner. Tests spoil one of these at a time. The title is the last part of
// the path.
CleanCandidate item(const QString& url, CleanSafety safety = CleanSafety::safe, CleanGroup group = CleanGroup::app) {
    CleanCandidate made;
    made.rule.url = url;
    made.rule.title = url.section(u'/', -1);
    made.rule.group = group;
    made.rule.safety = safety;
    made.bytes = 1000;
    // Preselection skips a candidate without an identity, so one is always filled in. The numbers
    // are arbitrary.
    made.identity = FileIdentity{1, 1, S_IFDIR};
    return made;
}

CleanReport reportOf(QList<CleanCandidate> candidates) {
    CleanReport report;
    report.candidates = std::move(candidates);
    return report;
}

// A scan that waits at a gate until the test lets it report.
struct HeldScan {
    // Gate and flag are shared pointers, so the copy taken by the scanner and the one in the
    // fixture's list refer to the same objects. That is how a test opens the gate of a running
    // scan and later reads what it saw.
    CleanReport report;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<bool>> sawCancel = std::make_shared<std::atomic<bool>>(false);
};

class CleanActionsTest : public shelltest::ShellTest {
protected:
    // Keeps the applications really running on the machine out of the scans.
    CleanActionsTest() {
        CleanActions::testing::setActiveApps([] { return QList<CleanActiveApp>{}; });
    }
    // The order matters. Gates open first, or the wait for the pool would never end; pending
    // events are then delivered while the workspace still exists; the hooks, which refer to this
    // fixture, are reset last.
    ~CleanActionsTest() override {
        for (const HeldScan& scan : scans_) scan.gate->open();
        BackgroundWork::pool().waitForDone();
        QCoreApplication::processEvents();
        CleanActions::testing::setScanner({});
        CleanActions::testing::setActiveApps({});
    }

    // Each scan started from now on takes the next held scan in turn. The
    // turn is taken when the scan starts, on the GUI thread (where the
    // running applications are read), not when its job runs.
    void holdScans(QList<CleanReport> reports) {
        // Hold at least as many reports as the test starts scans. A scan beyond the list gets a
        // default HeldScan, whose gate no one else can reach to open.
        for (CleanReport& report : reports) scans_.append(HeldScan{std::move(report)});
        // The turn number travels as the id of a made-up active application: the first scan sees
        // "0", the second "1". The counter is behind a shared pointer so that copies of the
        // function go on counting together.
        CleanActions::testing::setActiveApps([next = std::make_shared<int>(0)] {
            return QList<CleanActiveApp>{{QString::number((*next)++), QStringLiteral("turn")}};
        });
        CleanActions::testing::setScanner(
            [this](const QList<CleanActiveApp>& active, bool, const TaskHandle& task) {
                // Copied on the worker thread. The index comes from the id handed over at the
                // start, so a late job still finds its own report.
                const HeldScan scan = scans_.value(active.value(0).id.toInt());
                scan.gate->wait();
                *scan.sawCancel = task.isCancelled();
                // Counted after the cancel flag is stored, so a test that has seen the count rise
                // can read sawCancel.
                ++scansRun;
                return scan.report;
            });
    }

    // Runs the event loop while waiting, since the result is delivered to the GUI thread. Gives
    // false after five seconds.
    bool waitForScanEnd() {
        return QTest::qWaitFor([this] { return !workspace().cleanScanning(); }, 5000);
    }

    QList<HeldScan> scans_;
    // Atomic because the workers raise it while the test reads it.
    std::atomic<int> scansRun = 0;
};

TEST_F(CleanActionsTest, TwoQuickPressesStartOneScanAndItsResultIsKeptWithTheSafeItemsSelected) {
    Workspace& ws = workspace();
    // Leftovers from earlier work, which a new scan must clear.
    ws.cleanOutcome.set(QStringLiteral("3 items deleted."));
    ws.statusLine.set(QStringLiteral("old"));
    const CleanCandidate safe = item("/h/safe");
    holdScans({reportOf({safe, item("/h/review", CleanSafety::review)})});

    CleanActions::scanClean(ws);
    // The first scan is still held at its gate, so this press must be ignored.
    CleanActions::scanClean(ws);
    EXPECT_TRUE(ws.cleanScanning());
    EXPECT_TRUE(ws.cleanTask().has_value());
    EXPECT_EQ(ws.cleanOutcome(), std::nullopt);
    EXPECT_EQ(ws.statusLine(), std::nullopt);
    EXPECT_FALSE(ws.busy());  // a scan is no background job

    scans_[0].gate->open();
    ASSERT_TRUE(waitForScanEnd());
    // Lets the pool run dry before counting, so that a second job, had there been one, would be
    // included.
    BackgroundWork::pool().waitForDone();
    EXPECT_EQ(scansRun, 1);
    EXPECT_FALSE(ws.cleanTask().has_value());
    ASSERT_TRUE(ws.cleanReport().has_value());
    EXPECT_EQ(ws.cleanReport()->candidates.size(), 2);
    // Only the safe item is selected, though the report keeps both.
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/safe"});
}

TEST_F(CleanActionsTest, BusyRefusesAScan) {
    Workspace& ws = workspace();
    holdScans({reportOf({})});
    // Busy blocks a scan, while a scan does not itself set busy, as the test before this one
    // shows.
    ws.busy.set(true);
    CleanActions::scanClean(ws);
    EXPECT_FALSE(ws.cleanScanning());
    EXPECT_FALSE(ws.cleanTask().has_value());
}

TEST_F(CleanActionsTest, ACancelledScanChangesNothingAndDoesNotDisturbTheNextOne) {
    Workspace& ws = workspace();
    ws.reviewingClean.set(true);
    holdScans({reportOf({item("/h/first")}), reportOf({item("/h/second")})});

    CleanActions::scanClean(ws);
    // Closing takes effect at once in the workspace, although the worker is still waiting at its
    // gate.
    CleanActions::closeClean(ws);
    EXPECT_FALSE(ws.cleanScanning());
    EXPECT_FALSE(ws.cleanTask().has_value());
    EXPECT_FALSE(ws.reviewingClean());

    CleanActions::scanClean(ws);
    EXPECT_TRUE(ws.cleanScanning());
    // The cancelled scan reports while the new one runs: it is dropped.
    scans_[0].gate->open();
    // The first job has passed its gate, but its result may still be queued for the GUI thread.
    // The short wait that follows gives the event loop time to deliver it, so that a result not
    // dropped would show up below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return scansRun == 1; }, 5000));
    QTest::qWait(20);
    EXPECT_TRUE(*scans_[0].sawCancel);
    EXPECT_TRUE(ws.cleanScanning());
    EXPECT_FALSE(ws.cleanReport().has_value());
    EXPECT_TRUE(ws.selected().isEmpty());

    scans_[1].gate->open();
    ASSERT_TRUE(waitForScanEnd());
    // Cancelling belongs to one scan's task and must not leak into the next.
    EXPECT_FALSE(*scans_[1].sawCancel);
    ASSERT_TRUE(ws.cleanReport().has_value());
    EXPECT_EQ(ws.cleanReport()->candidates.value(0).rule.url, QStringLiteral("/h/second"));
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/second"});
}

TEST_F(CleanActionsTest, AScanFromTheReviewKeepsItOpen) {
    Workspace& ws = workspace();
    // An earlier result is on show, as when the user rescans from within the review.
    ws.cleanReport.set(reportOf({item("/h/old")}));
    ws.reviewingClean.set(true);
    holdScans({reportOf({item("/h/new")})});
    CleanActions::scanClean(ws);
    scans_[0].gate->open();
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_TRUE(ws.reviewingClean());
}

// Each candidate that is left out fails exactly one condition, so a lost check shows up as its
// path in the result. Trash items are chosen like others when they are safe.
TEST(CleanPreselection, OnlySafeUnownedCompleteIdentifiedItemsAnyRemovalMode) {
    CleanCandidate owned = item("/owned");
    owned.owner = CleanActiveApp{"com.example.app", "Example"};
    CleanCandidate partial = item("/partial");
    partial.partial = true;
    CleanCandidate unidentified = item("/unidentified");
    unidentified.identity.reset();
    const CleanCandidate trash = item("/trash", CleanSafety::safe, CleanGroup::trash);
    const QSet<QString> chosen = CleanActions::preselection(
        {item("/safe"), item("/review", CleanSafety::review), item("/managed", CleanSafety::managed), owned, partial,
         unidentified, trash});
    EXPECT_EQ(chosen, (QSet<QString>{"/safe", "/trash"}));
}

TEST_F(CleanActionsTest, PreselectionSkipsWhatTheExclusionsHide) {
    Workspace& ws = workspace();
    // An entry beginning with "type:" hides items by their rule type and not by path.
    ws.setExclusions({QStringLiteral("type:pip")});
    CleanCandidate pip = item("/h/.cache/pip");
    pip.rule.type = QStringLiteral("pip");
    holdScans({reportOf({pip, item("/h/.cache/other")})});
    CleanActions::scanClean(ws);
    scans_[0].gate->open();
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(ws.cleanReport()->candidates.size(), 2);  // kept unfiltered
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/.cache/other"});
}

TEST_F(CleanActionsTest, TheAuditIsWrittenOnlyForAnAbsolutePathAndACompletedScan) {
    Workspace& ws = workspace();
    // Placed in the root of the temporary tree, not in the home, so it cannot be confused with the
    // home's audit.json checked below.
    const QString absolute = home.root() + QStringLiteral("/audit.json");
    struct Case {
        const char* what;
        QVariant stored;
        bool written;
    };
    const Case cases[] = {
        {"absolute", absolute, true},
        {"home-relative", QStringLiteral("~/audit.json"), false},
        {"relative", QStringLiteral("audit.json"), false},
        {"empty", QString(), false},
        {"not text", 7, false},
        {"unset", QVariant(), false},
    };
    // Seven reports: one for each of the six cases and one for the cancelled scan at the end.
    QList<CleanReport> reports;
    for (int i = 0; i < 7; ++i)
        reports.append(reportOf({item(home.file("pip")), item(home.file("log"), CleanSafety::review)}));
    holdScans(reports);
    int index = 0;
    for (const Case& c : cases) {
        // Removes the file of the case before, so that its existence speaks for this scan alone.
        QFile::remove(absolute);
        // An invalid QVariant stands for a missing setting. The empty case holds a null QString,
        // which is still a valid variant and is therefore stored.
        if (c.stored.isValid())
            UserDefaults::standard().setValue(QStringLiteral("CleanScanAuditPath"), c.stored);
        else
            UserDefaults::standard().remove(QStringLiteral("CleanScanAuditPath"));
        CleanActions::scanClean(ws);
        // After the loop the index is 6, the position of the report kept for the cancelled scan.
        scans_[index++].gate->open();
        ASSERT_TRUE(waitForScanEnd());
        // Drains the pool before looking for the file, so a write still running there has
        // finished.
        BackgroundWork::pool().waitForDone();
        EXPECT_EQ(QFile::exists(absolute), c.written) << c.what;
        // Shows that "~" is not expanded to the home folder.
        EXPECT_FALSE(QFile::exists(home.file("audit.json"))) << c.what;
        if (!c.written) continue;
        // The whole report, with the scan's selection marked.
        QFile audit(absolute);
        ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
        // Rows follow the order of the report: the safe item first, then the one for review, which
        // is not preselected.
        const QJsonArray rows = QJsonDocument::fromJson(audit.readAll()).object().value("rows").toArray();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_TRUE(rows[0].toObject().value("selected").toBool());
        EXPECT_FALSE(rows[1].toObject().value("selected").toBool());
    }

    // A cancelled scan writes none.
    UserDefaults::standard().setValue(QStringLiteral("CleanScanAuditPath"), absolute);
    QFile::remove(absolute);
    CleanActions::scanClean(ws);
    CleanActions::closeClean(ws);
    scans_[index].gate->open();
    // Six completed scans plus the cancelled one. Once the count is 7 that job has passed its
    // gate, and the waits below give a wrongly written file time to appear.
    ASSERT_TRUE(QTest::qWaitFor([this] { return scansRun == 7; }, 5000));
    QTest::qWait(20);
    BackgroundWork::pool().waitForDone();
    EXPECT_FALSE(QFile::exists(absolute));
}

TEST_F(CleanActionsTest, AnExclusionNarrowsTheSelectionAndNeverAddsToIt) {
    Workspace& ws = workspace();
    ws.cleanReport.set(reportOf({item("/h/a"), item("/h/b"), item("/h/c")}));
    // The item c is deliberately left unselected: recomputing the preselection after an exclusion
    // would bring it back, while narrowing gives {a, b} minus a, which is b.
    ws.selected.set({"/h/a", "/h/b"});
    CleanActions::excludeClean(ws, QStringLiteral("/h/a"));
    EXPECT_EQ(ws.exclusions(), QSet<QString>{"/h/a"});
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/b"});
    // Excluding the same path again must not act as a toggle; list and selection stay as they
    // were.
    CleanActions::excludeClean(ws, QStringLiteral("/h/a"));
    EXPECT_EQ(ws.exclusions(), QSet<QString>{"/h/a"});
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/b"});

    // Without a report only the list changes.
    ws.cleanReport.set(std::nullopt);
    CleanActions::excludeClean(ws, QStringLiteral("type:npm"));
    EXPECT_EQ(ws.exclusions(), (QSet<QString>{"/h/a", "type:npm"}));
    // Nothing is selected or dropped, since there is no report to match the new entry against.
    EXPECT_EQ(ws.selected(), QSet<QString>{"/h/b"});
}

TEST_F(CleanActionsTest, TheShellsExcludeActionNarrowsOnceTheCleanActionIsInstalled) {
    Workspace& ws = workspace();
    ws.actions.excludeClean = [&ws](const QString& entry) { CleanActions::excludeClean(ws, entry); };
    ws.cleanReport.set(reportOf({item("/h/a"), item("/h/b")}));
    ws.selected.set({"/h/a", "/h/b"});
    // The entry names the parent folder, so both items below it are hidden and leave the
    // selection.
    ws.actions.excludeClean(QStringLiteral("/h"));
    EXPECT_TRUE(ws.selected().isEmpty());
}

TEST(CleanConfirmation, TitlesMessagesAndActionByCountModeAndKind) {
    const auto named = [](const QString& title) {
        CleanCandidate made = item("/x/" + title);
        made.rule.title = title;
        return made;
    };
    CleanCandidate logs = named("System Logs");
    logs.rule.validation = CleanRule::SystemLogs{};
    CleanCandidate simulator = named("iPhone 15");
    // A simulator shows its type after the title when it has one; the untyped one below shows the
    // title alone.
    simulator.rule.validation = CleanRule::Simulator{"/dev/sim"};
    simulator.rule.type = QStringLiteral("iOS 17.2");
    CleanCandidate untyped = named("iPad");
    untyped.rule.validation = CleanRule::Simulator{"/dev/sim2"};
    const CleanCandidate a = named("A"), b = named("B"), c = named("C"), d = named("D"), e = named("E"),
                         f = named("F");

    struct Case {
        QList<CleanCandidate> items;
        CleanRemoval mode;
        QString title;
        QString message;
    };
    // At most five titles are listed and the rest are counted: six items give "and 1 more", seven
    // give 7 - 5 = 2 more. With system logs among the items a sentence is added, even when the
    // logs themselves fall into the uncounted names. The noun stays "items" for a single one.
    const Case cases[] = {
        {{a}, CleanRemoval::permanent, "Permanently delete 1 selected items?",
         "A. These files cannot be restored from Trash."},
        {{a, b, c}, CleanRemoval::trash, "Move to Trash 3 selected items?",
         "A, B, C. You can restore items moved to Trash."},
        {{a, b, c, d, e, f}, CleanRemoval::permanent, "Permanently delete 6 selected items?",
         "A, B, C, D, E and 1 more. These files cannot be restored from Trash."},
        {{a, b, c, d, e, f, logs}, CleanRemoval::permanent, "Permanently delete 7 selected items?",
         "A, B, C, D, E and 2 more. These files cannot be restored from Trash. System Logs require administrator "
         "approval and are deleted permanently."},
        {{simulator, untyped}, CleanRemoval::trash, "Move to Trash 2 selected items?",
         "iPhone 15 · iOS 17.2, iPad. You can restore items moved to Trash."},
    };
    for (const Case& c : cases) {
        const CleanActions::Confirmation text = CleanActions::confirmation(c.items, c.mode);
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.message, c.message);
        EXPECT_EQ(text.actionTitle, c.mode == CleanRemoval::trash ? "Move to Trash" : "Permanently delete");
    }
}

TEST_F(CleanActionsTest, AConfirmationIsAskedOnlyWhenIdleAndForSomeItems) {
    Workspace& ws = workspace();
    // With nothing to remove there is nothing to ask, even when idle.
    CleanActions::confirmClean(ws, {});
    EXPECT_FALSE(ws.pending().has_value());
    ws.busy.set(true);
    CleanActions::confirmClean(ws, {item("/h/a")});
    EXPECT_FALSE(ws.pending().has_value());
    ws.busy.set(false);
    ws.cleanScanning.set(true);  // a running scan does not stop it
    // The texts follow the removal mode currently set in the workspace.
    ws.cleanRemoval.set(CleanRemoval::trash);
    CleanActions::confirmClean(ws, {item("/h/a")});
    ASSERT_TRUE(ws.pending().has_value());
    EXPECT_EQ(ws.pending()->title, QStringLiteral("Move to Trash 1 selected items?"));
    EXPECT_EQ(ws.pending()->actionTitle, QStringLiteral("Move to Trash"));
    // Neither refusal above leaves a message in the status line.
    EXPECT_EQ(ws.statusLine(), std::nullopt);
}

}  // namespace
