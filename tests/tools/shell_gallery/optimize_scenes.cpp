/*
 * Writes the results of a maintenance run straight into the workspace state, so that the Optimize
 * page can be shown as it stands afterwards. Outcomes and repairs go in first, then the
 * showingOptimization flag, and the page is opened on that state. The maintenance checks are
 * started after the navigation, and the status line is written last.
 */
#include "tests/tools/shell_gallery/optimize_scenes.h"

#include "maintenance/optimize_task.h"
#include "workspace/workspace_state.h"

namespace OptimizeScenes {

void afterRun(Workspace& ws) {
    using O = OptimizeOutcome;
    using T = OptimizeTask;
    // Three missing programs joined by newlines into one reason. The permissions and dnsCache
    // entries below share it, so the page also has to show a reason of several lines beside the
    // one-line texts of the other entries.
    const QString batch = QStringLiteral(
        "/usr/sbin/diskutil: No such file or directory\n/usr/bin/dscacheutil: No such file or directory\n"
        "/bin/launchctl: No such file or directory");
    ws.optimizeOutcomes.set({
        {T::quickLook, O::failed(QStringLiteral("/usr/bin/qlmanage: No such file or directory"))},
        {T::thumbnails, O::applied(QStringLiteral("Thumbnail and icon caches will be rebuilt"))},
        {T::purgeMemory, O::skipped(QStringLiteral("Memory is not under pressure"))},
        {T::ejectImages, O::failed(QStringLiteral("Could not list disk images"))},
        {T::mailMessages, O::applied(QStringLiteral("Compacted 3 databases"))},
        {T::quarantine, O::applied(QStringLiteral("Removed 1,284 download records"))},
        {T::savedState, O::applied(QStringLiteral("Moved 12 old window states to Trash"))},
        {T::notifications, O::unchanged(QStringLiteral("No notification database"))},
        {T::spotlightRules, O::unchanged(QStringLiteral("Spotlight search rules already clean"))},
        {T::openWith, O::skipped(QStringLiteral("LaunchServices tool unavailable"))},
        {T::preferences, O::unchanged(QStringLiteral("No preference files found"))},
        {T::permissions, O::skipped(batch)},
        {T::sharedLists, O::unchanged(QStringLiteral("No lists found"))},
        {T::periodic, O::skipped(QStringLiteral("periodic is not available on this macOS"))},
        {T::loginItems, O::unchanged(QStringLiteral("No broken login items"))},
        {T::legacyOverrides, O::unchanged(QStringLiteral("App sleep and disk image checks are on"))},
        {T::removedCommands, O::unchanged(QStringLiteral("No commands point to removed apps"))},
        {T::dnsCache, O::skipped(batch)},
        {T::dsStore, O::failed(QStringLiteral("Could not change the setting"))},
    });
    // Pairs of a service and its result. The second pair is the failed restart whose printed
    // output goes into the status line at the end.
    ws.maintenanceRepairs.set({{QStringLiteral("Spotlight"), QStringLiteral("Refreshed")},
                               {QStringLiteral("Notifications"), QStringLiteral("Could not restart the service.")}});
    ws.showingOptimization.set(true);
    ws.navigate(Page::optimize);
    // Called only if the action is set; without it the scene still goes on to write the status
    // line.
    if (ws.actions.runMaintenanceChecks) ws.actions.runMaintenanceChecks();
    // What the failed restart printed; showing a page clears the line.
    ws.statusLine.set(QStringLiteral("NotificationCenter: no process found"));
}

}  // namespace OptimizeScenes
