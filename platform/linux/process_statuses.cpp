#include "platform/process_statuses.h"

#include "platform/application_bundles.h"
#include "platform/file_name.h"
#include "platform/linux/kernel_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// A stat line is well under a page; one that fills the buffer is not one.
constexpr std::size_t kStatLimit = 4096;

// The whole of a process's small kernel file, opened relative to `folder`,
// into `buffer`; its length, or -1 when it cannot be read (the process
// ended). The kernel writes these files whole on the first read, so a read
// that does not fill the buffer has met the end: asking again for the end of
// the file would cost one more system call for every process.
ssize_t readAt(int folder, const char* name, char* buffer, std::size_t size) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t count;
    do {
        count = ::read(fd, buffer, size);
    } while (count < 0 && errno == EINTR);
    ::close(fd);
    return count >= 0 && static_cast<std::size_t>(count) < size ? count : -1;
}

}  // namespace

std::optional<std::vector<ProcessStatus>> processStatuses(const QString& root) {
    std::vector<ProcessStatus> statuses;
    const QByteArray folder = fileNameBytes(root + QStringLiteral("/proc"));
    const int tableFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tableFd < 0) return statuses;
    DIR* table = ::fdopendir(tableFd);
    if (!table) {
        ::close(tableFd);
        return statuses;
    }

    char buffer[kStatLimit];
    // Without the clock since boot no process has a known age, and ps shows
    // a processor share of 0 for such a process.
    double uptime = 0;
    if (const ssize_t length = readAt(tableFd, "uptime", buffer, sizeof buffer); length > 0)
        uptime = kernel::parseUptime(QByteArray(buffer, length)).value_or(0.0);
    const long hertz = ::sysconf(_SC_CLK_TCK);
    const long pageKilobytes = std::max(1L, ::sysconf(_SC_PAGESIZE) / 1024);

    char path[64];
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const int pathLength = std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
        if (pathLength < 0 || pathLength + 2 > static_cast<int>(sizeof path)) continue;
        const ssize_t length = readAt(tableFd, path, buffer, sizeof buffer);
        if (length <= 0) continue;
        const auto fields = kernel::parseProcessStat(std::string_view(buffer, static_cast<std::size_t>(length)));
        // ps prints no name for a process without one, and such a line is
        // not a row of the table.
        if (!fields || fields->command.isEmpty()) continue;
        // The exact resident size, as ps shows it; the stat line's own figure
        // when the process ended in between.
        std::int64_t residentPages = fields->residentPages;
        path[pathLength] = 'm';
        path[pathLength + 1] = '\0';
        if (const ssize_t statm = readAt(tableFd, path, buffer, sizeof buffer); statm > 0) {
            residentPages = kernel::parseStatmResident(std::string_view(buffer, static_cast<std::size_t>(statm)))
                                .value_or(residentPages);
        }
        // A size no process can have is no reading; ps's own rows drop it too.
        std::int64_t residentKilobytes = 0;
        if (residentPages < 0 || __builtin_mul_overflow(residentPages, pageKilobytes, &residentKilobytes)) continue;
        ProcessStatus status;
        status.pid = fields->pid;
        status.parent = fields->parent;
        status.state = fields->state;
        status.cpu = kernel::psCpuPercent(fields->userTicks + fields->systemTicks, fields->startTicks, uptime, hertz);
        status.residentKilobytes = residentKilobytes;
        status.command = kernel::psCommandText(fields->command);
        statuses.push_back(std::move(status));
    }
    ::closedir(table);
    std::sort(statuses.begin(), statuses.end(),
              [](const ProcessStatus& a, const ProcessStatus& b) { return a.pid < b.pid; });
    return statuses;
}

}  // namespace platform
