#include "design/motion_preference.h"

#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The process's instance is never destroyed, so nothing ever joins the
// thread it reads on: that thread must be one nobody has to join. Under
// ThreadSanitizer one left to be joined is reported as the process ends,
// which fails this test's run.
TEST(MotionPreference, TheProcesssReadLeavesNoThreadToBeJoined) {
    testsupport::TempHome home;
    Kestrin::MotionPreference& preference = Kestrin::MotionPreference::instance();
    preference.start();
    EXPECT_TRUE(preference.waitForAnswer(std::chrono::seconds(30)));
}

}  // namespace
