/*
 * Exercises the status dashboard as a hosted widget: the waiting state, the reading cards, the
 * health score with its colours, and the process table with its search and keyboard use. Tests
 * install a sample maker or hold the feed, host the page, publish samples through the monitor, and
 * then read labels, pixels or table rows. The order matters: a maker applies to samples published
 * after it is set, and rates appear only from the second sample on. The process panel keeps its
 * sort and search across samples but drops both when the page is opened again.
 */
#include "pages/status/process_panel.h"
#include "pages/status/process_table_model.h"
#include "pages/status/status_cards.h"
#include "pages/status/status_dashboard.h"
#include "pages/status/status_graphics.h"
#include "design/focus_ring.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"
#include "tests/pages/status/status_page_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using statustest::textOf;

// An empty subclass that gives the dashboard tests their own suite name over the shared fixture.
class StatusDashboardTest : public statustest::StatusPageTest {};

// The colour a meter is filled with at its leading edge.
QColor fillOf(QWidget* bar) { return designtest::pixel(designtest::Host::grab(bar), 1, bar->height() / 2); }

TEST_F(StatusDashboardTest, WaitsForTheFirstSampleWithNothingElseShown) {
    // Must come before the page is built, or a first sample could replace the waiting view before
    // it is checked.
    feed().hold();
    auto* page = new StatusDashboard(workspace());
    QWidget* window = host(page);
    // Runs the event loop for a moment, so a sample that slipped past the hold would show up here.
    QTest::qWait(50);
    // isVisibleTo() asks whether the widget would be seen once the window is shown, so the answer
    // depends on the page's own hiding and not on the state of the window.
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("status.waiting"))->isVisibleTo(window));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("status.content"))->isVisibleTo(window));
    EXPECT_EQ(textOf(window, QStringLiteral("health.score")), QStringLiteral("(missing)"));

    feed().letThrough();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().sample().has_value(); }, 5000));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("status.waiting"))->isVisibleTo(window));
}

TEST_F(StatusDashboardTest, TheFirstSampleHasNoRatesAndTheSecondHasThem) {
    auto* page = new StatusDashboard(workspace());
    QWidget* window = host(page);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.CPU.value")), QStringLiteral("–"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Network.value")), QStringLiteral("–"));
    // With no rate yet, the network card says so in its detail line; the disk card just leaves its
    // rate part out until the second sample.
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Network.detail")), QStringLiteral("Measuring"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Disk.detail")), QStringLiteral("455 GB used · 91%"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Memory.value")), QStringLiteral("70%"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Disk.value")), QStringLiteral("45 GB free"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.GPU.value")), QStringLiteral("–"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.GPU.detail")), QStringLiteral("Not reported on this Mac"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Battery.value")), QStringLiteral("76%"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Battery.detail")),
              QStringLiteral("Charging · 31°C · 91% capacity · 212 cycles"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Fans.value")), QStringLiteral("Auto"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Fans.detail")), QStringLiteral("Controlled by macOS"));
    EXPECT_EQ(textOf(window, QStringLiteral("health.uptime")), QStringLiteral("Up 3d 5h"));
    // The total is the sum of the groups listed after it: 2 for 812 and 1 for 1504.
    EXPECT_EQ(textOf(window, QStringLiteral("health.zombies")),
              QStringLiteral("3 zombie processes · buildd (812) ×2, PID 1504 (1504) ×1"));

    // The second sample gives the monitor an interval to measure over, so CPU, network and disk
    // rates fill in together.
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.CPU.value")), QStringLiteral("30%"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Network.value")), QStringLiteral("1.5 MB/s"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Network.detail")), QStringLiteral("Down · up 50 KB/s"));
    EXPECT_EQ(textOf(window, QStringLiteral("reading.Disk.detail")),
              QStringLiteral("455 GB used · 91% · R 1 MB/s W 500 KB/s"));
}

TEST_F(StatusDashboardTest, LabelAndBarTurnAtSixtyFiveAndTheDiskBarAtNineTenths) {
    // Disk over 93 % costs (used − 80) points; critical pressure 15, two
    // weeks of uptime 3: 98 % used gives 64, 97 % gives 65.
    const auto machine = [](std::int64_t usedPercent) {
        // A total of 100 makes the free bytes equal the free percentage. usedPercent is captured
        // by value because the returned maker runs later, after machine() has returned.
        return [usedPercent](int) {
            SystemSample sample;
            sample.diskTotal = 100;
            sample.diskFree = 100 - usedPercent;
            sample.pressure = 4;
            sample.uptime = 15 * 86400;
            return sample;
        };
    };
    feed().setMaker(machine(98));
    auto* page = new StatusDashboard(workspace());
    QWidget* window = host(page);
    QWidget* healthBar = page->findChild<QWidget*>(QStringLiteral("health.bar"));
    QWidget* diskBar = page->findChild<QWidget*>(QStringLiteral("reading.Disk.bar"));
    ASSERT_NE(healthBar, nullptr);
    ASSERT_NE(diskBar, nullptr);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    // 98 % used costs 98 − 80 = 18, so 100 − 18 − 15 − 3 = 64, one point under the boundary. At 97
    // % the disk costs 17 and the score is exactly 65, which already counts as Good.
    EXPECT_EQ(textOf(window, QStringLiteral("health.score")), QStringLiteral("64"));
    EXPECT_EQ(textOf(window, QStringLiteral("health.label")), QStringLiteral("Fair"));
    // The colour is read from the painted widget, so this covers the drawing as well as the choice
    // of colour.
    EXPECT_EQ(fillOf(healthBar), Kestrin::orange());
    EXPECT_EQ(fillOf(diskBar), Kestrin::orange());

    feed().setMaker(machine(97));
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(textOf(window, QStringLiteral("health.score")), QStringLiteral("65"));
    EXPECT_EQ(textOf(window, QStringLiteral("health.label")), QStringLiteral("Good"));
    EXPECT_EQ(fillOf(healthBar), Kestrin::blue());

    // The disk bar has its own limit, independent of the score: 90 % is already orange and 89 % is
    // blue.
    feed().setMaker(machine(90));
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(fillOf(diskBar), Kestrin::orange());
    feed().setMaker(machine(89));
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(fillOf(diskBar), Kestrin::blue());

    // 80.5 % used costs less than half a point: no factor is listed,
    // though the score is below 100.
    feed().setMaker([](int) {
        SystemSample sample;
        sample.diskTotal = 1000;
        sample.diskFree = 195;
        return sample;
    });
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    // A deduction below half a point still gives 99, so the fraction is cut off and not rounded up
    // to 100.
    EXPECT_EQ(textOf(window, QStringLiteral("health.score")), QStringLiteral("99"));
    EXPECT_EQ(textOf(window, QStringLiteral("health.calm")), QStringLiteral("Nothing is pulling the score down."));
    EXPECT_EQ(textOf(window, QStringLiteral("health.zombies")), QStringLiteral("(missing)"));
}

TEST_F(StatusDashboardTest, ProcessTableSortsSearchesAndStartsAgainWhenThePageOpens) {
    feed().setMaker([](int n) {
        // The fixture machine supplies the other readings; only the process list is replaced, with
        // memory sizes that give a different order from the CPU values.
        SystemSample sample = statusfixture::machine(n, 0);
        sample.processes = {{412, QStringLiteral("vfixA"), 2.26, 40'000'000}, {413, QStringLiteral("vfixB"), 0.5, 80'000'000},
                            {9, QStringLiteral("launchd"), 0.0, 60'000'000}};
        return sample;
    });
    auto* page = new StatusDashboard(workspace());
    host(page);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    ProcessPanel* table = page->processes();
    const auto names = [table] {
        QStringList shown;
        for (const ProcessRow& row : table->model()->rows()) shown.append(row.name);
        return shown;
    };
    // value() returns a null pointer when the list is too short, which the assertion below
    // catches, where indexing with [] would be out of range.
    auto* nameHeader = table->findChildren<ColumnHeaderButton*>().value(0);
    ASSERT_NE(nameHeader, nullptr);
    EXPECT_EQ(nameHeader->text(), QStringLiteral("NAME (3)"));
    // The opening order is memory descending: 80, 60, then 40 MB.
    EXPECT_EQ(names(), (QStringList{"vfixB", "launchd", "vfixA"}));
    // The view is exactly as tall as its rows, so the list needs no scrolling of its own.
    EXPECT_EQ(table->rowsView()->height(), 3 * ProcessPanel::rowHeight);
    // Row 2 is vfixA, whose CPU value 2.26 is shown rounded to one decimal.
    EXPECT_EQ(ProcessTableModel::cellText(table->model()->rows()[2], ProcessTableModel::cpu), QStringLiteral("2.3"));

    table->toggleSearch();
    auto* search = table->findChild<QLineEdit*>(QStringLiteral("processSearch"));
    ASSERT_TRUE(search->isVisible());
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClicks(search, QStringLiteral("VFIX"));
    // The header counts the rows left after the search, not the processes in the sample.
    EXPECT_EQ(nameHeader->text(), QStringLiteral("NAME (2)"));
    EXPECT_EQ(names(), (QStringList{"vfixB", "vfixA"}));

    // Header 1 is the memory column. It is already the sort column, so the click flips it to
    // ascending and the 40 MB row comes first.
    QTest::mouseClick(table->findChildren<ColumnHeaderButton*>().value(1), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"vfixA", "vfixB"}));
    // A new sample keeps the sort and the search.
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(names(), (QStringList{"vfixA", "vfixB"}));

    // Closing the search also clears its text, so launchd returns, while the ascending memory
    // order stays: 40, 60, 80 MB.
    table->toggleSearch();
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(names(), (QStringList{"vfixA", "launchd", "vfixB"}));

    // Leaves both a changed sort and an open search behind, so the return to the page has
    // something to reset.
    table->clickColumn(ProcessSort::name);
    table->toggleSearch();
    // Going to another page first makes the second call a real opening of the status page, which
    // is what triggers the reset.
    workspace().navigate(Page::overview);
    workspace().navigate(Page::status);
    EXPECT_EQ(table->order(), ProcessOrder{});
    EXPECT_FALSE(table->showingSearch());
    EXPECT_EQ(names(), (QStringList{"vfixB", "launchd", "vfixA"}));
}

TEST_F(StatusDashboardTest, TabReachesEachColumnHeaderWithTheRingAndSpaceSortsAsAClickDoes) {
    auto* page = new StatusDashboard(workspace());
    QWidget* window = host(page);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    ProcessPanel* table = page->processes();
    const QList<ColumnHeaderButton*> headers = table->findChildren<ColumnHeaderButton*>();
    // The loop below indexes headers 0 to 3, so a different count has to stop the test here.
    ASSERT_EQ(headers.size(), 4);
    window->activateWindow();
    // Keyboard focus belongs to the active window; without this wait, focusWidget() could be null
    // when the first Tab is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Into the header from the control before it, then along its columns.
    QWidget* before = headers[0]->previousInFocusChain();
    while (before && !(before->focusPolicy() & Qt::TabFocus)) before = before->previousInFocusChain();
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::OtherFocusReason);
    // Memory is expected descending although the table opens that way: by the time its header is
    // reached, the sort is on names, so Space starts memory afresh and does not flip it.
    const struct {
        ProcessSort sort;
        ProcessOrder afterSpace;
    } columns[] = {
        {ProcessSort::name, {ProcessSort::name, true}},
        {ProcessSort::memory, {ProcessSort::memory, false}},
        {ProcessSort::cpu, {ProcessSort::cpu, false}},
        {ProcessSort::pid, {ProcessSort::pid, false}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rawValue(columns[i].sort).toStdString());
        // Tab goes to whichever widget has the focus, which after the first pass is the previous
        // header, so the passes must run in column order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), headers[i]);
        EXPECT_EQ(Kestrin::focusRingTarget(), headers[i]);
        QTest::keyClick(headers[i], Qt::Key_Space);
        EXPECT_EQ(table->order(), columns[i].afterSpace);
        // The checked state marks the sort column. It has to survive the second press too, where a
        // plain checkable button would switch itself off.
        EXPECT_TRUE(headers[i]->isChecked());
        // Pressed again, the direction flips, as a second click does.
        QTest::keyClick(headers[i], Qt::Key_Space);
        EXPECT_EQ(table->order().ascending, !columns[i].afterSpace.ascending);
        EXPECT_TRUE(headers[i]->isChecked());
        EXPECT_TRUE(headers[i]->hasFocus());
    }
}

TEST_F(StatusDashboardTest, AnEmptyListKeepsTheHeaderWithZero) {
    // A count of 0 gives a machine without processes, while its other readings are still present.
    feed().setMaker([](int n) { return statusfixture::machine(n, 0); });
    auto* page = new StatusDashboard(workspace());
    host(page);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(page->processes()->findChildren<ColumnHeaderButton*>().value(0)->text(), QStringLiteral("NAME (0)"));
    // With no rows the view shrinks to nothing, and the header alone remains with its count.
    EXPECT_EQ(page->processes()->rowsView()->height(), 0);
}

}  // namespace
