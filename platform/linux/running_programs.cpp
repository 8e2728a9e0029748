#include "platform/file_name.h"
#include "platform/running_programs.h"

#include "platform/application_bundles.h"
#include "platform/linux/kernel_file.h"
#include "platform/linux/running_application_text.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

// Calls `visit` with the pid and the folder of each of this user's
// processes in the process table.
template <typename Visit>
void forEachOwnProcess(Visit visit) {
    const QByteArray root = platform::fileNameBytes(processTableRoot());
    DIR* table = ::opendir(root.constData());
    if (!table) return;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const std::string process = root.toStdString() + '/' + entry->d_name;
        struct stat st {};
        if (::stat(process.c_str(), &st) != 0 || st.st_uid != user) continue;
        visit(std::atoi(entry->d_name), process);
    }
    ::closedir(table);
}

// The path of a process's executable, none when it cannot be read. An
// executable replaced since it started (an update) is still the same
// program.
std::optional<QByteArray> executable(const std::string& process) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink((process + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    QByteArray path(target, length);
    if (path.endsWith(" (deleted)")) path.chop(10);
    return path;
}

// The snap whose mount holds the executable at `path`, by the folders
// where snapd mounts revisions; empty for a program of no snap.
QString snapOf(const QByteArray& path) {
    for (const QByteArray& mounts : {QByteArrayLiteral("/snap/"), QByteArrayLiteral("/var/lib/snapd/snap/")}) {
        if (!path.startsWith(mounts)) continue;
        // NAME, then a revision folder that holds the program.
        const qsizetype end = path.indexOf('/', mounts.size());
        if (end <= mounts.size() || path.indexOf('/', end + 1) < 0) return {};
        return platform::fileNameText(path.mid(mounts.size(), end - mounts.size()));
    }
    return {};
}

// The id of the Flatpak that the process at `process` runs in; empty for
// one outside any, or whose environment cannot be read. Flatpak sets the
// variable inside its sandbox, so the programs started there inherit it.
QString flatpakOf(const std::string& process) {
    const QString folder = platform::fileNameText(QByteArray::fromStdString(process));
    const auto environ = kernel::readKernelFile(folder + QStringLiteral("/environ"), proc::kEnvironmentBytes);
    if (!environ) return {};
    return QString::fromUtf8(proc::environmentValue(*environ, "FLATPAK_ID").value_or(QByteArray()));
}

// Calls `visit` with the pid, the /proc folder and the program of each of
// this user's processes whose executable can be read.
void forEachProgram(
    const std::function<void(int pid, const std::string& process, const RunningProgram& program)>& visit) {
    forEachOwnProcess([&visit](int pid, const std::string& process) {
        const std::optional<QByteArray> path = executable(process);
        if (!path) return;
        const QByteArray name = path->mid(path->lastIndexOf('/') + 1);
        if (name.isEmpty()) return;
        visit(pid, process, RunningProgram{platform::fileNameText(name), snapOf(*path), flatpakOf(process)});
    });
}

// A path as the rest of the system spells it: links resolved where it can
// be, since an image may have been started through a linked folder.
QString resolved(const QByteArray& path) {
    const QString text = platform::fileNameText(path);
    return platform::resolvedFileName(text).value_or(text);
}

// A process that runs what its caller looks for, as an owner to quit.
struct OwnProcess {
    RunningApplication application;
    std::optional<int> parent;
};

// The process at `process` (its /proc folder), named `identifier`, with its
// start time and parent as its stat shows them.
OwnProcess ownProcess(int pid, const std::string& process, const QString& identifier) {
    OwnProcess found{RunningApplication{pid, identifier, std::nullopt, std::nullopt}, std::nullopt};
    if (const auto stat =
            kernel::readKernelFile(platform::fileNameText(QByteArray::fromStdString(process + "/stat")), 1 << 16)) {
        found.parent = proc::parentProcessId(*stat);
        found.application.startTime = proc::startTime(*stat);
    }
    return found;
}

// The processes in pid order, less the helpers: a process whose parent is
// among them was started by the program and ends with it.
std::vector<RunningApplication> withoutHelpers(std::vector<OwnProcess> matched) {
    std::sort(matched.begin(), matched.end(), [](const OwnProcess& lhs, const OwnProcess& rhs) {
        return lhs.application.pid < rhs.application.pid;
    });
    std::vector<RunningApplication> processes;
    for (OwnProcess& process : matched) {
        const bool helper =
            process.parent && std::any_of(matched.cbegin(), matched.cend(), [&](const OwnProcess& other) {
                return other.application.pid == *process.parent;
            });
        if (!helper) processes.push_back(std::move(process.application));
    }
    return processes;
}

// The AppImage file that the process at `process` runs, if any: its
// executable when that is an ".AppImage" file (any case), as for the image's
// runtime or an image started directly; else the image its APPIMAGE variable
// names when its executable lies inside the image's mount, the APPDIR that
// the runtime sets beside it. Everything the program starts inherits both
// variables, so a process whose executable lies outside the mount (a shell,
// or a server started from the program's terminal) runs no image.
std::optional<QString> appImageOf(const std::string& process) {
    const std::optional<QByteArray> path = executable(process);
    if (!path) return std::nullopt;
    const QString program = resolved(*path);
    if (path->toLower().endsWith(".appimage")) return program;
    const QString folder = platform::fileNameText(QByteArray::fromStdString(process));
    const auto environ = kernel::readKernelFile(folder + QStringLiteral("/environ"), proc::kEnvironmentBytes);
    if (!environ) return std::nullopt;
    const std::optional<QByteArray> image = proc::environmentValue(*environ, "APPIMAGE");
    const std::optional<QByteArray> mount = proc::environmentValue(*environ, "APPDIR");
    if (!image || !mount || !image->startsWith('/') || !mount->startsWith('/')) return std::nullopt;
    // A mount at "/" holds no program: its prefix "//" matches none.
    if (!program.startsWith(QDir::cleanPath(resolved(*mount)) + u'/')) return std::nullopt;
    return resolved(*image);
}

std::mutex seamLock;

testing::ProgramProcesses& programProcessesSeam() {
    static testing::ProgramProcesses seam;
    return seam;
}

}  // namespace

QSet<QString> runningProgramNames() {
    QSet<QString> names;
    forEachProgram([&names](int, const std::string&, const RunningProgram& program) { names.insert(program.name); });
    return names;
}

std::vector<RunningProgram> runningPrograms() {
    std::vector<RunningProgram> programs;
    forEachProgram([&programs](int, const std::string&, const RunningProgram& program) {
        if (std::find(programs.cbegin(), programs.cend(), program) == programs.cend()) programs.push_back(program);
    });
    return programs;
}

QSet<QString> runningAppImages() {
    QSet<QString> images;
    forEachOwnProcess([&images](int, const std::string& process) {
        if (std::optional<QString> image = appImageOf(process)) images.insert(std::move(*image));
    });
    return images;
}

std::vector<RunningApplication> runningProgramProcesses(const QString& name, const QStringList& otherSnaps) {
    testing::ProgramProcesses replaced;
    {
        const std::lock_guard guard(seamLock);
        replaced = programProcessesSeam();
    }
    if (replaced) return replaced(name);
    std::vector<OwnProcess> matched;
    forEachProgram([&](int pid, const std::string& process, const RunningProgram& program) {
        if (program.name == name && !otherSnaps.contains(program.snap) && program.flatpak.isEmpty())
            matched.push_back(ownProcess(pid, process, name));
    });
    return withoutHelpers(std::move(matched));
}

std::vector<RunningApplication> runningSnapProcesses(const QString& snap) {
    // Every program outside a snap has the empty snap.
    if (snap.isEmpty()) return {};
    std::vector<OwnProcess> matched;
    forEachProgram([&](int pid, const std::string& process, const RunningProgram& program) {
        if (program.snap == snap) matched.push_back(ownProcess(pid, process, snap));
    });
    return withoutHelpers(std::move(matched));
}

std::vector<RunningApplication> runningAppImageProcesses(const QString& image) {
    const QString resolvedImage = resolved(platform::fileNameBytes(image));
    std::vector<OwnProcess> matched;
    forEachOwnProcess([&](int pid, const std::string& process) {
        if (appImageOf(process) == resolvedImage) matched.push_back(ownProcess(pid, process, image));
    });
    return withoutHelpers(std::move(matched));
}

namespace testing {

void setRunningProgramProcesses(ProgramProcesses processes) {
    const std::lock_guard guard(seamLock);
    programProcessesSeam() = std::move(processes);
}

}  // namespace testing

}  // namespace platform
