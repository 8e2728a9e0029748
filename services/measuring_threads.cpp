#include "services/measuring_threads.h"

#include <algorithm>
#include <atomic>

namespace Storage {

namespace {

std::atomic<int>& measuring() {
    // Never destroyed: a detached worker may still measure while the
    // program's statics are torn down.
    static auto* count = new std::atomic<int>(0);
    return *count;
}

// A thread counts once, however many measurements it has begun inside
// each other (a worker's rule, then the walk of its folder).
thread_local int countedHere = 0;

}  // namespace

MeasuringThread::MeasuringThread() {
    if (countedHere++ == 0) measuring().fetch_add(1, std::memory_order_relaxed);
}

MeasuringThread::~MeasuringThread() {
    if (--countedHere == 0) measuring().fetch_sub(1, std::memory_order_relaxed);
}

int borrowHelpers(int wanted) {
    std::atomic<int>& count = measuring();
    int now = count.load(std::memory_order_relaxed);
    for (;;) {
        const int taken = std::clamp(kMeasuringThreads - now, 0, std::max(wanted, 0));
        if (taken == 0) return 0;
        if (count.compare_exchange_weak(now, now + taken, std::memory_order_relaxed)) return taken;
    }
}

void giveBackHelpers(int count) {
    if (count > 0) measuring().fetch_sub(count, std::memory_order_relaxed);
}

}  // namespace Storage
