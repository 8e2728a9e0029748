#include "platform/clock.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(Clock, DeadlineIsReachedExactlyWhenUptimeReachesIt) {
    EXPECT_TRUE(platform::uptimeReached(platform::uptime() - 1));
    EXPECT_FALSE(platform::uptimeReached(platform::uptime() + 60));
    // Within a tick of the coarse clock: only the exact one can tell.
    EXPECT_TRUE(platform::uptimeReached(platform::uptime()));
    const double soon = platform::uptime() + 0.003;
    while (platform::uptime() < soon) QThread::usleep(200);
    EXPECT_TRUE(platform::uptimeReached(soon));
}

}  // namespace
