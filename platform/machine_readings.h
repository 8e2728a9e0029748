#pragma once

// Readings of the machine's own counters: processor load, memory, network,
// disks, battery and graphics load. Every reader that looks at kernel files
// takes the folder that stands for "/" (empty for the real machine, a
// fixture tree in tests) and gives a neutral answer when its source is
// missing or unreadable. They block only on small file reads.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Cumulative processor time of all processors, in clock ticks.
struct CpuLoadTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
};

std::optional<CpuLoadTicks> cpuLoadTicks(const QString& root);

struct MemoryUsage {
    std::int64_t total = 0;  // bytes of physical memory
    std::int64_t used = 0;   // bytes the system could not hand out without swapping or reclaiming
};

std::optional<MemoryUsage> memoryUsage(const QString& root);

// The physical memory size from the C library, for when the kernel's own
// counters cannot be read.
std::int64_t physicalMemory();

// The processors the system is configured with, and those online now (at
// least 1 each).
int processorCount();
int activeProcessorCount();

// The operating system's name and version as the system itself writes it
// ("Debian GNU/Linux 12 (bookworm)").
QString operatingSystemVersion();

// Bytes of swap in use; none when the swap counters cannot be read.
std::optional<std::int64_t> swapUsed(const QString& root);

// The kernel's memory-pressure level: 1 normal, 2 warning, 4 critical; 0 when
// it cannot be read.
int memoryPressureLevel(const QString& root);

struct NetworkInterface {
    QString name;
    bool up = false;
    bool loopback = false;
    std::uint64_t received = 0;  // bytes since the interface appeared
    std::uint64_t sent = 0;
};

// Every interface whose flags and counters can be read, by name.
std::vector<NetworkInterface> networkInterfaces(const QString& root);

// The interface that carries the default route, or none.
std::optional<QString> defaultRouteInterface(const QString& root);

struct DiskByteCounters {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

// Bytes read and written since boot by the whole physical disks; both 0 when
// the counters cannot be read.
DiskByteCounters diskByteCounters(const QString& root);

struct VolumeCapacity {
    std::int64_t total = 0;      // bytes
    std::int64_t available = 0;  // bytes an unprivileged user may still write
};

// The capacity of the volume that holds `path`.
std::optional<VolumeCapacity> volumeCapacity(const QString& path);

// The 1, 5 and 15 minute load averages; empty when they cannot be read.
std::vector<double> loadAverages();

// Graphics utilisation in percent of the first graphics card that reports
// one, or none.
std::optional<double> gpuBusyPercent(const QString& root);

// The machine's own battery described with the keys of a smart-battery
// record: "CurrentCapacity", "MaxCapacity", "AppleRawMaxCapacity",
// "DesignCapacity", "CycleCount" (integers), "Temperature" (degrees Celsius),
// "ExternalConnected", "IsCharging" (booleans); a key is left out when its
// source is. None on a machine without a battery.
std::optional<QVariantMap> batteryProperties(const QString& root);

// The physical memory footprint of a process, where the system keeps one.
std::optional<std::int64_t> processFootprint(std::int64_t pid);

}  // namespace platform
