/*
 * Drives the tools page as a user would, by clicking its buttons, and checks both the texts on its
 * cards and the state of the device tools behind them. Power assertions go through replaceable
 * callbacks that record each request and release, and the screen cover only counts, so no test
 * keeps the machine awake or blackens a display. Settings are changed through the workspace,
 * before the page is built or while it is showing, to see that the cards follow.
 */
#include "pages/status/tools_page.h"

#include "design/kestrin_text.h"
#include "platform/power_assertion.h"
#include "tests/pages/status/status_page_test_support.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

using statustest::textOf;

TEST(AwakeDescription, TheEndTimeFirstThenUntilStoppedThenTheMode) {
    const QDateTime until(QDate(2026, 3, 2), QTime(14, 5));
    // The expected time has 30 seconds more than the end time, yet the texts must match because
    // shortTime shows none.
    EXPECT_EQ(awakeDescription(until, true, AwakeMode::display),
              QStringLiteral("Active until ") + shortTime(QTime(14, 5, 30)) + u'.');
    // Without seconds, whatever the locale keeps in its short format.
    for (const char* name : {"C", "en_US", "de_DE", "fi_FI"}) {
        // The default locale is put back before the expectations, so a failure cannot leave it
        // changed for other tests.
        const QLocale previous;
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QString shown = shortTime(QTime(14, 5, 30));
        QLocale::setDefault(previous);
        EXPECT_FALSE(shown.contains(QStringLiteral("30"))) << name << ": " << shown.toStdString();
        // Only the minutes are checked, as the hour reads 14 or 2 depending on the locale's clock.
        EXPECT_TRUE(shown.contains(QStringLiteral("05"))) << name << ": " << shown.toStdString();
    }
    // An end time outranks the active flag, and the mode is named only when nothing is active.
    EXPECT_EQ(awakeDescription(std::nullopt, true, AwakeMode::both), QStringLiteral("Active until stopped."));
    EXPECT_EQ(awakeDescription(std::nullopt, false, AwakeMode::display), QStringLiteral("Display"));
    EXPECT_EQ(awakeDescription(std::nullopt, false, AwakeMode::tasks), QStringLiteral("Background tasks"));
    EXPECT_EQ(awakeDescription(std::nullopt, false, AwakeMode::both), QStringLiteral("Display and tasks"));
}

class ToolsPageTest : public statustest::StatusPageTest {
protected:
    // Runs before the base class tears down the tools. The callbacks capture this fixture and
    // write to its members, which are gone by then, so they must be removed here.
    ~ToolsPageTest() override { platform::testing::clearPowerAssertions(); }

    // Power assertions that the system grants (or refuses), counted.
    void grantAssertions(bool granted) {
        platform::testing::setPowerAssertions(
            {[this, granted](const QString& type, const QString&) -> std::optional<std::uint32_t> {
                 // Recorded before the refusal check, so refused requests count too. A granted one
                 // gets the new list size as its id, so the first is 1.
                 taken.append(type);
                 if (!granted) return std::nullopt;
                 return static_cast<std::uint32_t>(taken.size());
             },
             [this](std::uint32_t) { ++released; }});
    }

    // Finds a button by its object name, which equals its title, and skips hidden ones. A null
    // result therefore means that the card does not offer the action at the moment.
    QPushButton* button(QWidget* card, const QString& title) {
        for (QPushButton* push : card->findChildren<QPushButton*>(title))
            if (push->isVisibleTo(card->window())) return push;
        return nullptr;
    }

    // Both add up over the whole test; calling grantAssertions again does not reset them.
    QStringList taken;
    int released = 0;
};

TEST_F(ToolsPageTest, DefaultsThenAnUntimedStayAwakeAndBack) {
    grantAssertions(true);
    auto* page = new ToolsPage(workspace());
    // The window takes ownership of the page, so the test never deletes it.
    QWidget* window = host(page);
    QWidget* awake = page->findChild<QWidget*>(QStringLiteral("Stay Awake"));
    QWidget* wipe = page->findChild<QWidget*>(QStringLiteral("Wipe Mode"));
    ASSERT_NE(awake, nullptr);
    ASSERT_NE(wipe, nullptr);
    auto* duration = page->findChild<QComboBox*>(QStringLiteral("Duration"));
    EXPECT_EQ(duration->currentText(), QStringLiteral("30 min"));
    // The second KestrinText in a card holds its description.
    EXPECT_EQ(awake->findChildren<KestrinText*>().value(1)->text(), QStringLiteral("Display"));
    EXPECT_EQ(wipe->findChildren<KestrinText*>().value(1)->text(),
              QStringLiteral("Turns every display black for 30 seconds so you can wipe it. Escape ends it early."));
    EXPECT_EQ(textOf(window, QStringLiteral("tools.error")), QStringLiteral("(missing)"));

    QStringList items;
    for (int i = 0; i < duration->count(); ++i) items.append(duration->itemText(i));
    EXPECT_EQ(items, (QStringList{"15 min", "30 min", "1 hour", "2 hours", "Until stopped"}));

    // The picker writes its choice only when the user makes it.
    duration->setCurrentIndex(0);
    EXPECT_EQ(workspace().awakeMinutes(), 30);
    duration->setCurrentIndex(4);
    // Setting the index in code does not emit activated, so the test sends the signal that a
    // user's choice would. Index 4, until stopped, is stored as 0 minutes.
    emit duration->activated(4);
    EXPECT_EQ(workspace().awakeMinutes(), 0);

    QTest::mouseClick(button(awake, QStringLiteral("Start")), Qt::LeftButton);
    // The display mode needs a single assertion, so the one release after Stop accounts for all
    // that were taken.
    EXPECT_EQ(taken, (QStringList{"PreventUserIdleDisplaySleep"}));
    EXPECT_TRUE(tools().awakeActive());
    EXPECT_NE(button(awake, QStringLiteral("Stop")), nullptr);
    EXPECT_EQ(button(awake, QStringLiteral("Start")), nullptr);
    EXPECT_FALSE(duration->isVisibleTo(window));

    QTest::mouseClick(button(awake, QStringLiteral("Stop")), Qt::LeftButton);
    EXPECT_FALSE(tools().awakeActive());
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(duration->isVisibleTo(window));
    // Stopping leaves the stored choice alone: 0 minutes still selects the last entry, not the
    // default of 30.
    EXPECT_EQ(duration->currentText(), QStringLiteral("Until stopped"));
}

TEST_F(ToolsPageTest, CardTextsFollowTheToolsAndTheSettings) {
    grantAssertions(true);
    // Set before the page exists, so these values must be read while it is built.
    workspace().awakeMode.set(AwakeMode::both);
    workspace().cleanScreenSeconds.set(120);
    auto* page = new ToolsPage(workspace());
    host(page);
    // Reads the labels afresh on each call, so the same lambda serves before and after every
    // change.
    const auto details = [page] {
        QStringList texts;
        for (QWidget* card : {page->findChild<QWidget*>(QStringLiteral("Stay Awake")),
                              page->findChild<QWidget*>(QStringLiteral("Wipe Mode"))}) {
            const QList<KestrinText*> parts = card->findChildren<KestrinText*>();
            texts.append(statustest::shownText(parts.value(1)));
        }
        return texts;
    };
    EXPECT_EQ(details(), (QStringList{"Display and tasks", "Turns every display black for 120 seconds so you can "
                                                           "wipe it. Escape ends it early."}));

    workspace().awakeMinutes.set(120);
    QTest::mouseClick(button(page->findChild<QWidget*>(QStringLiteral("Stay Awake")), QStringLiteral("Start")),
                      Qt::LeftButton);
    // The combined mode takes two assertions, one more than the display mode.
    EXPECT_EQ(taken.size(), 2);
    ASSERT_TRUE(tools().awakeUntil().has_value());
    // The expected text is built from the tools' own end time, so the check does not depend on
    // when the test runs.
    EXPECT_EQ(details().value(0), awakeDescription(tools().awakeUntil(), true, AwakeMode::both));
    EXPECT_TRUE(details().value(0).startsWith(QStringLiteral("Active until ")));

    // A start from anywhere else (the panel) shows here too.
    tools().stopAwake();
    // Changed while the page is showing: the wipe text must go from 120 to 45 seconds without a
    // rebuild. With the end time gone, the first card falls back to naming the mode.
    workspace().cleanScreenSeconds.set(45);
    EXPECT_EQ(details(), (QStringList{"Display and tasks", "Turns every display black for 45 seconds so you can "
                                                           "wipe it. Escape ends it early."}));
}

TEST_F(ToolsPageTest, ARefusedAssertionShowsTheErrorUntilTheNextStart) {
    // With the request refused nothing becomes active, so the card keeps offering Start next to
    // the error.
    grantAssertions(false);
    auto* page = new ToolsPage(workspace());
    QWidget* window = host(page);
    QWidget* awake = page->findChild<QWidget*>(QStringLiteral("Stay Awake"));
    QTest::mouseClick(button(awake, QStringLiteral("Start")), Qt::LeftButton);
    EXPECT_FALSE(tools().awakeActive());
    EXPECT_EQ(textOf(window, QStringLiteral("tools.error")), QStringLiteral("macOS refused the sleep assertion."));
    EXPECT_NE(button(awake, QStringLiteral("Start")), nullptr);

    // Swaps the callbacks under the same page, so the second click succeeds and must clear the
    // earlier error.
    grantAssertions(true);
    QTest::mouseClick(button(awake, QStringLiteral("Start")), Qt::LeftButton);
    EXPECT_EQ(textOf(window, QStringLiteral("tools.error")), QStringLiteral("(missing)"));
}

TEST_F(ToolsPageTest, WipeModeStartsForTheStoredLengthAndEndsWithEscapeOrEnd) {
    // Marks the workspace as busy before the page is built, to show that Start stays enabled all
    // the same.
    workspace().busy.set(true);
    auto* page = new ToolsPage(workspace());
    host(page);
    QWidget* wipe = page->findChild<QWidget*>(QStringLiteral("Wipe Mode"));
    // The tools do not wait for the background work.
    ASSERT_TRUE(button(wipe, QStringLiteral("Start"))->isEnabled());
    QTest::mouseClick(button(wipe, QStringLiteral("Start")), Qt::LeftButton);
    EXPECT_EQ(cover().shown, 1);
    EXPECT_TRUE(tools().screenCovered());
    ASSERT_NE(button(wipe, QStringLiteral("End")), nullptr);

    // Calls the handler that the tools passed to show, as a press of Escape would. The cover may
    // come off only after the call returns, hence the wait.
    cover().escape();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tools().screenCovered(); }, 2000));
    EXPECT_NE(button(wipe, QStringLiteral("Start")), nullptr);

    QTest::mouseClick(button(wipe, QStringLiteral("Start")), Qt::LeftButton);
    QTest::mouseClick(button(wipe, QStringLiteral("End")), Qt::LeftButton);
    EXPECT_FALSE(tools().screenCovered());
    // One hide comes from Escape and one from the End button, so neither way of ending hides the
    // cover twice.
    EXPECT_EQ(cover().hidden, 2);
}

TEST_F(ToolsPageTest, OpenDoctorSetsTheSheetOpen) {
    auto* page = new ToolsPage(workspace());
    host(page);
    QTest::mouseClick(button(page->findChild<QWidget*>(QStringLiteral("Doctor")), QStringLiteral("Open Doctor")),
                      Qt::LeftButton);
    // The page only sets the flag in the workspace; this test builds no sheet.
    EXPECT_TRUE(workspace().showingDoctor());
}

}  // namespace
