#include "platform/clock.h"

#include <time.h>

namespace platform {

double uptime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool uptimeReached(double deadline) {
    // The coarse clock is the exact one as of the last tick: never ahead of
    // it, and behind by at most a tick. Two ticks of margin, or none of the
    // coarse clock at all where its tick is unknown.
    static const double margin = [] {
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) return -1.0;
        const double tick = static_cast<double>(resolution.tv_sec) + static_cast<double>(resolution.tv_nsec) / 1e9;
        return tick > 0 && tick < 0.1 ? 2 * tick : -1.0;
    }();
    if (margin > 0) {
        timespec coarse{};
        if (clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse) == 0 &&
            static_cast<double>(coarse.tv_sec) + static_cast<double>(coarse.tv_nsec) / 1e9 + margin < deadline)
            return false;
    }
    return uptime() >= deadline;
}

}  // namespace platform
