#include "clean/review/clean_actions.h"

#include "clean/engine/linux_folders.h"
#include "platform/running_applications.h"
#include "platform/running_programs.h"
#include "workspace/idle_hold.h"
#include "workspace/workspace_state.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace CleanActions {

namespace {

// The wait after asking an application to quit: a check, then a pause,
// at most this many times.
constexpr int kQuitChecks = 20;

std::chrono::milliseconds& quitInterval() {
    static std::chrono::milliseconds interval{250};
    return interval;
}

QString stillRunning(const CleanActiveApp& app) { return app.name + QStringLiteral(" is still running."); }

// One wait for a quitting application. It holds the window unsettled for
// tools that wait for it (the wait sets no `busy`).
struct QuitWait {
    QuitWait(Workspace& workspace, CleanActiveApp app, std::vector<platform::RunningApplication> instances)
        : workspace(&workspace), app(std::move(app)), instances(std::move(instances)), hold(workspace) {}

    QPointer<Workspace> workspace;
    CleanActiveApp app;
    std::vector<platform::RunningApplication> instances;
    int checks = 0;
    IdleHold hold;
};

bool allTerminated(const std::vector<platform::RunningApplication>& instances) {
    for (const platform::RunningApplication& instance : instances) {
        if (!platform::isTerminated(instance)) return false;
    }
    return true;
}

void check(const std::shared_ptr<QuitWait>& wait) {
    if (!wait->workspace) return;
    if (allTerminated(wait->instances)) {
        scanClean(*wait->workspace);
        return;
    }
    ++wait->checks;
    QTimer::singleShot(quitInterval(), wait->workspace.data(), [wait] {
        if (!wait->workspace) return;
        // No check after the last pause: the application had its time.
        if (wait->checks >= kQuitChecks)
            wait->workspace->cleanOutcome.set(stillRunning(wait->app));
        else
            check(wait);
    });
}

// The processes that make `app` an owner: the processes of the AppImage file
// when it is one (a running AppImage is known by its file's path), else the
// instances of its identifier and, when it is named like a Linux executable
// of the catalogues (a program started from a terminal), this user's
// processes of that program, and of its snap when it is known as one; each
// once. A program run in a Flatpak, or from another of the catalogues'
// snaps, is that sandbox's application, never this one for its name alone;
// a Flatpak's own processes are the instances of its id.
std::vector<platform::RunningApplication> ownerProcesses(const CleanActiveApp& app) {
    if (app.id.startsWith(u'/')) return platform::runningAppImageProcesses(app.id);
    std::vector<platform::RunningApplication> processes = platform::runningApplicationsWithBundleIdentifier(app.id);
    if (!CleanScanner::isLinuxApplicationName(app.id)) return processes;
    QStringList otherSnaps = CleanScanner::linuxSnapNames();
    const bool snap = otherSnaps.removeAll(app.id) > 0;
    std::vector<platform::RunningApplication> found = platform::runningProgramProcesses(app.id, otherSnaps);
    if (snap) {
        for (platform::RunningApplication& process : platform::runningSnapProcesses(app.id))
            found.push_back(std::move(process));
    }
    for (platform::RunningApplication& process : found) {
        const bool listed = std::any_of(processes.cbegin(), processes.cend(),
                                        [&](const platform::RunningApplication& other) { return other.pid == process.pid; });
        if (!listed) processes.push_back(std::move(process));
    }
    return processes;
}

void quit(Workspace& workspace, const CleanActiveApp& app) {
    std::vector<platform::RunningApplication> instances = ownerProcesses(app);
    if (instances.empty()) {
        scanClean(workspace);
        return;
    }
    // Every instance is asked, even after one refused.
    bool refused = false;
    for (const platform::RunningApplication& instance : instances) {
        if (!platform::terminate(instance)) refused = true;
    }
    if (refused) {
        workspace.cleanOutcome.set(stillRunning(app));
        return;
    }
    check(std::make_shared<QuitWait>(workspace, app, std::move(instances)));
}

}  // namespace

void quitCacheOwner(Workspace& workspace, const CleanActiveApp& app) {
    QPointer<Workspace> guard(&workspace);
    workspace.pending.set(Review::make(QStringLiteral("Quit ") + app.name + u'?',
                                       QStringLiteral("Save your work in ") + app.name +
                                           QStringLiteral(" before closing it."),
                                       QStringLiteral("Quit"), [guard, app] {
                                           if (guard) quit(*guard, app);
                                       }));
}

namespace testing {

void setQuitInterval(std::chrono::milliseconds interval) { quitInterval() = interval; }

}  // namespace testing

}  // namespace CleanActions
