/*
 * Checks a table of byte counts against the text ByteCount::file gives for each, from zero and
 * single bytes through unit borders to the largest 64-bit value and negatives.
 */
#include "services/byte_count.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::int64_t bytes;
    const char* text;
};

// Decimals grow with the unit: none for KB (1500 gives 2 KB), one for MB, two for GB and up.
TEST(ByteCount, WritesSizesTheWayTheFileManagerDoes) {
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999499, "999 KB"},
        // The unit is chosen after rounding.
        {999999, "1 MB"},
        {1000000, "1 MB"},
        {1500000, "1.5 MB"},
        {1234567, "1.2 MB"},
        {999960000, "1 GB"},
        {1230000000, "1.23 GB"},
        {1200000000, "1.2 GB"},
        {2000000000, "2 GB"},
        {1234567890123, "1.23 TB"},
        {9223372036854775807, "9.22 EB"},
        {-1, "-1 byte"},
        {-1500000, "-1.5 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(ByteCount::file(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

}  // namespace
