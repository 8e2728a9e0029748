#pragma once

// Parsers of the texts the Linux kernel publishes under /proc and /sys. Each
// is a pure function of the text, so fixture text tests it; the readers that
// find and read the files live beside it.

#include "platform/machine_readings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::kernel {

// The aggregate "cpu" line of /proc/stat, folded into the four counters of
// the design: system time takes interrupts and stolen time too, idle time
// takes time waiting for I/O.
std::optional<CpuLoadTicks> parseProcStat(const QByteArray& text);

// The fields of /proc/meminfo in bytes ("MemTotal: 16 kB" gives 16384).
QHash<QByteArray, std::int64_t> parseMeminfo(const QByteArray& text);

// Memory in use is what MemAvailable says cannot be handed out.
std::optional<MemoryUsage> memoryUsageFromMeminfo(const QByteArray& text);
std::optional<std::int64_t> swapUsedFromMeminfo(const QByteArray& text);

// /proc/pressure/memory: a "full" ten-second average of 10 % or more is
// critical (4), a "some" one warning (2), anything lower normal (1); 0 when
// neither average can be read.
int memoryPressureFromText(const QByteArray& text);

// One number of a sysfs attribute: decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> parseSysfsNumber(const QByteArray& text);

// The interface of /proc/net/route's default route (destination and mask 0,
// route up); the lowest metric wins, the first line among equals.
std::optional<QString> parseDefaultRoute(const QByteArray& text);

struct DiskStatsRow {
    QString name;
    std::uint64_t sectorsRead = 0;
    std::uint64_t sectorsWritten = 0;
};

// The rows of /proc/diskstats; lines too short to hold both sector counts are
// passed over.
std::vector<DiskStatsRow> parseDiskStats(const QByteArray& text);

// The attributes of one power supply (file name -> contents) turned into the
// keys of a smart-battery record; `adapterOnline` tells whether an external
// supply reports power, none when the machine lists no external supply.
QVariantMap batteryPropertiesFrom(const QHash<QString, QByteArray>& attributes, std::optional<bool> adapterOnline);

// gpu_busy_percent: a whole percentage.
std::optional<double> parseGpuBusyPercent(const QByteArray& text);

}  // namespace platform::kernel
