/*
 * Parses strict decimal text digit by digit and refuses a value before it can overflow.
 */
#include "maintenance/whole_number.h"

#include <limits>

namespace OptimizeTasks {

std::optional<std::int64_t> wholeNumber(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) ++i;
    // Empty text and a lone sign end here.
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Tested before multiplying: after 922337203685477580 a further 8 just fits, a 9 does not.
        if (value < (kLowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is
    // refused.
    if (value == kLowest) return std::nullopt;
    return -value;
}

}  // namespace OptimizeTasks
