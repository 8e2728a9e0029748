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
#include <string_view>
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

// The fields of /proc/PID/stat that the process list needs.
struct ProcessStatFields {
    std::int64_t pid = 0;
    QByteArray command;  // as the kernel keeps it, any bytes but NUL
    char state = '?';
    std::int64_t parent = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0;  // clock ticks after boot
    std::int64_t residentPages = 0;
};

// One /proc/PID/stat line. The command sits between the first "(" and the
// last ")", since the name itself may hold both, blanks and newlines too.
std::optional<ProcessStatFields> parseProcessStat(std::string_view text);

// Seconds since boot, the first number of /proc/uptime.
std::optional<double> parseUptime(const QByteArray& text);

// procps's processor share: permille = the whole milliseconds of processor
// time (ticks x 1000 / hertz) over the seconds the process has lived, with
// their fraction; shown as tenths and, above 99.9, as a whole number.
double psCpuPercent(std::uint64_t ticks, std::uint64_t startTicks, double uptime, long hertz);

// The resident pages of /proc/PID/statm (its second number). The kernel
// sums its per-processor counters for this file, so it is exact where the
// stat line's figure may lag by a few dozen pages; ps reads the exact one.
std::optional<std::int64_t> parseStatmResident(std::string_view text);

// A command name as ps prints it in the C locale.
QString psCommandText(const QByteArray& command);

}  // namespace platform::kernel
