#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// One running application of this user, as the desktop knows it.
struct RunningApplication {
    int pid = 0;
    // The identifier of the bundle that holds the executable, else the
    // desktop-file id the program was launched with; never empty.
    QString bundleIdentifier;
    // The name the application shows, translated where it has translations.
    std::optional<QString> localizedName;
    // When the process started (clock ticks after boot, field 22 of its
    // stat): with the pid it names this very process even after the pid has
    // been handed to another one. None when it could not be read.
    std::optional<quint64> startTime;
};

// This user's running applications by process id. A process counts as an
// application when its executable lies in a bundle with an identifier, or
// when it was launched from a desktop file (a Flatpak id, or the desktop file
// that GIO launched for this very process). A process whose parent is the
// same application is one of its helpers and is left out, so an
// application started twice is listed twice but its children are not.
std::vector<RunningApplication> runningApplications();

// The same, read from `procRoot` (a /proc-like tree).
std::vector<RunningApplication> runningApplications(const QString& procRoot);

// The running instances of the application `bundleIdentifier` (compared
// exactly), in pid order.
std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier);

// Asks `application` to quit: SIGTERM, sent only after its entry in the
// process table was read again and still shows this user's process with the
// same start time, never by name. False when it was refused: gone, another
// process behind the pid, no start time known, a signal the system turned
// down, or a fixture process table in place of /proc.
bool terminate(const RunningApplication& application);

// Whether `application` has ended: its pid is gone, a zombie, or now names
// a process with another start time.
bool isTerminated(const RunningApplication& application);

namespace testing {
// Replace, for the whole process until cleared with {}, what
// runningApplications() (and so the lookup by identifier) lists, and what
// terminate() and isTerminated() do. Tests of callers use them to play
// applications that refuse, quit at once or linger.
using ApplicationList = std::function<std::vector<RunningApplication>()>;
using ApplicationCheck = std::function<bool(const RunningApplication&)>;
void setRunningApplications(ApplicationList list);
void setTerminate(ApplicationCheck terminate);
void setIsTerminated(ApplicationCheck isTerminated);
}  // namespace testing

}  // namespace platform
