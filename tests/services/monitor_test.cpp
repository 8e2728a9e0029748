/*
 * Drives Monitor with a FakeMachine whose samples are numbered, so every load and rate can be
 * worked out in advance. Monitor samples on a separate thread and publishes through the event
 * loop, so the tests wait for sampleChanged before they read values. Rates are differences between
 * two samples, so the first one yields none. A gate in the machine can hold the sampling thread,
 * which lets tests refresh or destroy the monitor in the middle of a sample.
 */
#include "services/monitor.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// An upper limit and not a delay: each wait ends as soon as its condition is met.
constexpr int kWaitMs = 5000;

// A machine whose n-th sample gives a processor load of n %, n thousand
// bytes a second down, and optionally a graphics load of n %. Its gate, when
// closed, holds the sampling thread until it opens. The sampler shares the
// machine's state, so a sampling thread that outlives the test (a monitor
// never waits for it) still finds it.
class FakeMachine {
public:
    explicit FakeMachine(bool reportsGpu = true) : state_(std::make_shared<State>(reportsGpu)) {}

    Monitor::Sampler sampler() {
        return [state = state_] { return state->next(); };
    }

    void close() {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
    }
    void open() {
        {
            // The flag is set under the lock that the waiting thread uses to test it, so the
            // change cannot fall between that test and its going to sleep and be missed.
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }

    int calls() const { return state_->calls; }
    int running() const { return state_->running; }
    int mostAtOnce() const { return state_->mostAtOnce; }

private:
    struct State {
        explicit State(bool gpu) : reportsGpu(gpu) {}

        SystemSample next() {
            // Counted before the gate, so calls() == 1 means that a sample has begun, even if it
            // is being held.
            const int n = ++calls;
            const int now = ++running;
            // Raises the maximum without a lock. A failed exchange reloads most, and the loop ends
            // once the stored value is at least now.
            int most = mostAtOnce;
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            {
                std::unique_lock lock(mutex);
                opened.wait(lock, [this] { return open; });
            }
            SystemSample sample;
            // Cumulative counters whose n-th step is n user ticks against 100 - n
            // idle ones, and 3n thousand bytes over 3 seconds.
            const auto triangle = [](std::uint64_t k) { return k * (k + 1) / 2; };
            // Sample 1 has 1 user and 99 idle ticks, sample 2 has 3 and 197. The difference is 2
            // against 98, a load of 2 %. The model holds while a step's idle share, 100 - n, is
            // not negative, so up to n = 100.
            sample.cpuTicks = {static_cast<std::uint32_t>(triangle(n)), 0,
                               static_cast<std::uint32_t>(100 * n - triangle(n)), 0};
            sample.timestamp = 3.0 * n;
            // From sample 1 to 2 the counter goes from 3000 to 9000, and 6000 bytes over 3 seconds
            // are 2000 a second.
            sample.interfaces.insert(QStringLiteral("en0"), {3000 * triangle(n), 0});
            // Grows by 600 for each sample, so the read rate stays at 200 bytes a second.
            sample.diskRead = 600u * n;
            if (reportsGpu) sample.gpu = static_cast<double>(n);
            // Lowered only once the sample is built, so running() == 0 means no call is still at
            // the gate.
            --running;
            return sample;
        }

        const bool reportsGpu;
        std::atomic<int> calls{0};
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        std::mutex mutex;
        std::condition_variable opened;
        // Read and written under mutex, unlike the atomic counters.
        bool open = true;
    };
    std::shared_ptr<State> state_;
};

// Opens the gate however the test ends, so a monitor never waits forever for
// a held sample when it goes.
struct OpenOnExit {
    FakeMachine& machine;
    ~OpenOnExit() { machine.open(); }
};

void refreshAndWait(Monitor& monitor) {
    // The spy is connected before the refresh, so the signal cannot be missed.
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    monitor.refresh();
    ASSERT_TRUE(published.wait(kWaitMs));
}

// Loads come out of tick ratios, a rounding error away from whole numbers.
void expectValues(const QList<double>& actual, const QList<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

// Both ends are included: range(7, 30) has 24 values.
QList<double> range(int first, int last, double scale = 1) {
    QList<double> values;
    for (int n = first; n <= last; ++n) values.append(n * scale);
    return values;
}

TEST(Monitor, FirstSampleAloneThenRatesFromTheSecond) {
    FakeMachine machine;
    Monitor monitor(machine.sampler());
    EXPECT_FALSE(monitor.sample());

    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    // No refresh is called here, as creating the monitor already starts the first sample.
    ASSERT_TRUE(published.wait(kWaitMs));
    ASSERT_TRUE(monitor.sample());
    EXPECT_EQ(monitor.sample()->timestamp, 3.0);
    EXPECT_EQ(monitor.cpu(), std::nullopt);
    EXPECT_EQ(monitor.network(), std::nullopt);
    EXPECT_EQ(monitor.diskIO(), std::nullopt);
    EXPECT_TRUE(monitor.cpuHistory().isEmpty());
    EXPECT_TRUE(monitor.downloadHistory().isEmpty());
    // The graphics load is a reading and not a difference, so it enters its history with the first
    // sample.
    EXPECT_EQ(monitor.gpuHistory(), QList<double>{1.0});

    refreshAndWait(monitor);
    ASSERT_TRUE(monitor.cpu());
    EXPECT_NEAR(*monitor.cpu(), 2.0, 1e-9);
    ASSERT_TRUE(monitor.network());
    EXPECT_EQ(monitor.network()->down, 2000);
    EXPECT_EQ(monitor.network()->up, 0);
    ASSERT_TRUE(monitor.diskIO());
    EXPECT_DOUBLE_EQ(monitor.diskIO()->read, 200.0);
    expectValues(monitor.cpuHistory(), {2.0});
    EXPECT_EQ(monitor.downloadHistory(), QList<double>{2000.0});
    EXPECT_EQ(monitor.gpuHistory(), (QList<double>{1.0, 2.0}));
}

TEST(Monitor, PublishesTheRatesBeforeTheSample) {
    FakeMachine machine;
    Monitor monitor(machine.sampler());
    QStringList order;
    bool cpuKnownWithSample = false;
    QObject::connect(&monitor, &Monitor::cpuChanged, [&] { order.append(QStringLiteral("cpu")); });
    QObject::connect(&monitor, &Monitor::networkChanged, [&] { order.append(QStringLiteral("network")); });
    QObject::connect(&monitor, &Monitor::diskIOChanged, [&] { order.append(QStringLiteral("diskIO")); });
    QObject::connect(&monitor, &Monitor::sampleChanged, [&] {
        order.append(QStringLiteral("sample"));
        // Read inside the handler, to show that a listener to sampleChanged alone already finds
        // the new rates.
        cpuKnownWithSample = monitor.cpu().has_value();
    });
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    ASSERT_TRUE(published.wait(kWaitMs));
    // Forgets the signals of the first sample, which has no rates to publish.
    order.clear();
    refreshAndWait(monitor);
    EXPECT_EQ(order, (QStringList{QStringLiteral("cpu"), QStringLiteral("network"), QStringLiteral("diskIO"),
                                  QStringLiteral("sample")}));
    EXPECT_TRUE(cpuKnownWithSample);
}

TEST(Monitor, RefreshWhileSamplingReturnsAtOnceAndChangesNothing) {
    FakeMachine machine;
    OpenOnExit opener{machine};
    machine.close();
    Monitor monitor(machine.sampler());
    // Makes sure the first sample is under way before refresh is called on top of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.calls() == 1; }, kWaitMs));

    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    QSignalSpy cpu(&monitor, &Monitor::cpuChanged);
    for (int i = 0; i < 3; ++i) monitor.refresh();
    // Keeps the event loop running for a moment, so that a wrongly started second sample would
    // have time to show.
    QTest::qWait(50);
    EXPECT_EQ(machine.calls(), 1);
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(cpu.count(), 0);
    EXPECT_FALSE(monitor.sample());

    machine.open();
    ASSERT_TRUE(published.wait(kWaitMs));
    // The three refreshes made meanwhile are dropped and not queued: one sample, one signal.
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(machine.calls(), 1);
    EXPECT_EQ(machine.mostAtOnce(), 1);

    // Once published, the next refresh takes a new sample.
    refreshAndWait(monitor);
    EXPECT_EQ(machine.calls(), 2);
}

TEST(Monitor, HistoriesKeepTheLast24Values) {
    FakeMachine machine;
    Monitor monitor(machine.sampler());
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    ASSERT_TRUE(published.wait(kWaitMs));
    for (int n = 2; n <= 30; ++n) {
        refreshAndWait(monitor);
        // A failed ASSERT in refreshAndWait leaves only that helper. Without this check, the loop
        // would go on through the remaining rounds, each with its own long wait.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(machine.calls(), 30);
    // Thirty samples give 29 loads, 2 to 30, and the last 24 of them are 7 to 30. The graphics
    // history drops 1 to 6 to reach the same range.
    expectValues(monitor.cpuHistory(), range(7, 30));
    EXPECT_EQ(monitor.downloadHistory(), range(7, 30, 1000));
    EXPECT_EQ(monitor.gpuHistory(), range(7, 30));
}

TEST(Monitor, NoGraphicsLoadKeepsItsHistoryEmpty) {
    FakeMachine machine(false);
    Monitor monitor(machine.sampler());
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    ASSERT_TRUE(published.wait(kWaitMs));
    refreshAndWait(monitor);
    refreshAndWait(monitor);
    EXPECT_TRUE(monitor.gpuHistory().isEmpty());
    expectValues(monitor.cpuHistory(), {2.0, 3.0});
}

TEST(Monitor, TicksEveryThreeSecondsIntoARefresh) {
    FakeMachine machine;
    Monitor monitor(machine.sampler());
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    ASSERT_TRUE(published.wait(kWaitMs));

    const QList<QTimer*> timers = monitor.findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    QTimer* timer = timers.first();
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());

    // Emits the timer's signal by hand instead of waiting three seconds for it.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    ASSERT_TRUE(published.wait(kWaitMs));
    EXPECT_EQ(machine.calls(), 2);
    EXPECT_TRUE(monitor.cpu());
}

TEST(Monitor, GoingAwayNeverWaitsForTheSampleUnderWay) {
    FakeMachine machine;
    OpenOnExit opener{machine};
    machine.close();
    auto monitor = std::make_unique<Monitor>(machine.sampler());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.calls() == 1; }, kWaitMs));

    // Were the monitor to wait, it would go only once this opens the gate.
    std::thread later([&machine] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        machine.open();
    });
    monitor.reset();
    // The sample is still held at the gate, so reset() returned before the other thread opened it
    // after 1.5 seconds.
    EXPECT_EQ(machine.running(), 1) << "the monitor waited for its sample";
    // Needed before the test returns: the thread uses machine by reference, and destroying a
    // joinable std::thread ends the program.
    later.join();
    // The late result reaches no one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.running() == 0; }, kWaitMs));
    // Runs the event loop a little longer, so a result still addressed to the destroyed monitor
    // would be delivered within this test.
    QTest::qWait(20);
}

TEST(Monitor, SamplesThisMachineByDefault) {
    Monitor monitor;
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    // The real sampler gets twice the usual limit, since its speed depends on the machine.
    ASSERT_TRUE(published.wait(kWaitMs * 2));
    ASSERT_TRUE(monitor.sample());
    EXPECT_GT(monitor.sample()->memoryTotal, 0);
    EXPECT_GT(monitor.sample()->timestamp, 0);
}

}  // namespace
