/*
 * Checks that DurationText::abbreviated writes seconds as at most two units of days, hours and
 * minutes, and gives 0m for negative or non-finite input.
 */
#include "services/duration_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

// The second unit must be the next smaller one: 2 days and 5 minutes give 2d, since the hours
// between are zero.
TEST(DurationText, AbbreviatedKeepsTwoUnitsAndCutsTheRest) {
    constexpr double minute = 60, hour = 3600, day = 86400;
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0m"},
        {59.9, "0m"},
        {-5, "0m"},
        {std::numeric_limits<double>::quiet_NaN(), "0m"},
        {std::numeric_limits<double>::infinity(), "0m"},
        {60, "1m"},
        {7 * minute + 59, "7m"},
        {hour, "1h"},
        {5 * hour + 12 * minute + 59, "5h 12m"},
        {hour + 30, "1h"},
        {23 * hour + 59 * minute, "23h 59m"},
        {2 * day + 3 * hour + 59 * minute, "2d 3h"},
        {2 * day + 5 * minute, "2d"},
        {day, "1d"},
        {400 * day + 23 * hour, "400d 23h"},
    };
    for (const auto& c : cases) EXPECT_EQ(DurationText::abbreviated(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

}  // namespace
