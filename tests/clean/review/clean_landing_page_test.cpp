/*
 * Tests the start page of the cleaning feature as the user meets it: which buttons show before,
 * during and after a scan, what sizes the rows and the review button give, and how keyboard focus
 * and the Return key behave. The page is built inside a real workspace window, and tests either
 * press its buttons or set workspace values and read the page afterwards. Scans are held at a gate
 * by a stub scanner, so the scanning state lasts until a test cancels it or opens the gate.
 */
#include "clean/review/clean_landing_page.h"

#include "clean/review/clean_actions.h"
#include "clean/review/clean_page.h"
#include "design/focus_ring.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_index_row.h"
#include "tests/clean/engine/scan_test_support.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/background_work.h"
#include "workspace/page_area.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

// The group and the size are what the page adds up; the safety is fixed because the tests set the
// selection themselves.
CleanCandidate item(const QString& url, CleanGroup group, std::int64_t bytes) {
    CleanCandidate made;
    made.rule.url = url;
    made.rule.title = url.section(u'/', -1);
    made.rule.group = group;
    made.rule.safety = CleanSafety::safe;
    made.bytes = bytes;
    made.identity = FileIdentity{1, 1, S_IFDIR};
    return made;
}

class CleanLandingTest : public shelltest::ShellTest {
protected:
    // The stub takes its own copy of the gate pointer, so a job still running keeps the gate alive
    // independently of the fixture. It reports an empty result.
    CleanLandingTest() {
        CleanActions::testing::setActiveApps([] { return QList<CleanActiveApp>{}; });
        CleanActions::testing::setScanner([gate = gate](const QList<CleanActiveApp>&, bool, const TaskHandle&) {
            gate->wait();
            return CleanReport{};
        });
    }
    // The gate must open before the pool is waited for, or a held scan would block here for good.
    // Events are processed next, so late results arrive while the workspace still exists.
    ~CleanLandingTest() override {
        gate->open();
        BackgroundWork::pool().waitForDone();
        QCoreApplication::processEvents();
        CleanActions::testing::setScanner({});
        CleanActions::testing::setActiveApps({});
    }

    // The page has to be registered in the catalog before the window is built from it. EXPECT is
    // used since ASSERT works only in functions returning void.
    CleanLandingPage& page() {
        PageCatalog catalog = PageCatalog::standard();
        registerCleanPage(catalog);
        WorkspaceWindow& shown = window(std::move(catalog));
        auto* landing = shown.findChild<CleanLandingPage*>();
        EXPECT_NE(landing, nullptr);
        return *landing;
    }

    // Gives the row values in the order of allCleanGroups, with "-" for a row that shows no size.
    // The managed group comes last.
    static QStringList values(const CleanLandingPage& landing) {
        QStringList shown;
        for (const CleanGroup group : allCleanGroups)
            shown << landing.groupRow(group)->value().value_or(QStringLiteral("-"));
        return shown;
    }

    // Asks whether the widget would be visible if its window were shown, so most tests need not
    // show the window.
    static bool shows(QWidget* widget) { return widget->isVisibleTo(widget->window()); }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(CleanLandingTest, BeforeAScanItOffersTheScanAndListsWhatGetsCheckedWithoutSizes) {
    CleanLandingPage& landing = page();
    EXPECT_TRUE(shows(landing.scanButton()));
    EXPECT_EQ(landing.scanButton()->text(), QStringLiteral("Scan your Mac"));
    EXPECT_FALSE(shows(landing.reviewButton()));
    EXPECT_FALSE(shows(landing.scanAgainButton()));
    EXPECT_FALSE(shows(landing.scanningRow()));
    auto* eyebrow = shelltest::find<KestrinEyebrow>(&landing, QString());
    ASSERT_NE(eyebrow, nullptr);
    EXPECT_EQ(eyebrow->givenText(), QStringLiteral("What gets checked"));
    // One "-" for each of the eight groups: no size is known before a scan.
    EXPECT_EQ(values(landing), QStringList(8, QStringLiteral("-")));
    EXPECT_EQ(landing.groupRow(CleanGroup::managed)->title(), QStringLiteral("Size only"));
}

TEST_F(CleanLandingTest, ScanningShowsCancelThatReturnsToTheStart) {
    CleanLandingPage& landing = page();
    QTest::mouseClick(landing.scanButton(), Qt::LeftButton);
    EXPECT_TRUE(workspace().cleanScanning());
    EXPECT_TRUE(shows(landing.scanningRow()));
    EXPECT_FALSE(shows(landing.scanButton()));
    // The scanner is still waiting at its gate here, so the page returns to the start without
    // waiting for the job to end.
    QTest::mouseClick(landing.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(workspace().cleanScanning());
    EXPECT_TRUE(shows(landing.scanButton()));
    EXPECT_FALSE(shows(landing.reviewButton()));
}

// A scan started from the keyboard hands the focus, with its ring, from
// "Scan your Mac" to "Cancel" while it runs, and from there to "Review …"
// once it ends, never to the row that holds them.
TEST_F(CleanLandingTest, TheKeyboardFollowsTheScanFromButtonToButton) {
    CleanLandingPage& landing = page();
    window().show();
    window().activateWindow();
    // Focus and its ring depend on an active window, which makes this the test that really has to
    // show it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QPushButton* scan = landing.scanButton();
    scan->setFocus(Qt::TabFocusReason);
    // Leaves the button and comes back with real key presses, so that the focus arrives as it does
    // for a keyboard user and the ring is drawn on the button.
    QTest::keyClick(scan, Qt::Key_Backtab);
    QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window().focusWidget(), scan);
    ASSERT_EQ(Kestrin::focusRingTarget(), scan);

    QTest::keyClick(scan, Qt::Key_Space);
    ASSERT_TRUE(workspace().cleanScanning());
    // The pressed button is now hidden. Without a deliberate hand-over Qt would pick some other
    // widget for the focus.
    EXPECT_EQ(window().focusWidget(), landing.cancelButton());
    EXPECT_EQ(Kestrin::focusRingTarget(), landing.cancelButton());

    // The scan ends with an empty report, which is enough for the review button to appear and take
    // the focus.
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !workspace().cleanScanning(); }));
    EXPECT_EQ(window().focusWidget(), landing.reviewButton());
    EXPECT_EQ(Kestrin::focusRingTarget(), landing.reviewButton());
}

TEST_F(CleanLandingTest, AResultShowsTheSelectedSizeAndEveryGroupsTotal) {
    Workspace& ws = workspace();
    const QString home = QDir::homePath();
    CleanReport report;
    report.candidates = {
        item(home + "/Library/Caches/Homebrew/downloads", CleanGroup::developer, 3'000'000),
        item(home + "/Library/Caches/Homebrew/downloads/setup.dmg", CleanGroup::installers, 1'000'000),
        item(home + "/.cache/pip", CleanGroup::developer, 2'000'000),
        item(home + "/Library/Logs/editor.log.1", CleanGroup::app, 400'000),
        item(home + "/Parallels/win.pvm", CleanGroup::managed, 5'000'000),
        item(home + "/Library/Caches/Excluded", CleanGroup::app, 7'000'000),
    };
    // Report, selection and exclusion are in place before the page is built, so this also checks
    // that a new page reads the existing state.
    ws.cleanReport.set(report);
    ws.selected.set({home + "/Library/Caches/Homebrew/downloads", home + "/Library/Caches/Homebrew/downloads/setup.dmg",
                     home + "/Library/Logs/editor.log.1", home + "/Library/Caches/Excluded"});
    ws.setExclusions({home + "/Library/Caches/Excluded"});
    CleanLandingPage& landing = page();

    // The installer inside the downloads folder counts once; the excluded
    // item, though still selected, not at all.
    EXPECT_TRUE(shows(landing.reviewButton()));
    // 3 MB for the downloads folder plus 400 KB for the log is 3.4 MB. The 1 MB installer lies
    // within that folder and the excluded 7 MB are left out.
    EXPECT_EQ(landing.reviewButton()->text(), QStringLiteral("Review 3.4 MB"));
    EXPECT_TRUE(shows(landing.scanAgainButton()));
    EXPECT_FALSE(shows(landing.scanButton()));
    auto* eyebrow = shelltest::find<KestrinEyebrow>(&landing, QString());
    ASSERT_NE(eyebrow, nullptr);
    EXPECT_EQ(eyebrow->givenText(), QStringLiteral("Found on this Mac"));
    // Each group is totalled by itself and regardless of selection: developer is 3 + 2 = 5 MB, and
    // the installer counts as 1 MB in its own group though the folder around it is counted
    // elsewhere. The managed row shows no size here.
    EXPECT_EQ(values(landing),
              (QStringList{"400 KB", "5 MB", "0 KB", "1 MB", "0 KB", "0 KB", "0 KB", "-"}));

    // Deselecting everything reads "0 KB"; an exclusion lowers both at once.
    ws.selected.set({});
    EXPECT_EQ(landing.reviewButton()->text(), QStringLiteral("Review 0 KB"));
    // Goes through the workspace's action, as a click would. Developer falls from 5 MB to 3 MB
    // although pip was not selected.
    ws.actions.excludeClean(home + "/.cache/pip");
    EXPECT_EQ(values(landing).value(1), QStringLiteral("3 MB"));

    // During a rescan the rows keep the old sizes.
    ws.cleanScanning.set(true);
    EXPECT_EQ(values(landing).value(1), QStringLiteral("3 MB"));
    EXPECT_TRUE(shows(landing.scanningRow()));
}

TEST_F(CleanLandingTest, BusyDisablesOnlyTheFirstScan) {
    Workspace& ws = workspace();
    CleanLandingPage& landing = page();
    ws.busy.set(true);
    EXPECT_FALSE(landing.scanButton()->isEnabled());
    // With a report present, even an empty one, the page changes from the first scan button to the
    // other two.
    ws.cleanReport.set(CleanReport{});
    EXPECT_TRUE(landing.scanAgainButton()->isEnabled());
    EXPECT_TRUE(landing.reviewButton()->isEnabled());
    EXPECT_EQ(landing.reviewButton()->text(), QStringLiteral("Review 0 KB"));
    // Zero now means scanned and nothing found, unlike the "-" before any scan.
    EXPECT_EQ(values(landing), (QStringList{"0 KB", "0 KB", "0 KB", "0 KB", "0 KB", "0 KB", "0 KB", "-"}));
    // The button stays enabled while busy, so the refusal has to come from the action behind it.
    QTest::mouseClick(landing.scanAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(ws.cleanScanning());  // the scan itself refuses while busy
}

TEST_F(CleanLandingTest, ReturnPressesTheShownDefaultButton) {
    Workspace& ws = workspace();
    CleanLandingPage& landing = page();
    landing.window()->activateWindow();
    QTest::keyClick(landing.window(), Qt::Key_Return);
    EXPECT_TRUE(ws.cleanScanning());
    // Brings the page back to the first scan button, which is the default again for the next step.
    CleanActions::closeClean(ws);

    ws.busy.set(true);
    // While busy the default button is disabled, so Return does nothing.
    QTest::keyClick(landing.window(), Qt::Key_Return);
    EXPECT_FALSE(ws.cleanScanning());
    ws.busy.set(false);

    ws.cleanReport.set(CleanReport{});
    // Qt reports the keypad key separately as Key_Enter, and it must work like Return. The default
    // button is now the review button, so the review opens.
    QTest::keyClick(landing.window(), Qt::Key_Enter);
    EXPECT_TRUE(ws.reviewingClean());
}

TEST_F(CleanLandingTest, TheAIToolsLinkFollowsItsSettingAndOpensAITools) {
    Workspace& ws = workspace();
    CleanLandingPage& landing = page();
    QAbstractButton* link = shelltest::find<QAbstractButton>(&landing, QStringLiteral("Check AI tool storage"));
    ASSERT_NE(link, nullptr);
    // The setting is changed while the page is open, so the link has to follow it live in both
    // directions.
    ws.showAIEntry.set(false);
    EXPECT_FALSE(shows(link));
    ws.showAIEntry.set(true);
    EXPECT_TRUE(shows(link));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(ws.page(), Page::ai);
}

}  // namespace
