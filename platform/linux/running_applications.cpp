/*
 * Lists the current user's applications from a process table, tells whether one has ended and asks
 * one to terminate. A scan names each process by its enclosing app bundle or, failing that, by its
 * environment, then drops those whose parent has the same identifier. The start time found by the
 * scan travels with the result; the later calls compare it with a fresh read, so that a reused pid
 * is not taken for the application. Listing, terminating and the ended check can each be replaced
 * through one shared object guarded by a mutex.
 */
#include "platform/running_applications.h"
#include "platform/file_name.h"

#include "platform/app_bundle.h"
#include "platform/application_bundles.h"
#include "platform/linux/kernel_file.h"
#include "platform/linux/running_application_text.h"

#include <QHash>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace platform {

namespace {

// Desktop files and process states are small; anything larger is not one.
std::optional<QByteArray> readText(const QString& path) { return kernel::readKernelFile(path, 1 << 20); }

std::optional<QByteArray> readEnvironment(const QString& process) {
    return kernel::readKernelFile(process + QStringLiteral("/environ"), proc::kEnvironmentBytes);
}

QString readLink(const QString& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(platform::fileNameBytes(path).constData(), target, sizeof target);
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete and counts as unreadable.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    QString text = platform::fileNameText(QByteArray(target, static_cast<qsizetype>(length)));
    // The kernel marks the executable of a process whose file was replaced
    // or removed since it started.
    static const QString deletedMark = QStringLiteral(" (deleted)");
    if (text.endsWith(deletedMark)) text.chop(deletedMark.size());
    return text;
}

std::optional<int> processId(const char* name) {
    if (!*name) return std::nullopt;
    long value = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so the value is at most INT_MAX before the next multiplication:
        // 2147483647 passes, 2147483648 does not.
        if (value > INT_MAX) return std::nullopt;
    }
    return static_cast<int>(value);
}

struct ProcessEntry {
    int pid = 0;
    std::optional<int> parent;
    RunningApplication application;
};

// Names the process from its bundle first, then from its environment; none when neither gives an
// identifier. The start time is left empty for the scan to fill in.
std::optional<RunningApplication> applicationOf(const QString& process, int pid) {
    if (const auto bundlePath = enclosingAppBundle(readLink(process + QStringLiteral("/exe")))) {
        if (const auto bundle = AppBundle::open(*bundlePath)) {
            // A bundle without an identifier does not end the search: the environment is tried
            // next.
            if (const auto identifier = bundle->identifier(); identifier && !identifier->isEmpty()) {
                auto name = bundle->localizedString(u"CFBundleDisplayName");
                if (!name || name->isEmpty()) name = bundle->localizedString(u"CFBundleName");
                if (name && name->isEmpty()) name.reset();
                return RunningApplication{pid, *identifier, name, std::nullopt};
            }
        }
    }
    const auto environ = readEnvironment(process);
    if (!environ) return std::nullopt;
    const auto desktopId = proc::desktopIdFromEnvironment(*environ, pid);
    if (!desktopId) return std::nullopt;
    std::optional<QString> name;
    // GIO names the desktop file it launched; that file holds the name.
    const auto flatpak = proc::environmentValue(*environ, "FLATPAK_ID");
    const auto desktopFile = proc::environmentValue(*environ, "GIO_LAUNCHED_DESKTOP_FILE");
    // An id taken from FLATPAK_ID was never matched against GIO's pid, so the desktop file GIO
    // names may belong to another program. The name stays empty then.
    if ((!flatpak || flatpak->isEmpty()) && desktopFile) {
        if (const auto text = readText(platform::fileNameText(*desktopFile))) name = proc::desktopEntryName(*text);
    }
    return RunningApplication{pid, *desktopId, name, std::nullopt};
}

}  // namespace

std::vector<RunningApplication> runningApplications(const QString& procRoot) {
    std::vector<ProcessEntry> entries;
    QHash<int, QString> identifierByPid;
    DIR* table = ::opendir(platform::fileNameBytes(procRoot).constData());
    if (!table) return {};
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        const auto pid = processId(entry->d_name);
        if (!pid) continue;
        const QString process = procRoot + u'/' + QString::number(*pid);
        struct stat st {};
        // Only this user's processes are applications the user runs.
        if (::stat(platform::fileNameBytes(process).constData(), &st) != 0 || st.st_uid != user) continue;
        auto application = applicationOf(process, *pid);
        if (!application) continue;
        std::optional<int> parent;
        // A process that ends before this read keeps an empty parent and start time; it is still
        // listed, but terminate refuses it.
        if (const auto stat = readText(process + QStringLiteral("/stat"))) {
            parent = proc::parentProcessId(*stat);
            application->startTime = proc::startTime(*stat);
        }
        // The map must be complete before the helpers are dropped below: the table may list a
        // child before its parent.
        identifierByPid.insert(*pid, application->bundleIdentifier);
        entries.push_back(ProcessEntry{*pid, parent, std::move(*application)});
    }
    ::closedir(table);

    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& lhs, const ProcessEntry& rhs) { return lhs.pid < rhs.pid; });
    std::vector<RunningApplication> applications;
    for (ProcessEntry& entry : entries) {
        // If 100, its child 120 and its grandchild 130 share an identifier, only 100 is kept: 130
        // is dropped through 120, which stays in the map though it is dropped itself. A child with
        // another identifier is kept, and so is one whose parent is not in the map.
        const auto parentIdentifier = entry.parent ? identifierByPid.constFind(*entry.parent) : identifierByPid.cend();
        if (parentIdentifier != identifierByPid.cend() && *parentIdentifier == entry.application.bundleIdentifier)
            continue;
        applications.push_back(std::move(entry.application));
    }
    return applications;
}

namespace {

// Replacements for the real calls; an empty member means the real one runs.
struct Seams {
    std::mutex lock;
    testing::ApplicationList list;
    testing::ApplicationCheck terminate;
    testing::ApplicationCheck isTerminated;
};

Seams& seams() {
    static Seams instance;
    return instance;
}

// Returns a copy, so the caller runs it after the lock is released. A replacement that itself
// called a setter would otherwise deadlock.
template <typename Member>
Member seam(Member Seams::*member) {
    Seams& all = seams();
    const std::lock_guard guard(all.lock);
    return all.*member;
}

// The process as the table shows it now.
struct ProcessNow {
    uid_t user = 0;
    std::optional<char> state;
    std::optional<quint64> startTime;
};

// The owner comes from the folder and the rest from the stat text. If either cannot be read there
// is no result, while a text that does not parse leaves its fields empty.
std::optional<ProcessNow> readProcess(int pid) {
    const QString process = processTableRoot() + u'/' + QString::number(pid);
    struct stat st {};
    if (::stat(platform::fileNameBytes(process).constData(), &st) != 0) return std::nullopt;
    const auto text = readText(process + QStringLiteral("/stat"));
    if (!text) return std::nullopt;
    return ProcessNow{st.st_uid, proc::processState(*text), proc::startTime(*text)};
}

// A zombie ('Z') has exited but keeps its folder until its parent reaps it, so the folder alone
// does not prove a process runs. An unknown state equals no letter and counts as running.
bool ended(const ProcessNow& now) { return now.state == 'Z' || now.state == 'X' || now.state == 'x'; }

}  // namespace

std::vector<RunningApplication> runningApplications() {
    if (const auto list = seam(&Seams::list)) return list();
    return runningApplications(processTableRoot());
}

std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier) {
    std::vector<RunningApplication> instances;
    for (RunningApplication& application : runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier) instances.push_back(std::move(application));
    }
    return instances;
}

bool terminate(const RunningApplication& application) {
    if (const auto replaced = seam(&Seams::terminate)) return replaced(application);
    // A fixture table's pids belong to nobody here: never signal them.
    if (processTableRoot() != QLatin1String("/proc")) return false;
    // kill takes 0 as the caller's own process group and -1 as every process it may signal, so
    // only a positive pid may go on. Without a start time the process cannot be told from a later
    // one with its pid.
    if (application.pid <= 0 || !application.startTime) return false;
    const auto now = readProcess(application.pid);
    // The recorded start time is set here, so one that cannot be read now compares unequal and
    // nothing is signalled.
    if (!now || now->user != ::getuid() || ended(*now) || now->startTime != application.startTime) return false;
    // True means that the request was sent, not that the process has ended; isTerminated tells
    // that.
    return ::kill(application.pid, SIGTERM) == 0;
}

bool isTerminated(const RunningApplication& application) {
    if (const auto replaced = seam(&Seams::isTerminated)) return replaced(application);
    if (application.pid <= 0) return true;
    const auto now = readProcess(application.pid);
    if (!now || ended(*now)) return true;
    // Another start time means the pid was reused, so the application itself is gone. When either
    // time is missing the pid alone decides, and the application counts as running.
    return application.startTime && now->startTime && *now->startTime != *application.startTime;
}

namespace testing {

// The replacement holds for the whole program until the next call; an empty one brings the real
// scan back.
void setRunningApplications(ApplicationList list) {
    const std::lock_guard guard(seams().lock);
    seams().list = std::move(list);
}

void setTerminate(ApplicationCheck terminate) {
    const std::lock_guard guard(seams().lock);
    seams().terminate = std::move(terminate);
}

void setIsTerminated(ApplicationCheck isTerminated) {
    const std::lock_guard guard(seams().lock);
    seams().isTerminated = std::move(isTerminated);
}

}  // namespace testing

}  // namespace platform
