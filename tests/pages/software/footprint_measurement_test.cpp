/*
 * Drives FootprintMeasurement with a measure function that holds its calls back, so that each test
 * can stop at a known number of running calls. A test starts a batch, polls the gate's counters
 * while pumping events, then releases, reloads or cancels and checks which results reached the
 * store callback. The gate is declared before the measurement whose function refers to it, so it
 * is destroyed after it.
 */
#include "pages/software/footprint_measurement.h"

#include "platform/cancellation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

QList<AppRecord> apps(int count, const QString& prefix = QStringLiteral("App")) {
    QList<AppRecord> list;
    for (int i = 0; i < count; ++i) {
        AppRecord app;
        app.url = QStringLiteral("/Applications/%1%2.app").arg(prefix).arg(i);
        app.name = prefix + QString::number(i);
        list.append(app);
    }
    return list;
}

// A measure function whose calls wait until released, counting how many
// run at once. Its lock is one the thread checker sees (Qt's own are not),
// so the release is ordered before the calls that it lets go.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    std::atomic<int> calls{0};
    std::atomic<int> sawCancellation{0};

    AppFootprint measure(const AppRecord& app) {
        ++calls;
        const int now = ++inFlight;
        int seen = peak.load();
        // A failed exchange reloads `seen`, so the loop ends once the peak is at least `now`: with
        // now 3 and seen 2, another call storing 4 first makes seen 4, and the 4 stays.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        {
            // A cancellation does not signal `opened`, so the wait wakes every 5 ms to look for
            // one; otherwise a cancelled call would sleep until release().
            std::unique_lock lock(mutex);
            while (!open && !platform::isCurrentJobCancelled()) opened.wait_for(lock, std::chrono::milliseconds(5));
        }
        if (platform::isCurrentJobCancelled()) ++sawCancellation;
        --inFlight;
        return AppFootprint{app.name.size() * 1000LL, 7, platform::isCurrentJobCancelled()};
    }
    void release() {
        const std::lock_guard lock(mutex);
        // Stays true, so calls that start after the release do not wait at all.
        open = true;
        opened.notify_all();
    }
};

bool waitFor(const std::function<bool()>& condition, int msecs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > msecs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

TEST(FootprintMeasurement, AtMostFourAtOnceEachFinishedOneStartingTheNext) {
    Gate gate;
    FootprintMeasurement measurement([&gate](const AppRecord& app, const QList<AppRecord>&) { return gate.measure(app); });
    QHash<QString, AppFootprint> stored;
    QStringList order;
    const QList<AppRecord> list = apps(11);
    measurement.start(list, list, [&](const QString& url, const AppFootprint& footprint) {
        stored.insert(url, footprint);
        order << url;
    });
    ASSERT_TRUE(waitFor([&] { return gate.inFlight == 4; }));
    // Gives a fifth call time to show itself before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(gate.calls.load(), 4);  // nothing more until one finishes
    EXPECT_TRUE(stored.isEmpty());
    gate.release();
    ASSERT_TRUE(waitFor([&] { return stored.size() == 11; }));
    EXPECT_EQ(gate.peak.load(), 4);
    EXPECT_FALSE(measurement.running());
    // "App10" has five characters, and the gate answers 1000 for each.
    EXPECT_EQ(stored.value(list[10].url).bundle, 5000);
}

TEST(FootprintMeasurement, ReloadMidwayStoresNothingOfTheFirstGeneration) {
    Gate gate;
    FootprintMeasurement measurement([&gate](const AppRecord& app, const QList<AppRecord>&) { return gate.measure(app); });
    QStringList stored;
    const QList<AppRecord> first = apps(6, QStringLiteral("Old"));
    const TaskHandle firstHandle = measurement.start(first, first, [&](const QString& url, const AppFootprint&) { stored << url; });
    ASSERT_TRUE(waitFor([&] { return gate.inFlight == 4; }));

    const QList<AppRecord> second = apps(2, QStringLiteral("New"));
    measurement.start(second, second, [&](const QString& url, const AppFootprint&) { stored << url; });
    // The first generation's walks were told to stop.
    EXPECT_TRUE(firstHandle.isCancelled());
    // The gate is still shut, so these four calls can only have left it through the cancellation.
    ASSERT_TRUE(waitFor([&] { return gate.sawCancellation == 4; }));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return stored.size() == 2; }));
    // Lets the calls end and then pumps events, so that a late result would be in the list before
    // it is compared.
    measurement.waitForDone();
    QCoreApplication::processEvents();
    stored.sort();
    EXPECT_EQ(stored.join(u','), second[0].url + u',' + second[1].url);
    // Four old calls and two new ones make six; the other two old apps were still waiting their
    // turn.
    EXPECT_EQ(gate.calls.load(), 6);  // no child of the first generation started after the reload
}

TEST(FootprintMeasurement, ACancelledHandleDropsLateResults) {
    Gate gate;
    FootprintMeasurement measurement([&gate](const AppRecord& app, const QList<AppRecord>&) { return gate.measure(app); });
    int stored = 0;
    const QList<AppRecord> list = apps(3);
    const TaskHandle handle = measurement.start(list, list, [&](const QString&, const AppFootprint&) { ++stored; });
    ASSERT_TRUE(waitFor([&] { return gate.inFlight == 3; }));
    handle.cancel();
    // The gate is not released here: the cancellation alone lets the three calls return.
    measurement.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored, 0);
    EXPECT_FALSE(measurement.running());
}
