/*
 * Answers machine readings with single calls to the C library and Qt, keeping no state between
 * them.
 */
#include "platform/machine_readings.h"
#include "platform/file_name.h"

#include <QFile>
#include <QSysInfo>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

// A failed sysconf gives -1, which the floor turns into 1.
int processorCount() { return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_CONF))); }

int activeProcessorCount() { return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))); }

QString operatingSystemVersion() { return QSysInfo::prettyProductName(); }

std::int64_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Checked before multiplying: two failures of -1 would give 1 byte.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened first, since 1048576 pages of 4096 bytes overflow a 32-bit long.
    return static_cast<std::int64_t>(pages) * pageSize;
}

std::optional<VolumeCapacity> volumeCapacity(const QString& path) {
    struct statvfs volume {};
    if (path.isEmpty() || ::statvfs(platform::fileNameBytes(path).constData(), &volume) != 0) return std::nullopt;
    // Block counts are in f_frsize units, which may differ from f_bsize.
    const auto unit = static_cast<std::int64_t>(volume.f_frsize);
    return VolumeCapacity{static_cast<std::int64_t>(volume.f_blocks) * unit,
                          static_cast<std::int64_t>(volume.f_bavail) * unit};
}

std::vector<double> loadAverages() {
    double values[3] = {0, 0, 0};
    // Fewer than three samples count as failure.
    if (::getloadavg(values, 3) != 3) return {};
    return {values[0], values[1], values[2]};
}

}  // namespace platform
