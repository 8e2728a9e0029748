/*
 * Drives DeviceTools through its two separate features, holding power assertions to stay awake and
 * covering the screen, with the system side of both replaced by fakes. FakePower logs assertion
 * calls, CoverRecord notes what the cover was told, and timers are fired by hand so that no test
 * waits out an interval. An end triggered by a timer or by Escape is queued, so the tests run the
 * event loop before they expect it to show. The fixture's members are destroyed in reverse order,
 * so the fake power calls are still installed while DeviceTools goes.
 */
#include "services/device_tools.h"

#include "platform/power_assertion.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The power-assertion calls as a log of what was held and released; the
// creation whose number is in `refuse` (counted from 1) is refused.
struct FakePower {
    // Both lambdas capture this, so the object must neither move nor die before the destructor
    // clears them.
    FakePower() {
        platform::testing::setPowerAssertions(
            {[this](const QString& type, const QString& name) -> std::optional<std::uint32_t> {
                 // Counted before the refusal check, so a refused call uses up its number too:
                 // with refuse = 2, a third creation would get id 103.
                 ++creations;
                 if (creations == refuse) return std::nullopt;
                 EXPECT_EQ(name, QStringLiteral("Velmoret \u00B7 Stay Awake"));
                 // The n-th creation gets 100 + n, which lets the log lines be predicted exactly.
                 const std::uint32_t id = 100 + creations;
                 held.append({id, type});
                 log.append(QStringLiteral("create %1 %2").arg(type).arg(id));
                 return id;
             },
             [this](std::uint32_t id) {
                 // An id that is not held removes nothing but is still logged, so a second release
                 // of the same assertion would lengthen the log.
                 held.removeIf([id](const auto& assertion) { return assertion.first == id; });
                 log.append(QStringLiteral("release %1").arg(id));
             }});
    }
    ~FakePower() { platform::testing::clearPowerAssertions(); }

    QStringList heldTypes() const {
        QStringList types;
        for (const auto& assertion : held) types.append(assertion.second);
        return types;
    }

    int creations = 0;
    // Zero refuses nothing, because creations is already 1 at the first comparison.
    int refuse = 0;
    QList<QPair<std::uint32_t, QString>> held;
    QStringList log;
};

// What the cover was asked to do; it outlives the DeviceTools that owns it.
struct CoverRecord {
    // What show() returns; a test sets it to 0 to act as a machine without a screen.
    int screens = 2;
    int shows = 0;
    int hides = 0;
    bool showing = false;
    // hide() leaves this in place, so a test can still call it after the cover has ended.
    std::function<void()> escapePressed;
};

class FakeCover : public ScreenCover {
public:
    explicit FakeCover(std::shared_ptr<CoverRecord> record) : record_(std::move(record)) {}
    int show(std::function<void()> escapePressed) override {
        ++record_->shows;
        // The attempt is counted even without a screen, but nothing shows and the callback is not
        // kept.
        if (record_->screens == 0) return 0;
        record_->showing = true;
        record_->escapePressed = std::move(escapePressed);
        return record_->screens;
    }
    void hide() override {
        // Counts every call, also when nothing is showing, so that a superfluous hide is noticed.
        ++record_->hides;
        record_->showing = false;
    }

private:
    std::shared_ptr<CoverRecord> record_;
};

class DeviceToolsTest : public ::testing::Test {
protected:
    // Finds the timers parented below the tools. An empty list therefore means that a timer was
    // deleted, not merely stopped.
    QList<QTimer*> timers() const { return tools->findChildren<QTimer*>(); }

    // Fires the one pending timer now, as the event loop would after its
    // interval.
    static void fire(QTimer* timer) { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout")); }

    // Delivers what is already queued, which is where a fired timer or an Escape takes effect.
    static void runEvents() { QCoreApplication::processEvents(); }

    FakePower power;
    std::shared_ptr<CoverRecord> cover = std::make_shared<CoverRecord>();
    std::unique_ptr<DeviceTools> tools = std::make_unique<DeviceTools>(std::make_unique<FakeCover>(cover));
};

TEST(AwakeMode, RawValuesAndAssertionTypes) {
    ASSERT_EQ(allAwakeModes.size(), 3u);
    const QStringList raws{rawValue(allAwakeModes[0]), rawValue(allAwakeModes[1]), rawValue(allAwakeModes[2])};
    EXPECT_EQ(raws, (QStringList{QStringLiteral("Display"), QStringLiteral("Background tasks"),
                                 QStringLiteral("Display and tasks")}));
    for (const AwakeMode mode : allAwakeModes) EXPECT_EQ(fromRaw<AwakeMode>(rawValue(mode)), mode);
    // Decoding is exact: other case, a trailing space, an empty text and an unknown word all give
    // nullopt.
    for (const char* raw : {"display", "Display ", "", "Both"})
        EXPECT_EQ(fromRaw<AwakeMode>(QString::fromLatin1(raw)), std::nullopt) << raw;

    const QString display = QStringLiteral("PreventUserIdleDisplaySleep");
    const QString system = QStringLiteral("PreventUserIdleSystemSleep");
    EXPECT_EQ(assertionTypes(AwakeMode::display), QStringList{display});
    EXPECT_EQ(assertionTypes(AwakeMode::tasks), QStringList{system});
    // The order counts as well: later tests expect the display assertion to be created first, as
    // id 101, and the system one as 102.
    EXPECT_EQ(assertionTypes(AwakeMode::both), (QStringList{display, system}));
}

TEST_F(DeviceToolsTest, StartsOffWithNothingHeld) {
    EXPECT_FALSE(tools->awakeActive());
    EXPECT_FALSE(tools->screenCovered());
    EXPECT_EQ(tools->awakeUntil(), std::nullopt);
    EXPECT_EQ(tools->error(), std::nullopt);
    EXPECT_TRUE(timers().isEmpty());
}

TEST_F(DeviceToolsTest, UntilStoppedHoldsTheModesAssertionsAndNoTimer) {
    QSignalSpy active(tools.get(), &DeviceTools::awakeActiveChanged);
    // A length of 0 minutes means no end, so there is neither an end time nor a timer.
    tools->keepAwake(0, AwakeMode::display);
    EXPECT_EQ(power.heldTypes(), QStringList{QStringLiteral("PreventUserIdleDisplaySleep")});
    EXPECT_TRUE(tools->awakeActive());
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(tools->awakeUntil(), std::nullopt);
    EXPECT_TRUE(timers().isEmpty());

    tools->stopAwake();
    EXPECT_TRUE(power.held.isEmpty());
    EXPECT_FALSE(tools->awakeActive());
    EXPECT_EQ(active.count(), 2);
    tools->stopAwake();
    // The two entries are one create and one release.
    EXPECT_EQ(power.log.size(), 2) << "stopping again releases nothing more";
}

TEST_F(DeviceToolsTest, TimedRunEndsItselfAndReleasesEverything) {
    QSignalSpy until(tools.get(), &DeviceTools::awakeUntilChanged);
    // keepAwake reads the clock itself, so the end time is bracketed by readings from before and
    // after the call. It must lie 30 * 60 = 1800 seconds past a moment between them.
    const QDateTime before = QDateTime::currentDateTime();
    tools->keepAwake(30, AwakeMode::both);
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(power.heldTypes(),
              (QStringList{QStringLiteral("PreventUserIdleDisplaySleep"), QStringLiteral("PreventUserIdleSystemSleep")}));
    ASSERT_TRUE(tools->awakeUntil());
    EXPECT_GE(*tools->awakeUntil(), before.addSecs(1800));
    EXPECT_LE(*tools->awakeUntil(), after.addSecs(1800));
    EXPECT_EQ(until.count(), 1);
    ASSERT_EQ(timers().size(), 1);
    QTimer* timer = timers().constFirst();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1800 * 1000);

    fire(timer);
    EXPECT_TRUE(tools->awakeActive()) << "the timer's call waits for the event loop";
    runEvents();
    EXPECT_FALSE(tools->awakeActive());
    EXPECT_EQ(tools->awakeUntil(), std::nullopt);
    // Release follows creation order, and each id is given back once.
    EXPECT_EQ(power.log, (QStringList{QStringLiteral("create PreventUserIdleDisplaySleep 101"),
                                      QStringLiteral("create PreventUserIdleSystemSleep 102"),
                                      QStringLiteral("release 101"), QStringLiteral("release 102")}));
    EXPECT_TRUE(timers().isEmpty());
}

TEST_F(DeviceToolsTest, StartingAgainReplacesTheRunningOne) {
    tools->keepAwake(30, AwakeMode::display);
    // A QPointer turns null when its object is deleted. No events run before the check below, so
    // the first timer has to be deleted at once and not through deleteLater.
    QPointer<QTimer> first = timers().constFirst();
    tools->keepAwake(120, AwakeMode::tasks);

    // The old assertion is released before the new one is created, so the two runs never hold
    // assertions together.
    EXPECT_EQ(power.log, (QStringList{QStringLiteral("create PreventUserIdleDisplaySleep 101"),
                                      QStringLiteral("release 101"),
                                      QStringLiteral("create PreventUserIdleSystemSleep 102")}));
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(timers().size(), 1);
    EXPECT_EQ(timers().constFirst()->interval(), 120 * 60 * 1000);
    // One minute less than the 120 asked for leaves room for the time that passes between the two
    // clock readings.
    EXPECT_GT(*tools->awakeUntil(), QDateTime::currentDateTime().addSecs(119 * 60));

    tools->keepAwake(0, AwakeMode::display);
    EXPECT_EQ(tools->awakeUntil(), std::nullopt);
    EXPECT_TRUE(timers().isEmpty());
    EXPECT_EQ(power.heldTypes(), QStringList{QStringLiteral("PreventUserIdleDisplaySleep")});
}

TEST_F(DeviceToolsTest, AnEndThatFiredForAnEarlierRunLeavesTheNewOneAlone) {
    tools->keepAwake(15, AwakeMode::display);
    // Puts the first run's end in the queue, where it waits while that run is replaced. When
    // delivered, it must notice that its run is over, or it would stop the new one.
    fire(timers().constFirst());
    tools->keepAwake(0, AwakeMode::tasks);  // before the fired end has run
    runEvents();
    EXPECT_TRUE(tools->awakeActive());
    EXPECT_EQ(power.heldTypes(), QStringList{QStringLiteral("PreventUserIdleSystemSleep")});
}

TEST_F(DeviceToolsTest, ARefusedAssertionReleasesTheOthersAndReportsIt) {
    // Mode both needs two assertions. Refusing the second means the first is already held and has
    // to be given back.
    power.refuse = 2;
    QSignalSpy errors(tools.get(), &DeviceTools::errorChanged);
    tools->keepAwake(30, AwakeMode::both);

    EXPECT_EQ(power.log, (QStringList{QStringLiteral("create PreventUserIdleDisplaySleep 101"),
                                      QStringLiteral("release 101")}));
    EXPECT_FALSE(tools->awakeActive());
    EXPECT_EQ(tools->awakeUntil(), std::nullopt);
    EXPECT_TRUE(timers().isEmpty());
    EXPECT_EQ(tools->error(), QStringLiteral("macOS refused the sleep assertion."));
    // One signal for setting the message. Stopping adds none, and the next successful start clears
    // the message, which makes the second one counted below.
    EXPECT_EQ(errors.count(), 1);

    tools->stopAwake();
    EXPECT_EQ(tools->error(), QStringLiteral("macOS refused the sleep assertion.")) << "stopping keeps the message";

    tools->keepAwake(0, AwakeMode::display);
    EXPECT_TRUE(tools->awakeActive());
    EXPECT_EQ(tools->error(), std::nullopt);
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(DeviceToolsTest, WipeModeLastsAtLeastFiveSeconds) {
    struct Case {
        int seconds;
        int milliseconds;
    };
    // Lengths below five seconds, negative ones included, are raised to 5000 ms; 5 is the border
    // itself, and longer ones pass unchanged.
    for (const Case c : {Case{3, 5000}, Case{-1, 5000}, Case{5, 5000}, Case{30, 30000}, Case{120, 120000}}) {
        tools->coverScreen(c.seconds);
        ASSERT_TRUE(tools->screenCovered()) << c.seconds;
        // Exactly one, because the timer of the previous round has been deleted by then.
        ASSERT_EQ(timers().size(), 1);
        EXPECT_EQ(timers().constFirst()->interval(), c.milliseconds) << c.seconds;

        fire(timers().constFirst());
        runEvents();
        EXPECT_FALSE(tools->screenCovered()) << c.seconds;
        EXPECT_FALSE(cover->showing);
        EXPECT_TRUE(timers().isEmpty());
    }
}

TEST_F(DeviceToolsTest, CoveringWhileCoveredChangesNothing) {
    QSignalSpy covered(tools.get(), &DeviceTools::screenCoveredChanged);
    tools->coverScreen(30);
    QTimer* timer = timers().constFirst();
    tools->coverScreen(120);
    EXPECT_EQ(cover->shows, 1);
    ASSERT_EQ(timers().size(), 1);
    // The same timer with the same interval: the second call neither restarts the cover nor
    // stretches it from 30 to 120 seconds.
    EXPECT_EQ(timers().constFirst(), timer);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_EQ(covered.count(), 1);
}

TEST_F(DeviceToolsTest, EscapeEndsWipeModeFromTheEventLoop) {
    tools->coverScreen(30);
    // Calling an empty std::function throws, so the test stops here if no callback was handed
    // over.
    ASSERT_TRUE(cover->escapePressed);
    cover->escapePressed();
    EXPECT_TRUE(tools->screenCovered()) << "never inside the key event itself";
    EXPECT_EQ(cover->hides, 0);
    runEvents();
    EXPECT_FALSE(tools->screenCovered());
    EXPECT_EQ(cover->hides, 1);
    EXPECT_TRUE(timers().isEmpty());

    // The callback holds the object weakly: once it is gone, nothing runs.
    tools->coverScreen(30);
    const std::function<void()> escape = cover->escapePressed;
    tools.reset();
    escape();
    runEvents();
    // Still the 1 from the first Escape: destroying the tools while covered calls no hide, and the
    // late callback adds none.
    EXPECT_EQ(cover->hides, 1);
}

TEST_F(DeviceToolsTest, WithNoScreenWipeModeDoesNotStart) {
    cover->screens = 0;
    QSignalSpy covered(tools.get(), &DeviceTools::screenCoveredChanged);
    tools->coverScreen(30);
    // The cover was asked once and answered 0 screens, and that answer alone keeps the mode from
    // starting, with no timer and no signal.
    EXPECT_EQ(cover->shows, 1);
    EXPECT_FALSE(tools->screenCovered());
    EXPECT_TRUE(timers().isEmpty());
    EXPECT_EQ(covered.count(), 0);

    // A null cover is accepted and behaves like a machine without screens.
    DeviceTools withoutCover(nullptr);
    withoutCover.coverScreen(30);
    EXPECT_FALSE(withoutCover.screenCovered());
}

TEST_F(DeviceToolsTest, EndingWhatIsOffIsHarmlessAndTheToolsAreIndependent) {
    QSignalSpy covered(tools.get(), &DeviceTools::screenCoveredChanged);
    tools->uncoverScreen();
    EXPECT_FALSE(tools->screenCovered());
    EXPECT_EQ(covered.count(), 0);

    // Each feature is ended while the other is running, in both directions, to show that neither
    // end touches the other.
    tools->keepAwake(0, AwakeMode::display);
    tools->coverScreen(30);
    tools->uncoverScreen();
    EXPECT_TRUE(tools->awakeActive());
    tools->coverScreen(30);
    tools->stopAwake();
    EXPECT_TRUE(tools->screenCovered());
    EXPECT_EQ(power.creations, 1) << "Wipe Mode holds no power assertion";
}

}  // namespace
