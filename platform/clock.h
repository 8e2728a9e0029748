#pragma once

namespace platform {

// Seconds on the monotonic clock: the one clock of every deadline, rate and
// animation. It never steps backwards when the wall clock is set.
double uptime();

// Whether uptime() has reached `deadline`. Made for a test before every item
// of a walk: the kernel's coarse clock, several times cheaper to read than
// the exact one (on virtual machines by far), answers while the deadline is
// more than a couple of its ticks away; the exact clock decides the rest, so
// the answer is never later than uptime()'s.
bool uptimeReached(double deadline);

}  // namespace platform
