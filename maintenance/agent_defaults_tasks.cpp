/*
 * Carries out three jobs on the user's settings: trashing launch agents whose program has gone,
 * deleting old overrides, and stopping .DS_Store files on network and USB drives. The two jobs on
 * settings share one helper that runs the defaults tool, while the agents job works from startup
 * records. Each looks first and reports unchanged when there is nothing to do, so a run after a
 * full success writes nothing.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"

#include "services/launch_agents.h"
#include "services/startup_record.h"
#include "services/system_command.h"

namespace OptimizeTasks {

namespace {

const QString& defaultsTool() {
    static const QString tool = QStringLiteral("/usr/bin/defaults");
    return tool;
}

SystemCommand::Output defaults(const QStringList& arguments) {
    return SystemCommand::run(defaultsTool(), arguments, 3.0);
}

// Deletes the key when it exists, whatever its value; true when it was
// there and is gone.
bool deleteSetting(const QString& domain, const QString& key) {
    // The read is only a probe: defaults exits with a non-zero status for a key that is not set.
    // Without it, the caller could not tell an absent key from one whose deletion failed.
    if (defaults({QStringLiteral("read"), domain, key}).status != 0) return false;
    return defaults({QStringLiteral("delete"), domain, key}).status == 0;
}

}  // namespace

OptimizeOutcome removeBrokenAgents() {
    QList<StartupRecord> broken;
    for (const StartupRecord& record : StartupRecord::discover()) {
        // A record without a program path names nothing that could be gone.
        if (record.scope != QStringLiteral("User agent") || !record.program.startsWith(u'/')) continue;
        if (!itemExists(record.program)) broken.append(record);
    }
    if (broken.isEmpty()) return OptimizeOutcome::unchanged(QStringLiteral("No broken login items"));

    QStringList files;
    for (const StartupRecord& record : std::as_const(broken)) files.append(record.path);
    // The paths are handed over before the files move, because afterwards they would name nothing.
    LaunchAgents::bootOut(files);

    QStringList moved;
    for (const StartupRecord& record : std::as_const(broken)) {
        if (moveToTrash(record.path)) moved.append(record.label);
    }
    // One moved file is enough for success: with three broken agents and one that will not move,
    // the outcome counts and names two.
    if (moved.isEmpty()) return OptimizeOutcome::failed(QStringLiteral("Could not move broken launch agents"));
    return OptimizeOutcome::applied(QStringLiteral("Moved %1 broken launch agents to Trash: ").arg(moved.size()) +
                                    moved.join(QStringLiteral(", ")));
}

OptimizeOutcome restoreLegacyOverrides() {
    QStringList restored;
    // Only overrides that were present and went away are listed, so the final message names real
    // changes. The -g argument selects the global domain.
    if (deleteSetting(QStringLiteral("-g"), QStringLiteral("NSAppSleepDisabled")))
        restored.append(QStringLiteral("App Nap"));
    const QString diskImages = QStringLiteral("com.apple.frameworks.diskimages");
    for (const char* key : {"skip-verify", "skip-verify-locked", "skip-verify-remote"}) {
        if (deleteSetting(diskImages, QString::fromLatin1(key))) restored.append(QString::fromLatin1(key));
    }
    if (restored.isEmpty()) return OptimizeOutcome::unchanged(QStringLiteral("App sleep and disk image checks are on"));
    return OptimizeOutcome::applied(QStringLiteral("Restored ") + restored.join(QStringLiteral(", ")));
}

OptimizeOutcome stopDsStore() {
    const QString domain = QStringLiteral("com.apple.desktopservices");
    const QString keys[] = {QStringLiteral("DSDontWriteNetworkStores"), QStringLiteral("DSDontWriteUSBStores")};
    // Only what the reads print counts; their status is not looked at.
    if (defaults({QStringLiteral("read"), domain, keys[0]}).text == QStringLiteral("1") &&
        defaults({QStringLiteral("read"), domain, keys[1]}).text == QStringLiteral("1"))
        return OptimizeOutcome::unchanged(QStringLiteral("Already disabled"));
    // Both keys are written even if one already reads 1, since the early return needs both. The
    // first failed write ends the job.
    for (const QString& key : keys) {
        const auto written =
            defaults({QStringLiteral("write"), domain, key, QStringLiteral("-bool"), QStringLiteral("true")});
        if (written.status != 0) return OptimizeOutcome::failed(QStringLiteral("Could not change the setting"));
    }
    return OptimizeOutcome::applied(QStringLiteral("Finder no longer writes .DS_Store on network and USB drives"));
}

}  // namespace OptimizeTasks
