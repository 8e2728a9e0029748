#pragma once

#include "services/monitor.h"
#include "services/system_sample.h"

#include <QMutex>
#include <QSemaphore>

#include <functional>
#include <memory>

// Readings for the live pages' tests, gallery and bench: a machine whose
// numbers are fixed, so that every text they make can be checked.
namespace statusfixture {

// The machine at its `n`th reading (from 0), three seconds apart: 16 GB of
// memory with 11.2 GB in use and 1.1 GB of swap, a 500 GB disk with 45 GB
// free (91 % used), a charging battery at 76 %, `processes` processes,
// two parents holding three zombies, up three days and five hours. Its
// processor, network and disk counters grow from one reading to the next,
// so the second reading has rates.
SystemSample machine(int n, int processes = 40);

// A sampler that hands out the readings `make` gives, numbered from 0;
// safe to call from the monitor's worker thread.
class Feed {
public:
    explicit Feed(std::function<SystemSample(int n)> make);

    Monitor::Sampler sampler();
    // Changes what the next readings are.
    void setMaker(std::function<SystemSample(int n)> make);

    // From now on each reading waits until it is let through, so a test can
    // look at a page before its first sample.
    void hold();
    // Lets `count` held readings through.
    void letThrough(int count = 1);
    // Stops holding and lets every waiting reading through.
    void stopHolding();

private:
    struct State {
        QMutex mutex;
        std::function<SystemSample(int n)> make;
        int next = 0;
        bool held = false;
        QSemaphore gate;
    };
    std::shared_ptr<State> state_;
};

// Waits until `monitor` has published `count` more samples (at most five
// seconds each), asking for each at once; false when one does not come.
bool publish(Monitor& monitor, int count = 1);

}  // namespace statusfixture
