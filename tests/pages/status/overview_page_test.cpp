/*
 * Drives the overview page through a controllable sample feed and reads back what its labels and
 * volume bar show. Samples go from the feed to the monitor, and the page follows the monitor, so
 * the tests first set up the feed, then build and host the page, then let a sample through and
 * compare texts. One sample is enough for disk and memory figures, while CPU and network rates
 * need a second. The last test leaves sampling aside and checks that a quick link changes the
 * shared workspace state.
 */
#include "pages/status/overview_page.h"

#include "tests/pages/status/status_page_test_support.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>

namespace {

using statustest::textOf;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class OverviewPageTest : public statustest::StatusPageTest {};

// Reads the four figures in a fixed order that the expected lists rely on. Labels are found by
// object name, "metric." plus the title, so a renamed title breaks the lookup.
QStringList metrics(const QWidget* window) {
    QStringList values;
    for (const char* title : {"CPU", "Memory in use", "Network ↓", "Network ↑"})
        values.append(textOf(window, QStringLiteral("metric.") + QString::fromUtf8(title)));
    return values;
}

TEST_F(OverviewPageTest, FillsInAsTheMonitorGetsItsFirstAndSecondSample) {
    // Held before the page exists, so that no sample can arrive before the empty state has been
    // checked.
    feed().hold();
    auto* page = new OverviewPage(workspace());
    QWidget* window = host(page);
    auto* usage = page->findChild<QProgressBar*>(QStringLiteral("Volume usage"));
    ASSERT_NE(usage, nullptr);

    EXPECT_EQ(textOf(window, QStringLiteral("overview.free")), QStringLiteral("–"));
    EXPECT_FALSE(usage->isVisibleTo(window));
    // The used amount is absent before the first sample, unlike the free amount, which shows a
    // dash.
    EXPECT_EQ(textOf(window, QStringLiteral("overview.used")), QStringLiteral("(missing)"));
    EXPECT_EQ(metrics(window), (QStringList{"–", "–", "–", "–"}));

    feed().letThrough();
    // qWaitFor keeps the event loop running while it waits, and the assertion ends the test on a
    // timeout, since the texts below would mean nothing without a sample.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().sample().has_value(); }, 5000));
    EXPECT_EQ(textOf(window, QStringLiteral("overview.free")), QStringLiteral("45 GB"));
    EXPECT_EQ(textOf(window, QStringLiteral("overview.available")), QStringLiteral("available"));
    EXPECT_TRUE(usage->isVisibleTo(window));
    // The bar counts in thousandths: 455 of 500 GB is 0.91, hence 910.
    EXPECT_EQ(usage->value(), 910);
    EXPECT_EQ(textOf(window, QStringLiteral("overview.used")), QStringLiteral("455 GB used"));
    EXPECT_EQ(textOf(window, QStringLiteral("overview.total")), QStringLiteral("500 GB total"));
    // Memory is a level and can be shown at once; the three rates stay dashes until there are two
    // samples to compare.
    EXPECT_EQ(metrics(window), (QStringList{"–", "11.2 GB", "–", "–"}));

    feed().letThrough();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().cpu().has_value(); }, 5000));
    EXPECT_EQ(metrics(window), (QStringList{"30%", "11.2 GB", "1.5 MB/s", "50 KB/s"}));
}

TEST_F(OverviewPageTest, WithoutATotalThereIsNoBarAndMoreFreeThanTotalIsNothingUsed) {
    feed().setMaker([](int) {
        SystemSample sample;
        // The total is left unset, so free space can be shown but no share of it can be worked
        // out. Sizes here are decimal: 7,000,000,000 bytes read as 7 GB.
        sample.diskFree = 7'000'000'000;
        return sample;
    });
    auto* page = new OverviewPage(workspace());
    QWidget* window = host(page);
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(textOf(window, QStringLiteral("overview.free")), QStringLiteral("7 GB"));
    EXPECT_FALSE(page->findChild<QProgressBar*>(QStringLiteral("Volume usage"))->isVisibleTo(window));

    feed().setMaker([](int) {
        SystemSample sample;
        sample.diskFree = 7'000'000'000;
        // Used space would be 5 − 7 = −2 GB; it is held at zero for both the bar and the text.
        sample.diskTotal = 5'000'000'000;
        return sample;
    });
    ASSERT_TRUE(statusfixture::publish(monitor(), 1));
    EXPECT_EQ(page->findChild<QProgressBar*>(QStringLiteral("Volume usage"))->value(), 0);
    EXPECT_EQ(textOf(window, QStringLiteral("overview.used")), QStringLiteral("Zero KB used"));
}

TEST_F(OverviewPageTest, AQuickLinkOpensItsPageAndClearsTheSearchAndStatusLine) {
    workspace().navigate(Page::overview);
    auto* page = new OverviewPage(workspace());
    QWidget* window = host(page);
    // Set after the first navigation and to non-empty values, so that finding them cleared at the
    // end can only come from the click.
    workspace().search.set(QStringLiteral("cache"));
    workspace().statusLine.set(QStringLiteral("Done."));
    QWidget* startHere = window->findChild<QWidget*>(QStringLiteral("overview.startHere"));
    ASSERT_NE(startHere, nullptr);
    QStringList titles;
    QAbstractButton* analyze = nullptr;
    for (QAbstractButton* link : startHere->findChildren<QAbstractButton*>()) {
        titles.append(link->accessibleName());
        if (link->accessibleName() == QStringLiteral("Analyze")) analyze = link;
    }
    // Compares the order of the links as well as their names.
    EXPECT_EQ(titles, (QStringList{"Clean", "Analyze", "Apps"}));
    ASSERT_NE(analyze, nullptr);
    // Anywhere on the row, not only on its title.
    QTest::mouseClick(analyze, Qt::LeftButton, {}, QPoint(analyze->width() - 5, analyze->height() / 2));
    EXPECT_EQ(workspace().page(), Page::analyze);
    EXPECT_EQ(workspace().search(), QString());
    EXPECT_FALSE(workspace().statusLine().has_value());
}

}  // namespace
