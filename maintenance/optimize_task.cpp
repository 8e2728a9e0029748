/*
 * Holds the fixed tables behind the Optimize tasks and the switch that starts them. The tables
 * give each task its raw name, title, section and need for root; fromRaw() inverts the raw names
 * by searching, so there is no second table to keep in step. perform() hands a task to the
 * function that does its work and brings the result into one shape, and logEntry() turns the task
 * and its outcome into a log record. Nothing here keeps state between calls.
 */
#include "maintenance/optimize_task.h"

#include "maintenance/task_behaviours.h"
#include "services/storage.h"

// These strings serve both as the path in logEntry() and as the keys that fromRaw() compares with,
// so renaming one changes the log and stops the old name from being recognised.
QString rawValue(OptimizeTask task) {
    switch (task) {
    case OptimizeTask::quickLook: return QStringLiteral("quickLook");
    case OptimizeTask::thumbnails: return QStringLiteral("thumbnails");
    case OptimizeTask::purgeMemory: return QStringLiteral("purgeMemory");
    case OptimizeTask::ejectImages: return QStringLiteral("ejectImages");
    case OptimizeTask::mailMessages: return QStringLiteral("mailMessages");
    case OptimizeTask::quarantine: return QStringLiteral("quarantine");
    case OptimizeTask::savedState: return QStringLiteral("savedState");
    case OptimizeTask::notifications: return QStringLiteral("notifications");
    case OptimizeTask::spotlightRules: return QStringLiteral("spotlightRules");
    case OptimizeTask::openWith: return QStringLiteral("openWith");
    case OptimizeTask::preferences: return QStringLiteral("preferences");
    case OptimizeTask::permissions: return QStringLiteral("permissions");
    case OptimizeTask::sharedLists: return QStringLiteral("sharedLists");
    case OptimizeTask::periodic: return QStringLiteral("periodic");
    case OptimizeTask::loginItems: return QStringLiteral("loginItems");
    case OptimizeTask::legacyOverrides: return QStringLiteral("legacyOverrides");
    case OptimizeTask::removedCommands: return QStringLiteral("removedCommands");
    case OptimizeTask::dnsCache: return QStringLiteral("dnsCache");
    case OptimizeTask::dsStore: return QStringLiteral("dsStore");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new task lacks a case.
    return {};
}

// The displayed section title is also the lookup key, so rewording it changes what fromRaw()
// accepts. The quickLook group, for example, is found by "Previews & memory" and not by
// "quickLook".
QString rawValue(OptimizeGroup group) {
    switch (group) {
    case OptimizeGroup::quickLook: return QStringLiteral("Previews & memory");
    case OptimizeGroup::databases: return QStringLiteral("App databases");
    case OptimizeGroup::spotlight: return QStringLiteral("Search & Open With");
    case OptimizeGroup::maintenance: return QStringLiteral("System upkeep");
    }
    return {};
}

template <>
std::optional<OptimizeTask> fromRaw<OptimizeTask>(const QString& raw) {
    // Searches the catalogue array, not the enum itself, so a task left out of allOptimizeTasks
    // would never be found. "dnsCache" matches at the eighteenth element; "dnscache" matches
    // nothing and gives none.
    for (const OptimizeTask task : allOptimizeTasks)
        if (rawValue(task) == raw) return task;
    return std::nullopt;
}

template <>
std::optional<OptimizeGroup> fromRaw<OptimizeGroup>(const QString& raw) {
    for (const OptimizeGroup group : allOptimizeGroups)
        if (rawValue(group) == raw) return group;
    return std::nullopt;
}

// Kept apart from rawValue(), so the wording can change without touching log paths or lookups.
QString title(OptimizeTask task) {
    switch (task) {
    case OptimizeTask::quickLook: return QStringLiteral("Refresh Quick Look previews");
    case OptimizeTask::thumbnails: return QStringLiteral("Reset thumbnail and icon caches");
    case OptimizeTask::purgeMemory: return QStringLiteral("Free inactive memory");
    case OptimizeTask::ejectImages: return QStringLiteral("Unmount unused disk images");
    case OptimizeTask::mailMessages: return QStringLiteral("Vacuum Mail, Messages and Safari databases");
    case OptimizeTask::quarantine: return QStringLiteral("Erase download history records");
    case OptimizeTask::savedState: return QStringLiteral("Remove window states older than 30 days");
    case OptimizeTask::notifications: return QStringLiteral("Trim notification history");
    case OptimizeTask::spotlightRules: return QStringLiteral("Drop Spotlight rules for removed apps");
    case OptimizeTask::openWith: return QStringLiteral("Rebuild the Open With list");
    case OptimizeTask::preferences: return QStringLiteral("Move damaged preference files to Trash");
    case OptimizeTask::permissions: return QStringLiteral("Reset home folder permissions");
    case OptimizeTask::sharedLists: return QStringLiteral("Fix damaged recent items and sidebar lists");
    case OptimizeTask::periodic: return QStringLiteral("Run macOS daily, weekly and monthly scripts");
    case OptimizeTask::loginItems: return QStringLiteral("Remove launch agents with missing programs");
    case OptimizeTask::legacyOverrides: return QStringLiteral("Turn App Nap and disk image checks back on");
    case OptimizeTask::removedCommands: return QStringLiteral("Find shell lines pointing to removed apps");
    case OptimizeTask::dnsCache: return QStringLiteral("Refresh DNS cache");
    case OptimizeTask::dsStore: return QStringLiteral("Stop .DS_Store files on network and USB drives");
    }
    return {};
}

// Must agree with perform(): the four tasks named here are the ones whose functions return a
// complete OptimizeResult and can therefore carry a command.
bool needsAdmin(OptimizeTask task) {
    switch (task) {
    case OptimizeTask::purgeMemory:
    case OptimizeTask::permissions:
    case OptimizeTask::periodic:
    case OptimizeTask::dnsCache: return true;
    // A new task lands here without a compiler warning, so one that needs root has to be added
    // above by hand.
    default: return false;
    }
}

OptimizeGroup group(OptimizeTask task) {
    switch (task) {
    case OptimizeTask::quickLook:
    case OptimizeTask::thumbnails:
    case OptimizeTask::purgeMemory:
    case OptimizeTask::ejectImages: return OptimizeGroup::quickLook;
    case OptimizeTask::mailMessages:
    case OptimizeTask::quarantine:
    case OptimizeTask::savedState:
    case OptimizeTask::notifications: return OptimizeGroup::databases;
    case OptimizeTask::spotlightRules:
    case OptimizeTask::openWith: return OptimizeGroup::spotlight;
    // Covers the nine remaining tasks, from preferences to dsStore except none of the earlier ten.
    // A new task joins this section unless it is given a case.
    default: return OptimizeGroup::maintenance;
    }
}

QString logAction(OptimizeOutcome::Kind kind) {
    switch (kind) {
    case OptimizeOutcome::Kind::applied: return QStringLiteral("APPLIED");
    case OptimizeOutcome::Kind::unchanged: return QStringLiteral("UNCHANGED");
    case OptimizeOutcome::Kind::skipped: return QStringLiteral("SKIPPED");
    case OptimizeOutcome::Kind::failed: return QStringLiteral("FAILED");
    }
    return {};
}

OperationLog::Entry logEntry(OptimizeTask task, const OptimizeOutcome& outcome) {
    // The fields are filled by position: action, path, detail. An applied ejectImages with the
    // message "Ejected Tool" becomes APPLIED, ejectImages, "Ejected Tool".
    return {logAction(outcome.kind), rawValue(task), outcome.message};
}

namespace Optimize {

QString home() { return Storage::home(); }

// Functions that finish their work themselves return a bare outcome, which is paired here with an
// empty command. The root tasks' results pass through untouched, because wrapping them would lose
// the command that still has to be run.
OptimizeResult perform(OptimizeTask task) {
    using namespace OptimizeTasks;
    switch (task) {
    case OptimizeTask::quickLook: return {refreshQuickLook(), std::nullopt};
    case OptimizeTask::thumbnails: return {resetThumbnails(), std::nullopt};
    case OptimizeTask::purgeMemory: return purgeMemory();
    case OptimizeTask::ejectImages: return {ejectIdleImages(), std::nullopt};
    case OptimizeTask::mailMessages: return {vacuumDatabases(), std::nullopt};
    case OptimizeTask::quarantine: return {eraseQuarantine(), std::nullopt};
    case OptimizeTask::savedState: return {removeOldSavedStates(), std::nullopt};
    case OptimizeTask::notifications: return {trimNotifications(), std::nullopt};
    case OptimizeTask::spotlightRules: return {pruneSpotlightRules(), std::nullopt};
    case OptimizeTask::openWith: return {rebuildOpenWith(), std::nullopt};
    case OptimizeTask::preferences: return {repairPreferences(), std::nullopt};
    case OptimizeTask::permissions: return resetPermissions();
    case OptimizeTask::sharedLists: return {repairSharedLists(), std::nullopt};
    case OptimizeTask::periodic: return runPeriodic();
    case OptimizeTask::loginItems: return {removeBrokenAgents(), std::nullopt};
    case OptimizeTask::legacyOverrides: return {restoreLegacyOverrides(), std::nullopt};
    case OptimizeTask::removedCommands: return {removedAppCommands(), std::nullopt};
    case OptimizeTask::dnsCache: return refreshDnsCache();
    case OptimizeTask::dsStore: return {stopDsStore(), std::nullopt};
    }
    // A value outside the enumerators still yields a failed outcome, with an empty message, so the
    // caller has a result to handle in every case.
    return {OptimizeOutcome::failed(QString()), std::nullopt};
}

}  // namespace Optimize
