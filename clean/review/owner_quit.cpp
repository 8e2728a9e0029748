#include "clean/review/clean_actions.h"

#include "platform/running_applications.h"
#include "workspace/idle_hold.h"
#include "workspace/workspace_state.h"

#include <QPointer>
#include <QTimer>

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

void quit(Workspace& workspace, const CleanActiveApp& app) {
    std::vector<platform::RunningApplication> instances = platform::runningApplicationsWithBundleIdentifier(app.id);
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
