#include "platform/file_name.h"
#include "platform/running_programs.h"

#include "platform/application_bundles.h"
#include "platform/linux/kernel_file.h"
#include "platform/linux/running_application_text.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

namespace {

// Calls `visit` with the pid, the /proc folder and the program name of each
// of this user's processes whose executable can be read.
void forEachProgram(const std::function<void(int pid, const std::string& process, const QString& name)>& visit) {
    const QByteArray root = platform::fileNameBytes(processTableRoot());
    DIR* table = ::opendir(root.constData());
    if (!table) return;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const std::string process = root.toStdString() + '/' + entry->d_name;
        struct stat st {};
        if (::stat(process.c_str(), &st) != 0 || st.st_uid != user) continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink((process + "/exe").c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        QByteArray path(target, length);
        // An executable replaced since it started (an update) is still the
        // same program.
        if (path.endsWith(" (deleted)")) path.chop(10);
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (!name.isEmpty()) visit(std::atoi(entry->d_name), process, platform::fileNameText(name));
    }
    ::closedir(table);
}

std::mutex seamLock;

testing::ProgramProcesses& programProcessesSeam() {
    static testing::ProgramProcesses seam;
    return seam;
}

}  // namespace

QSet<QString> runningProgramNames() {
    QSet<QString> names;
    forEachProgram([&names](int, const std::string&, const QString& name) { names.insert(name); });
    return names;
}

std::vector<RunningApplication> runningProgramProcesses(const QString& name) {
    testing::ProgramProcesses replaced;
    {
        const std::lock_guard guard(seamLock);
        replaced = programProcessesSeam();
    }
    if (replaced) return replaced(name);
    struct Process {
        RunningApplication application;
        std::optional<int> parent;
    };
    std::vector<Process> matched;
    forEachProgram([&](int pid, const std::string& process, const QString& program) {
        if (program != name) return;
        Process found{RunningApplication{pid, name, std::nullopt, std::nullopt}, std::nullopt};
        if (const auto stat = kernel::readKernelFile(platform::fileNameText(QByteArray::fromStdString(process + "/stat")),
                                                     1 << 16)) {
            found.parent = proc::parentProcessId(*stat);
            found.application.startTime = proc::startTime(*stat);
        }
        matched.push_back(std::move(found));
    });
    std::sort(matched.begin(), matched.end(),
              [](const Process& lhs, const Process& rhs) { return lhs.application.pid < rhs.application.pid; });
    std::vector<RunningApplication> processes;
    for (Process& process : matched) {
        const bool helper = process.parent && std::any_of(matched.cbegin(), matched.cend(), [&](const Process& other) {
                                return other.application.pid == *process.parent;
                            });
        if (!helper) processes.push_back(std::move(process.application));
    }
    return processes;
}

namespace testing {

void setRunningProgramProcesses(ProgramProcesses processes) {
    const std::lock_guard guard(seamLock);
    programProcessesSeam() = std::move(processes);
}

}  // namespace testing

}  // namespace platform
