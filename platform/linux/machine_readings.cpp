#include "platform/machine_readings.h"

#include "platform/linux/kernel_file.h"
#include "platform/linux/kernel_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <net/if.h>

#include <algorithm>

namespace platform {

namespace {

// Kernel files are small; a larger one is not what it should be.
std::optional<QByteArray> readKernelFile(const QString& path) { return kernel::readKernelFile(path, 4 << 20); }

// Names in a kernel folder in code-point order, so "first" means the same on
// every run.
QStringList sortedEntries(const QString& folder, const QStringList& nameFilters = {}) {
    QStringList names = QDir(folder).entryList(nameFilters, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> readNumber(const QString& path) {
    const auto text = readKernelFile(path);
    return text ? kernel::parseSysfsNumber(*text) : std::nullopt;
}

}  // namespace

std::optional<CpuLoadTicks> cpuLoadTicks(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/stat"));
    return text ? kernel::parseProcStat(*text) : std::nullopt;
}

std::optional<MemoryUsage> memoryUsage(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/meminfo"));
    return text ? kernel::memoryUsageFromMeminfo(*text) : std::nullopt;
}

std::optional<std::int64_t> swapUsed(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/meminfo"));
    return text ? kernel::swapUsedFromMeminfo(*text) : std::nullopt;
}

int memoryPressureLevel(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/pressure/memory"));
    return text ? kernel::memoryPressureFromText(*text) : 0;
}

std::vector<NetworkInterface> networkInterfaces(const QString& root) {
    const QString folder = root + QStringLiteral("/sys/class/net");
    std::vector<NetworkInterface> interfaces;
    for (const QString& name : sortedEntries(folder)) {
        const QString base = folder + u'/' + name;
        const auto flags = readNumber(base + QStringLiteral("/flags"));
        const auto received = readNumber(base + QStringLiteral("/statistics/rx_bytes"));
        const auto sent = readNumber(base + QStringLiteral("/statistics/tx_bytes"));
        if (!flags || !received || !sent) continue;
        interfaces.push_back({name, (*flags & IFF_UP) != 0, (*flags & IFF_LOOPBACK) != 0, *received, *sent});
    }
    return interfaces;
}

std::optional<QString> defaultRouteInterface(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/net/route"));
    return text ? kernel::parseDefaultRoute(*text) : std::nullopt;
}

DiskByteCounters diskByteCounters(const QString& root) {
    const auto text = readKernelFile(root + QStringLiteral("/proc/diskstats"));
    if (!text) return {};
    DiskByteCounters totals;
    for (const kernel::DiskStatsRow& row : kernel::parseDiskStats(*text)) {
        // Only whole physical disks: partitions, loop, RAM and mapped devices
        // would count the same bytes again or bytes no disk moved. sysfs
        // writes a "/" in a device name as "!".
        QString sysfsName = row.name;
        sysfsName.replace(u'/', u'!');
        if (!QFileInfo::exists(root + QStringLiteral("/sys/block/") + sysfsName + QStringLiteral("/device"))) continue;
        // Sectors of /proc/diskstats are 512 bytes whatever the disk's own.
        totals.read += row.sectorsRead * 512;
        totals.written += row.sectorsWritten * 512;
    }
    return totals;
}

std::optional<double> gpuBusyPercent(const QString& root) {
    const QString folder = root + QStringLiteral("/sys/class/drm");
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    std::vector<std::pair<int, QString>> cards;
    for (const QString& name : sortedEntries(folder, {QStringLiteral("card*")})) {
        const auto match = cardName.match(name);
        if (match.hasMatch()) cards.emplace_back(match.captured(1).toInt(), name);
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& [number, name] : cards) {
        const auto text = readKernelFile(folder + u'/' + name + QStringLiteral("/device/gpu_busy_percent"));
        if (!text) continue;
        if (const auto percent = kernel::parseGpuBusyPercent(*text)) return percent;
    }
    return std::nullopt;
}

std::optional<QVariantMap> batteryProperties(const QString& root) {
    const QString folder = root + QStringLiteral("/sys/class/power_supply");
    std::optional<QString> battery;
    std::optional<bool> adapterOnline;
    for (const QString& name : sortedEntries(folder)) {
        const QString base = folder + u'/' + name;
        const auto type = readKernelFile(base + QStringLiteral("/type"));
        if (!type) continue;
        if (type->trimmed() != "Battery") {
            if (const auto online = readNumber(base + QStringLiteral("/online")))
                adapterOnline = adapterOnline.value_or(false) || *online == 1;
            continue;
        }
        // A mouse's or a headset's battery is a "Device" battery, and an empty
        // battery bay is not present: neither is the machine's battery.
        if (battery) continue;
        const auto scope = readKernelFile(base + QStringLiteral("/scope"));
        if (scope && scope->trimmed() == "Device") continue;
        const auto present = readNumber(base + QStringLiteral("/present"));
        if (present && *present == 0) continue;
        battery = base;
    }
    if (!battery) return std::nullopt;

    QHash<QString, QByteArray> attributes;
    for (const char* attribute : {"status", "capacity", "energy_now", "energy_full", "energy_full_design", "charge_now",
                                  "charge_full", "charge_full_design", "cycle_count", "temp"}) {
        const QString name = QString::fromLatin1(attribute);
        if (const auto text = readKernelFile(*battery + u'/' + name)) attributes.insert(name, *text);
    }
    return kernel::batteryPropertiesFrom(attributes, adapterOnline);
}

std::optional<std::int64_t> processFootprint(std::int64_t pid) {
    // Linux keeps no footprint of a process (its dirty, compressed and
    // swapped private memory as one figure); the resident size the process
    // table gives stands in for it.
    (void)pid;
    return std::nullopt;
}

}  // namespace platform
