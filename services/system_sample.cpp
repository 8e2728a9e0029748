/*
 * A snapshot is gathered by asking the platform layer for each reading in turn, with small helpers
 * that adapt some answers to the sample's types. CPU ticks and the disk and network byte counts
 * are stored as running totals, which the rate methods later compare between two samples. A
 * reading that fails leaves its field at a neutral value and does not stop the others.
 */
#include "services/system_sample.h"

#include "platform/clock.h"
#include "platform/machine_readings.h"
#include "platform/process_statuses.h"
#include "platform/system_root.h"
#include "services/counted_interfaces.h"
#include "services/storage.h"

#include <algorithm>

SystemSample SystemSample::read() {
    const QString root = platform::systemRoot();
    SystemSample sample;

    // The order is fixed: cpuPercent takes index 2 as idle. Without ticks the vector stays empty,
    // and cpuPercent then gives none.
    if (const auto ticks = platform::cpuLoadTicks(root)) {
        // The host keeps these as 32-bit counters; the rates take their
        // wrapping differences, so only the low 32 bits matter.
        sample.cpuTicks = {static_cast<std::uint32_t>(ticks->user), static_cast<std::uint32_t>(ticks->system),
                           static_cast<std::uint32_t>(ticks->idle), static_cast<std::uint32_t>(ticks->nice)};
    }

    const auto memory = platform::memoryUsage(root);
    // The total has a second source, but the used amount has none: without a memory reading it
    // stays 0, and so does the percentage.
    sample.memoryTotal = memory ? memory->total : platform::physicalMemory();
    if (memory) sample.memoryUsed = std::min(memory->used, sample.memoryTotal);

    // The disk figures are those of the volume that holds the home folder. Negative values become
    // 0, and health() leaves out the disk when the total is 0.
    if (const auto volume = platform::volumeCapacity(Storage::home())) {
        sample.diskFree = std::max<std::int64_t>(0, volume->available);
        sample.diskTotal = std::max<std::int64_t>(0, volume->total);
    }

    sample.interfaces = networkCounters();
    // The totals are summed from the map just read, so they cover exactly the interfaces that
    // networkRates compares.
    for (const InterfaceBytes& counters : std::as_const(sample.interfaces)) {
        sample.received += counters.received;
        sample.sent += counters.sent;
    }

    ProcessTable::Listing listing = processList();
    // Only the two lists are moved out; the listing's zombieCount is still valid when it is read
    // further down.
    sample.processes = std::move(listing.rows);
    sample.zombies = std::move(listing.zombies);

    std::tie(sample.diskRead, sample.diskWritten) = diskCounters();
    sample.load = platform::loadAverages();
    sample.swap = swapUsed();
    sample.gpu = gpuUsage();
    sample.battery = batteryReading();

    sample.uptime = platform::uptime();
    // Read after the counters, on a clock that setting the time of day does not move; networkRates
    // and diskRates divide by the difference of two such stamps.
    sample.timestamp = platform::uptime();

    // The total must be set by now. Using 12 GiB of 16 gives 75; a used amount above the total is
    // held at 100.
    if (memory && sample.memoryTotal != 0) {
        const double percent = static_cast<double>(memory->used) * 100.0 / static_cast<double>(sample.memoryTotal);
        sample.memoryPercent = std::clamp(percent, 0.0, 100.0);
    }
    sample.pressure = platform::memoryPressureLevel(root);
    sample.zombieCount = listing.zombieCount;
    return sample;
}

QMap<QString, InterfaceBytes> SystemSample::networkCounters() {
    const QString root = platform::systemRoot();
    // The default route is handed over as a function, so it is for select to ask for it. The
    // function refers to the local root and must not be kept after the call.
    return CountedInterfaces::select(platform::networkInterfaces(root),
                                     [&root] { return platform::defaultRouteInterface(root); });
}

ProcessTable::Listing SystemSample::processList() {
    // The kernel's own table where the platform reads it: ps would cost the
    // Monitor a child process and a read of every process's files each tick.
    if (const auto statuses = platform::processStatuses(platform::systemRoot()))
        return ProcessTable::fromStatuses(*statuses, &SystemSample::physicalFootprint);
    // Used when the platform gives no process table; both ways measure memory through the same
    // physicalFootprint.
    return ProcessTable::fromPs(&SystemSample::physicalFootprint);
}

std::optional<std::int64_t> SystemSample::physicalFootprint(std::int64_t pid) {
    const std::optional<std::int64_t> footprint = platform::processFootprint(pid);
    // A footprint of zero or less counts as unknown, not as a process without memory.
    if (!footprint || *footprint <= 0) return std::nullopt;
    return footprint;
}

std::pair<std::uint64_t, std::uint64_t> SystemSample::diskCounters() {
    const platform::DiskByteCounters counters = platform::diskByteCounters(platform::systemRoot());
    // Read comes before written, the order in which read() unpacks the pair.
    return {counters.read, counters.written};
}

std::optional<std::int64_t> SystemSample::swapUsed() { return platform::swapUsed(platform::systemRoot()); }

std::optional<double> SystemSample::gpuUsage() { return platform::gpuBusyPercent(platform::systemRoot()); }

std::optional<BatteryReading> SystemSample::batteryReading() {
    const auto properties = platform::batteryProperties(platform::systemRoot());
    if (!properties) return std::nullopt;
    // This can still be none, when the properties give no charge.
    return BatteryReading::from(*properties);
}
