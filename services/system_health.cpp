/*
 * One sample is turned into a score by collecting penalties and taking their sum from 100. CPU use
 * and disk rates come in as arguments because they need two samples, while the rest is read from
 * this one. A reading that is missing, such as an empty optional, a disk total of 0 or a pressure
 * of 0, costs nothing.
 */
#include "services/system_sample.h"

#include <algorithm>

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kBytesPerMebibyte = 1048576;

}  // namespace

HealthScore SystemSample::health(std::optional<double> cpu, std::optional<DiskRates> diskIO) const {
    HealthScore result;
    const auto add = [&result](const char* name, double penalty) {
        result.factors.append({QString::fromLatin1(name), penalty});
    };

    // Each pair of rules steps up at its upper edge: just above it the
    // steeper rule takes over.
    if (cpu) {
        // At 85 the gentler rule gives 35 * 15 / 35 = 15; just above, the steeper one gives about
        // 21, rising to 30 at 100.
        if (*cpu > 85)
            add("CPU", (*cpu - 50) * 30 / 50);
        else if (*cpu > 50)
            add("CPU", (*cpu - 50) * 15 / 35);
    }

    if (memoryPercent > 88)
        add("Memory", (memoryPercent - 70) * 25 / 30);
    else if (memoryPercent > 70)
        add("Memory", (memoryPercent - 70) * 12.5 / 18);

    if (pressure == 2)
        add("Memory pressure", 5);
    else if (pressure == 4)
        add("Memory pressure", 15);

    // A total of 0 means the volume was not read, and would divide by zero.
    if (diskTotal > 0) {
        const double used = static_cast<double>(diskTotal - diskFree) * 100 / static_cast<double>(diskTotal);
        if (used > 93)
            add("Disk", (used - 80) * 20 / 20);
        else if (used > 80)
            add("Disk", (used - 80) * 10 / 13);
    }

    if (diskIO) {
        const double mebibytesPerSecond = (diskIO->read + diskIO->write) / kBytesPerMebibyte;
        // These two rules meet without a step: at 150 the lower one gives 100 * 10 / 100 = 10, the
        // flat value above it.
        if (mebibytesPerSecond > 150)
            add("Disk I/O", 10);
        else if (mebibytesPerSecond > 50)
            add("Disk I/O", (mebibytesPerSecond - 50) * 10 / 100);
    }

    // Cycles count only beside a known health: a worn battery without a health figure adds
    // nothing.
    if (battery && battery->health) {
        const int batteryHealth = *battery->health;
        if (batteryHealth < 60)
            add("Battery", 5);
        else if (batteryHealth < 80 || (battery->cycles && *battery->cycles > 1000))
            add("Battery", 2);
    }

    const double days = uptime / kSecondsPerDay;
    if (days > 14)
        add("Uptime", 3);
    else if (days > 7)
        add("Uptime", 1);

    double sum = 0;
    for (const HealthFactor& factor : std::as_const(result.factors)) sum += factor.penalty;
    // With every reading at its worst the penalties reach 108, hence the clamp. The cast drops the
    // fraction before the label is chosen: a sum of 15.5 leaves 84, which is Good.
    result.score = static_cast<int>(std::clamp(100 - sum, 0.0, 100.0));
    if (result.score > 84)
        result.label = QStringLiteral("Excellent");
    else if (result.score > 64)
        result.label = QStringLiteral("Good");
    else if (result.score < 45)
        result.label = QStringLiteral("Needs Attention");
    else
        result.label = QStringLiteral("Fair");
    return result;
}
