#pragma once

// How many threads measure folders at one time in the process. Every thread
// inside Storage::measure counts, the Clean scan's workers among them, and a
// large folder's walk borrows helpers only from what is left, so the helpers
// fill the workers' idle places instead of coming on top of a full pool.

namespace Storage {

// The measuring threads the process allows at once: as many as the Clean
// scan's measurement pool has workers.
constexpr int kMeasuringThreads = 8;

// Counts the calling thread as measuring while it lives; once, however
// many of these it holds at a time.
class MeasuringThread {
public:
    MeasuringThread();
    ~MeasuringThread();
    MeasuringThread(const MeasuringThread&) = delete;
    MeasuringThread& operator=(const MeasuringThread&) = delete;
};

// Up to `wanted` helper places, as many as are free now; each place taken
// counts as a measuring thread until giveBackHelpers().
int borrowHelpers(int wanted);
void giveBackHelpers(int count);

}  // namespace Storage
