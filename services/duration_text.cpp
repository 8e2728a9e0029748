/*
 * Turns a count of seconds into short text, flooring it to whole minutes before splitting those
 * into units.
 */
#include "services/duration_text.h"

#include <cmath>
#include <cstdint>

namespace DurationText {

QString abbreviated(double seconds) {
    // Converting NaN or infinity to an integer is undefined, so both are sorted out before the
    // cast below.
    if (!std::isfinite(seconds) || seconds < 60) return QStringLiteral("0m");
    const auto minutes = static_cast<std::int64_t>(std::floor(seconds / 60));
    const std::int64_t days = minutes / (24 * 60);
    // 93784 seconds are 1563 minutes: 1 day, 26 % 24 = 2 hours and 3 minutes, shown as "1d 2h".
    const std::int64_t hours = minutes / 60 % 24;
    const std::int64_t restMinutes = minutes % 60;
    const auto pair = [](std::int64_t first, char firstUnit, std::int64_t second, char secondUnit) {
        QString text = QString::number(first) + QLatin1Char(firstUnit);
        if (second > 0) text += u' ' + QString::number(second) + QLatin1Char(secondUnit);
        return text;
    };
    if (days > 0) return pair(days, 'd', hours, 'h');
    if (hours > 0) return pair(hours, 'h', restMinutes, 'm');
    return QString::number(restMinutes) + u'm';
}

}  // namespace DurationText
