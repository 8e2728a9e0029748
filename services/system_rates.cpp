#include "services/system_sample.h"

#include <cmath>
#include <limits>

namespace {

// Bytes over seconds, truncated toward zero; a rate beyond the 64-bit range
// (a counter gone wild) is held at its edge rather than overflowing.
std::int64_t truncatedRate(std::uint64_t bytes, double seconds) {
    const double rate = static_cast<double>(bytes) / seconds;
    if (!(rate < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(rate);
}

}  // namespace

std::optional<double> SystemSample::cpuPercent(const std::optional<SystemSample>& previous) const {
    if (!previous || cpuTicks.size() != 4 || previous->cpuTicks.size() != 4) return std::nullopt;
    // Unsigned 32-bit subtraction: a counter that wrapped past 2^32 still
    // gives its true advance.
    double deltas[4];
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t delta = cpuTicks[i] - previous->cpuTicks[i];
        deltas[i] = static_cast<double>(delta);
        total += deltas[i];
    }
    if (!(total > 0)) return std::nullopt;
    return (1.0 - deltas[2] / total) * 100.0;
}

std::optional<NetworkRates> SystemSample::networkRates(const std::optional<SystemSample>& previous) const {
    if (!previous || !(timestamp > previous->timestamp) || interfaces.isEmpty()) return std::nullopt;
    const double seconds = timestamp - previous->timestamp;
    std::uint64_t down = 0;
    std::uint64_t up = 0;
    for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it) {
        const auto before = previous->interfaces.constFind(it.key());
        if (before == previous->interfaces.cend()) continue;
        // A counter that went back belongs to an interface that was reset:
        // it adds nothing rather than a huge jump.
        if (it->received >= before->received) down += it->received - before->received;
        if (it->sent >= before->sent) up += it->sent - before->sent;
    }
    return NetworkRates{truncatedRate(down, seconds), truncatedRate(up, seconds)};
}

std::optional<DiskRates> SystemSample::diskRates(const std::optional<SystemSample>& previous) const {
    if (!previous || !(timestamp > previous->timestamp)) return std::nullopt;
    const double seconds = timestamp - previous->timestamp;
    const double read =
        diskRead >= previous->diskRead ? static_cast<double>(diskRead - previous->diskRead) / seconds : 0;
    const double write =
        diskWritten >= previous->diskWritten ? static_cast<double>(diskWritten - previous->diskWritten) / seconds : 0;
    return DiskRates{read, write};
}
