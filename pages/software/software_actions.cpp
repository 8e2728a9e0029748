/*
 * Carries out the commands of the software pages: loading apps and startup entries, measuring
 * sizes, checking packages, opening the autostart folder and uninstalling formulae. Slow work goes
 * through `Workspace::doWork` as a pair of functions, the first producing a value and the second
 * writing it to workspace fields, which the views follow. Loading the apps ends by starting the
 * footprint measurement, whose results arrive one at a time. Uninstalling first sets a pending
 * review, and its job starts only from that review's action.
 */
#include "pages/software/software_actions.h"

#include "pages/software/app_list.h"
#include "pages/software/formulae.h"
#include "platform/file_store.h"
#include "platform/running_applications.h"
#include "platform/standard_folders.h"
#include "services/display_path.h"
#include "services/package_updates.h"
#include "services/system_command.h"
#include "workspace/page_blocks.h"
#include "workspace/review.h"
#include "workspace/settings_file.h"
#include "workspace/workspace_state.h"

#include <QProcessEnvironment>

#include <cerrno>

#include <tuple>

namespace {

using Opener = std::function<bool(const QString& folder)>;

// Holds an empty function until one is set, which openLoginItems() takes as the sign to use the
// desktop's own opener.
Opener& folderOpener() {
    static Opener opener;
    return opener;
}

// What one load of the Apps list reads.
using AppsLoad = std::tuple<QList<AppRecord>, QList<InstalledCommandLineTool>, QHash<QString, QString>>;

// The folder of the user's autostart entries: the closest thing to the
// login items this desktop has.
QString autostartFolder() {
    return platform::standardFolder(platform::StandardFolder::config) + QStringLiteral("/autostart");
}

}  // namespace

namespace SoftwareActionsTesting {
void setFolderOpener(std::function<bool(const QString& folder)> opener) { folderOpener() = std::move(opener); }
}  // namespace SoftwareActionsTesting

// As a child of the workspace, this object is destroyed with it at the latest and can be found by
// `of`.
SoftwareActions::SoftwareActions(Workspace& workspace, FootprintMeasurement::Measure measure)
    : QObject(&workspace), workspace_(workspace), measurement_(std::move(measure), this) {
    setObjectName(QStringLiteral("softwareActions"));
    workspace_.actions.loadApps = [this] { loadApps(); };
    workspace_.actions.loadStartup = [this] { loadStartup(); };
}

// Gives null for a workspace that has no such child, so callers must check the result.
SoftwareActions* SoftwareActions::of(Workspace& workspace) {
    return workspace.findChild<SoftwareActions*>(QString(), Qt::FindDirectChildrenOnly);
}

void SoftwareActions::loadApps() {
    Workspace& ws = workspace_;
    // The result may arrive after this object is gone; the guard then drops the whole load. The
    // reading function captures nothing, and only the second one touches the workspace.
    QPointer<SoftwareActions> self(this);
    ws.doWork(
        [] {
            return AppsLoad{Storage::applications(), InstalledCommandLineTool::installedWithHomebrew(),
                            HomebrewCasks::appTokens()};
        },
        [self, &ws](AppsLoad loaded) {
            if (!self) return;
            auto& [apps, tools, tokens] = loaded;
            ws.applications.set(std::move(apps));
            ws.commandLineTools.set(std::move(tools));
            ws.caskTokens.set(std::move(tokens));
            QSet<QString> active;
            for (const platform::RunningApplication& running : platform::runningApplications())
                active.insert(running.bundleIdentifier);
            ws.activeApps.set(std::move(active));
            // Has to come last, because it takes its list from `ws.applications`, set above.
            self->measureFootprints();
        });
}

void SoftwareActions::measureFootprints() {
    Workspace& ws = workspace_;
    if (ws.appMeasurement()) ws.appMeasurement()->cancel();
    const QList<AppRecord> inventory = ws.applications();
    QList<AppRecord> measurable;
    QSet<QString> measurableUrls;
    for (const AppRecord& app : inventory) {
        if (!AppList::isMeasurable(app)) continue;
        measurable.append(app);
        measurableUrls.insert(app.url);
    }
    // Sizes of apps that are still listed stay on screen until their new
    // measurement replaces them.
    QHash<QString, AppFootprint> kept;
    for (auto it = ws.appFootprints().cbegin(); it != ws.appFootprints().cend(); ++it) {
        if (measurableUrls.contains(it.key())) kept.insert(it.key(), it.value());
    }
    // Sizes of apps that are gone or no longer measurable disappear at once. With sizes for A and
    // B and a new list of B and C, only B stays, and C is added when its result comes.
    ws.appFootprints.set(std::move(kept));
    ws.appMeasurement.set(measurement_.start(measurable, inventory, [&ws](const QString& url, const AppFootprint& footprint) {
        // Inserts into the present table instead of replacing it, so the kept sizes stay beside
        // the new ones.
        ws.appFootprints.mutate([&](QHash<QString, AppFootprint>& footprints) { footprints.insert(url, footprint); });
    }));
}

void SoftwareActions::refresh() {
    Workspace& ws = workspace_;
    switch (ws.page()) {
    case Page::startup:
        // Leaves before the flag is set, so a refresh during a running job does not mark as loaded
        // what it never read.
        if (ws.busy()) return;
        ws.loadedStartup.set(true);
        if (ws.actions.loadStartup) ws.actions.loadStartup();
        return;
    case Page::packages:
        checkPackages();
        return;
    default:
        if (ws.busy()) return;
        ws.loadedApplications.set(true);
        loadApps();
        return;
    }
}

void SoftwareActions::checkPackages() {
    Workspace& ws = workspace_;
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew) {
        ws.statusLine.set(QStringLiteral("Homebrew was not found in /opt/homebrew/bin or /usr/local/bin."));
        return;
    }
    ws.doWork([path = *brew] { return PackageUpdates::load(path); },
              [&ws](const PackageUpdates::Loaded& loaded) {
                  // A failed check changes only the status line; the updates found earlier stay
                  // listed.
                  if (loaded.updates)
                      ws.packageUpdates.set(*loaded.updates);
                  else
                      ws.statusLine.set(loaded.error);
              });
}

void SoftwareActions::openLoginItems() {
    Workspace& ws = workspace_;
    const QString folder = autostartFolder();
    const QString shown = DisplayPath::of(folder);
    // A fresh account has no autostart folder yet; the desktop reads one
    // made here as its own.
    if (!platform::makeFolders(folder)) {
        // The reason is taken from `errno`, so no other call may come between makeFolders() and
        // this line.
        const QString why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, errno});
        ws.statusLine.set(QStringLiteral("The login items folder %1 could not be made: %2.").arg(shown, why));
        return;
    }
    const bool opened = folderOpener() ? folderOpener()(folder) : PageBlocks::openFolder(folder);
    if (!opened) ws.statusLine.set(QStringLiteral("The login items folder %1 could not be opened.").arg(shown));
}

// Does nothing without Homebrew or with a name that fails the check, since the name becomes an
// argument of the command. The action keeps copies of the path and the name because it runs after
// this call has returned.
void SoftwareActions::reviewTool(const InstalledCommandLineTool& tool) {
    Workspace& ws = workspace_;
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew || !PackageUpdates::isValidName(tool.name)) return;
    const QString name = tool.name;
    ws.pending.set(Review::make(
        QStringLiteral("Uninstall ") + name + u'?',
        QStringLiteral("Homebrew will remove the installed ") + name +
            QStringLiteral(" versions. A formula still required by another package can be refused by Homebrew."),
        QStringLiteral("Uninstall"), [&ws, path = *brew, name] {
            ws.doWork(
                [path, name] {
                    return SystemCommand::run(path, {QStringLiteral("uninstall"), QStringLiteral("--formula"), name});
                },
                [&ws, name](const SystemCommand::Output& output) {
                    // Reads the list as it is when the job ends, not as it was at the click, and
                    // drops the formula only on status 0, so a refused uninstall keeps its row.
                    if (output.status == 0) ws.commandLineTools.set(withoutFormula(ws.commandLineTools(), name));
                    // Homebrew's own words take precedence, on success and failure alike. A status
                    // of 1 with no text for "wget" reads "Homebrew could not uninstall wget."
                    if (!output.text.isEmpty())
                        ws.statusLine.set(output.text);
                    else if (output.status != 0)
                        ws.statusLine.set(QStringLiteral("Homebrew could not uninstall ") + name + u'.');
                    else
                        ws.statusLine.set(QStringLiteral("Uninstalled ") + name + u'.');
                });
        }));
}
