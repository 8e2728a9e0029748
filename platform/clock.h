#pragma once

namespace platform {

// Seconds on the monotonic clock: the one clock of every deadline, rate and
// animation. It never steps backwards when the wall clock is set.
double uptime();

}  // namespace platform
