/*
 * Writes a byte count as text in decimal units. Counts below 1000 are written exactly; larger ones
 * are divided by 1000 until the rounded value fits the unit, and trailing zeros after the point
 * are then cut.
 */
#include "services/byte_count.h"

#include <cmath>

namespace ByteCount {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr Unit kUnits[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};

QString number(long double value, int decimals) {
    QString text = QString::number(static_cast<double>(value), 'f', decimals);
    // Without decimals the final zeros are real digits: "500" must not shrink to "5".
    if (decimals > 0) {
        while (text.endsWith(u'0')) text.chop(1);
        // "2.00" has lost its zeros by now, and the bare point goes too, leaving "2".
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

}  // namespace

QString file(std::int64_t bytes) {
    if (bytes == 0) return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Unsigned so that the most negative count has a magnitude too.
    const std::uint64_t magnitude = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    if (magnitude == 1) return sign + QStringLiteral("1 byte");
    if (magnitude < 1000) return sign + QString::number(magnitude) + QStringLiteral(" bytes");

    long double scaled = static_cast<long double>(magnitude);
    constexpr int lastUnit = static_cast<int>(std::size(kUnits)) - 1;
    for (int index = 0;; ++index) {
        // 1,234,567 bytes is 1235 KB after rounding, too large for that unit, so a second pass
        // gives 1.234567 and the text "1.2 MB".
        scaled /= 1000.0L;
        const Unit& unit = kUnits[index];
        const long double factor = std::pow(10.0L, unit.decimals);
        const long double rounded = std::round(scaled * factor) / factor;
        // The unit is chosen after rounding: 999,999 bytes read "1 MB".
        if (rounded < 1000.0L || index == lastUnit)
            return sign + number(rounded, unit.decimals) + u' ' + QLatin1String(unit.name);
    }
}

}  // namespace ByteCount
