#pragma once

#include "services/process_table.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct BatteryReading {
    int charge = 0;  // percent, at most 100
    std::optional<int> cycles;
    std::optional<int> health;  // full-charge capacity as percent of design capacity, 0 to 100
    bool connected = false;     // external power connected
    bool charging = false;
    std::optional<double> temperature;  // degrees Celsius

    // The reading of a smart-battery record's properties, or none when its
    // charge cannot be worked out.
    static std::optional<BatteryReading> from(const QVariantMap& properties);
};

// Received and sent byte counters of one interface.
struct InterfaceBytes {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

struct NetworkRates {
    std::int64_t down = 0;  // bytes per second
    std::int64_t up = 0;
};

struct DiskRates {
    double read = 0;  // bytes per second
    double write = 0;
};

struct HealthFactor {
    QString name;
    double penalty = 0;
};

struct HealthScore {
    int score = 100;
    QString label;
    QList<HealthFactor> factors;
};

// One snapshot of the machine.
struct SystemSample {
    std::vector<std::uint32_t> cpuTicks;  // user, system, idle, nice; empty when unreadable
    std::int64_t memoryUsed = 0;
    std::int64_t memoryTotal = 0;
    std::optional<std::int64_t> swap;
    std::optional<double> gpu;  // percent
    std::optional<BatteryReading> battery;
    std::int64_t diskFree = 0;
    std::int64_t diskTotal = 0;
    double uptime = 0;  // seconds
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    QList<ProcessRow> processes;
    double timestamp = 0;  // uptime when read: the time base of every rate
    QMap<QString, InterfaceBytes> interfaces;
    std::vector<double> load;
    double memoryPercent = 0;
    int pressure = 0;  // 1 normal, 2 warning, 4 critical; 0 unknown
    std::uint64_t diskRead = 0;
    std::uint64_t diskWritten = 0;
    QList<ZombieParent> zombies;
    std::int64_t zombieCount = 0;

    // Takes a snapshot. Never fails: every reading has a neutral fallback.
    // Blocks on the process table; never on the GUI thread.
    static SystemSample read();

    // Rates against an earlier sample; none without one or where the
    // counters cannot be compared.
    std::optional<double> cpuPercent(const std::optional<SystemSample>& previous) const;
    std::optional<NetworkRates> networkRates(const std::optional<SystemSample>& previous) const;
    std::optional<DiskRates> diskRates(const std::optional<SystemSample>& previous) const;

    // The machine's health from 0 to 100 with what lowered it.
    HealthScore health(std::optional<double> cpu, std::optional<DiskRates> diskIO) const;

private:
    static QMap<QString, InterfaceBytes> networkCounters();
    static ProcessTable::Listing processList();
    static std::optional<std::int64_t> physicalFootprint(std::int64_t pid);
    static std::pair<std::uint64_t, std::uint64_t> diskCounters();
    static std::optional<std::int64_t> swapUsed();
    static std::optional<double> gpuUsage();
    static std::optional<BatteryReading> batteryReading();
};
