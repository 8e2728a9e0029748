/*
 * Computes system readings from a running number and feeds them to a monitor at a pace the test
 * sets. A Feed and its samplers share one State, so the maker and the hold flag can change after
 * the monitor has taken its sampler. A sampler waits at the gate if readings are held, then
 * numbers and makes the reading under the mutex.
 */
#include "tests/pages/status/status_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace statusfixture {

SystemSample machine(int n, int processes) {
    SystemSample sample;
    const auto step = static_cast<std::uint32_t>(n);
    // 30 % busy over each interval: 90 user, 30 system, 280 idle ticks.
    sample.cpuTicks = {1000 + 90 * step, 500 + 30 * step, 8000 + 280 * step, 0};
    sample.memoryTotal = 16'000'000'000;
    sample.memoryUsed = 11'200'000'000;
    sample.memoryPercent = 70;
    sample.pressure = 1;
    sample.swap = 1'100'000'000;
    sample.battery = BatteryReading{76, 212, 91, true, true, 31.4};
    sample.diskTotal = 500'000'000'000;
    sample.diskFree = 45'000'000'000;
    sample.uptime = 3 * 86400 + 5 * 3600 + 17 * 60 + 3.0 * n;
    sample.timestamp = 1000 + 3.0 * n;
    sample.load = {1.52, 1.2, 0.98};
    sample.interfaces.insert(QStringLiteral("en0"),
                             InterfaceBytes{5'000'000 + 4'500'000ULL * step, 900'000 + 150'000ULL * step});
    sample.diskRead = 70'000'000 + 3'000'000ULL * step;
    sample.diskWritten = 20'000'000 + 1'500'000ULL * step;
    for (int i = 0; i < processes; ++i) {
        // The factor 17 scatters the memory sizes: with 40 processes, rows 0, 1 and 3 get steps 0,
        // 17 and 11.
        sample.processes.append(ProcessRow{100 + 7 * i, QStringLiteral("process%1").arg(i + 1),
                                           0.3 * (i % 11), 20'000'000LL + 3'500'000LL * ((i * 17) % processes)});
    }
    sample.zombies = {ZombieParent{812, QStringLiteral("buildd"), 2}, ZombieParent{1504, QStringLiteral("PID 1504"), 1}};
    sample.zombieCount = 3;
    return sample;
}

Feed::Feed(std::function<SystemSample(int n)> make) : state_(std::make_shared<State>()) {
    state_->make = std::move(make);
}

Monitor::Sampler Feed::sampler() {
    return [state = state_] {
        bool held = false;
        {
            QMutexLocker lock(&state->mutex);
            held = state->held;
        }
        // Waits without the mutex, because hold, stopHolding and setMaker need it while a reading
        // is held.
        if (held) state->gate.acquire();
        QMutexLocker lock(&state->mutex);
        // The maker runs under the mutex, so it must not call hold, stopHolding or setMaker on the
        // same feed.
        return state->make(state->next++);
    };
}

void Feed::hold() {
    QMutexLocker lock(&state_->mutex);
    state_->held = true;
}

void Feed::letThrough(int count) { state_->gate.release(count); }

void Feed::stopHolding() {
    {
        // The flag falls before the release, so readings that start afterwards take no permits
        // from those already waiting.
        QMutexLocker lock(&state_->mutex);
        state_->held = false;
    }
    // Enough for any reading already waiting.
    state_->gate.release(16);
}

void Feed::setMaker(std::function<SystemSample(int n)> make) {
    QMutexLocker lock(&state_->mutex);
    state_->make = std::move(make);
}

bool publish(Monitor& monitor, int count) {
    // The spy exists before the first refresh, so no signal is missed.
    QSignalSpy published(&monitor, &Monitor::sampleChanged);
    for (int i = 0; i < count; ++i) {
        monitor.refresh();
        if (!QTest::qWaitFor([&] { return published.size() > i; }, 5000)) return false;
    }
    return true;
}

}  // namespace statusfixture
