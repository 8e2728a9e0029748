// The app review and its removals: members of SoftwareActions.
#include "pages/software/software_actions.h"

#include "clean/engine/clean_records.h"
#include "pages/software/text_tail.h"
#include "platform/system_root.h"
#include "services/launch_agents.h"
#include "services/operation_log.h"
#include "services/system_command.h"
#include "workspace/review.h"
#include "workspace/workspace_state.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// An app without a bundle identifier yields no instances, and the callers then treat it as not
// running.
std::vector<platform::RunningApplication> runningInstances(const std::optional<QString>& bundleID) {
    if (!bundleID) return {};
    return platform::runningApplicationsWithBundleIdentifier(*bundleID);
}

// Tells whether an app at another path carries the same identifier. The path test keeps the app
// from matching its own entry in the inventory.
bool sharesIdentifier(const AppRecord& app, const QList<AppRecord>& apps) {
    if (!app.bundleID) return false;
    for (const AppRecord& other : apps) {
        if (other.url != app.url && other.bundleID == app.bundleID) return true;
    }
    return false;
}

// Unlike sharesIdentifier, this does not skip the app's own path. It is asked after the bundle has
// gone, with a fresh inventory, so a bundle found again at the old path also counts as a copy that
// needs the data.
bool anotherCopyInstalled(const AppRecord& app, const QList<AppRecord>& apps) {
    if (!app.bundleID) return false;
    for (const AppRecord& other : apps) {
        if (other.bundleID == app.bundleID) return true;
    }
    return false;
}

QStringList urls(const QList<DiskEntry>& entries) {
    QStringList paths;
    for (const DiskEntry& entry : entries) paths << entry.url;
    return paths;
}

OperationResult failed(int completed, const QString& failure) { return OperationResult{completed, {failure}}; }

// The bundle by Homebrew when a cask put it into /Applications; else none,
// and it goes to the Trash.
std::optional<OperationResult> uninstallCask(const QString& bundlePath, const QString& token) {
    // The empty return means that Homebrew is not responsible and the Trash should be used. Once
    // Homebrew has been run, a result always comes back, so a failed uninstall does not fall
    // through to the Trash.
    if (token.isEmpty()) return std::nullopt;
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew) return std::nullopt;
    // Only bundles directly in /Applications qualify; one in a subfolder or in the home folder's
    // Applications goes to the Trash. `bundlePath` must already be cleaned, since with a trailing
    // slash `path()` would return the bundle itself.
    if (QFileInfo(bundlePath).path() != QDir::cleanPath(platform::systemPath(QStringLiteral("/Applications"))))
        return std::nullopt;
    const SystemCommand::Output output =
        SystemCommand::run(*brew, {QStringLiteral("uninstall"), QStringLiteral("--cask"), token},
                           SoftwareActions::kCaskTimeout);
    // Homebrew can exit 0 and leave the bundle behind: only its absence counts.
    if (output.status != 0 || FileIdentity::read(bundlePath))
        return failed(0, QStringLiteral("Homebrew could not uninstall ") + token + QStringLiteral(": ") +
                             lastCharacters(output.text, SoftwareActions::kOutputTail));
    return OperationResult{1, {}};
}

// Removes the bundle first and touches the data only once that has worked, so a failure never
// leaves an installed app without its data. `completed` counts the bundle as 1 and adds the
// leftovers that moved.
OperationResult removeInBackground(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers,
                                   const QString& token) {
    const QString bundlePath = QDir::cleanPath(app.url);
    OperationResult result;
    if (std::optional<OperationResult> cask = uninstallCask(bundlePath, token)) {
        if (cask->completed != 1) return *cask;
        result = *cask;
    } else {
        result = Storage::trash({bundle}, Storage::TrashMode::bundle);
        if (result.completed != 1) return result;
    }
    if (leftovers.isEmpty()) return result;
    // The inventory is read anew here instead of using the one from the review, so a copy
    // installed since then still protects the data. The result keeps completed at 1 because the
    // bundle is already gone.
    if (anotherCopyInstalled(app, Storage::applications()))
        return failed(1, QStringLiteral("Kept app data because another installed copy uses it."));
    // Runs before the move, while the leftovers are still at the paths handed over.
    LaunchAgents::bootOut(urls(leftovers));
    OperationResult data = Storage::trash(leftovers, Storage::TrashMode::leftover);
    // The Trash call counted only the leftovers. With three of them moved, the total becomes 4;
    // with none moved it is still 1, which tells performRemoval that the bundle has gone.
    data.completed += 1;
    return data;
}

}  // namespace

DiskEntry SoftwareActions::bundleEntry(const AppRecord& app) {
    DiskEntry entry;
    entry.url = app.url;
    entry.name = app.name;
    entry.group = QStringLiteral("Application");
    entry.isDirectory = true;
    // The identity is the one recorded in the inventory, not one read again here.
    entry.identity = app.identity;
    return entry;
}

void SoftwareActions::reviewApp(const AppRecord& app, bool clearOnly) {
    Workspace& ws = workspace_;
    const QList<AppRecord> installed = ws.applications();
    // The job works on copies of the app and the inventory and does not touch the workspace. Only
    // the completion handler does, and it holds a reference, so the workspace must outlive the
    // job.
    ws.doWork([app, installed] { return Storage::appLeftovers(app, installed); },
              [&ws, app, clearOnly](QList<DiskEntry> entries) {
                  ws.appReview.set(AppReview{app, std::move(entries), clearOnly});
              });
}

void SoftwareActions::removeFromReview(const AppRecord& app, const QList<DiskEntry>& chosen, bool clearOnly) {
    // Closes the review before either path starts, since both may put a new question into
    // `pending`.
    workspace_.appReview.set(std::nullopt);
    if (clearOnly)
        clearAppData(app, chosen);
    else
        removeApp(app, bundleEntry(app), chosen);
}

// Checks twice that the app is not running: here, to give a quick answer, and again in the job
// after the question has been confirmed. An empty selection ends without a message.
void SoftwareActions::clearAppData(const AppRecord& app, const QList<DiskEntry>& leftovers) {
    Workspace& ws = workspace_;
    if (leftovers.isEmpty()) return;
    if (!runningInstances(app.bundleID).empty()) {
        ws.statusLine.set(QStringLiteral("Quit ") + app.name + QStringLiteral(" before clearing its data."));
        return;
    }
    ws.pending.set(Review::make(
        QStringLiteral("Clear data for ") + app.name + u'?',
        QStringLiteral("The selected data will move to Trash. ") + app.name + QStringLiteral(" stays installed."),
        QStringLiteral("Remove Data"), [&ws, app, leftovers] {
            // Collected when the user confirms, not when the question is shown, and handed to the
            // job by value.
            QSet<QString> running;
            for (const CleanActiveApp& active : CleanActiveApp::current()) running.insert(active.id);
            ws.doWork(
                [app, leftovers, running] {
                    // The app may have started, changed or gained a twin
                    // since the review: check again right before anything moves.
                    const bool mayClear = app.bundleID && !running.contains(*app.bundleID) && app.identity &&
                                          FileIdentity::read(app.url) == app.identity &&
                                          !sharesIdentifier(app, Storage::applications());
                    // An app without a bundle identifier is refused, as its running state cannot
                    // be looked up. A recorded identity is required too, because otherwise a
                    // missing one and a failed read could compare as equal.
                    if (!mayClear)
                        return failed(0, QStringLiteral(
                                             "This app is running, has changed, or shares these files with another copy."));
                    return Storage::trash(leftovers, Storage::TrashMode::leftover);
                },
                [&ws](const OperationResult& result) { ws.statusLine.set(result.message()); });
        }));
}

void SoftwareActions::removeApp(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers) {
    Workspace& ws = workspace_;
    std::vector<platform::RunningApplication> instances = runningInstances(app.bundleID);
    // With a shared identifier the running instances may belong to the
    // other copy: that one is never asked to quit.
    if (sharesIdentifier(app, ws.applications()) || instances.empty()) {
        // Starts the removal without a further question.
        performRemoval(app, bundle, leftovers);
        return;
    }
    // The question may be answered after this object has been destroyed; the guarded pointer then
    // turns the answer into nothing.
    QPointer<SoftwareActions> self(this);
    ws.pending.set(Review::make(QStringLiteral("Quit and remove ") + app.name + u'?',
                                app.name + QStringLiteral(" is running. Save your work before it quits."),
                                QStringLiteral("Quit and Remove"), [self, app, bundle, leftovers, instances] {
                                    if (!self) return;
                                    for (const platform::RunningApplication& instance : instances)
                                        platform::terminate(instance);
                                    // Raised once for each wait, not for each check; waitForQuit
                                    // lowers it once when the wait ends.
                                    ++self->quitWaits_;
                                    self->waitForQuit(app, bundle, leftovers, instances, 0);
                                }));
}

// Polls with a timer instead of blocking, so the window stays responsive while apps ask about
// unsaved work. Each call looks at all instances and either schedules the next look or ends the
// wait.
void SoftwareActions::waitForQuit(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers,
                                  std::vector<platform::RunningApplication> instances, int check) {
    const bool allGone = std::all_of(instances.begin(), instances.end(),
                                     [](const platform::RunningApplication& instance) {
                                         return platform::isTerminated(instance);
                                     });
    // `check` starts at 0, so a limit of 3 would allow looks 0 to 3: four looks with three
    // intervals between them. The last one does not schedule another.
    if (!allGone && check < kQuitChecks) {
        QPointer<SoftwareActions> self(this);
        QTimer::singleShot(kQuitInterval, this, [self, app, bundle, leftovers, instances, check] {
            if (self) self->waitForQuit(app, bundle, leftovers, instances, check + 1);
        });
        return;
    }
    // Stands before both exits so that the count falls whether the app quit or not.
    --quitWaits_;
    // Nothing has been removed at this point, so the user can simply start again.
    if (!allGone) {
        workspace_.statusLine.set(app.name + QStringLiteral(" did not quit. Quit it and try again."));
        return;
    }
    performRemoval(app, bundle, leftovers);
}

void SoftwareActions::performRemoval(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers) {
    Workspace& ws = workspace_;
    // The cask table is keyed by the bundle's file name, so the path is cleaned of a trailing
    // slash first. No entry gives an empty token, which sends the bundle to the Trash.
    const QString token = ws.caskTokens().value(Storage::lastPathComponent(QDir::cleanPath(app.url)));
    ws.doWork([app, bundle, leftovers, token] { return removeInBackground(app, bundle, leftovers, token); },
              [&ws, app](const OperationResult& result) {
                  // More than 0 means that the bundle itself has gone, as removeInBackground
                  // returns 0 when it could not be removed. The row therefore disappears even if
                  // some data stayed behind.
                  if (result.completed > 0) {
                      ws.applications.mutate([&](QList<AppRecord>& apps) {
                          apps.removeIf([&](const AppRecord& listed) { return listed.url == app.url; });
                      });
                  }
                  ws.statusLine.set(result.message());
                  if (OperationLog::disabled()) return;
                  // Any failure marks the whole record as FAILED, even when the bundle was
                  // removed. Data kept for another copy is logged as FAILED with "1 items, 1
                  // failures".
                  OperationLog::write(QStringLiteral("uninstall"), OperationLog::makeRunId(),
                                      {{result.failures.isEmpty() ? QStringLiteral("REMOVED") : QStringLiteral("FAILED"),
                                        app.name,
                                        QStringLiteral("%1 items, %2 failures")
                                            .arg(result.completed)
                                            .arg(result.failures.size())}});
              });
}
