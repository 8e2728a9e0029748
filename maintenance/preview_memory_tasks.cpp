/*
 * Refreshes Quick Look, clears the thumbnail and icon caches, and decides whether memory should be
 * purged. The first two act at once and return an outcome, while purgeMemory() just reads the
 * pressure level and hands back a command for the administrator batch.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"

#include "services/system_command.h"

namespace OptimizeTasks {

OptimizeOutcome refreshQuickLook() {
    const QString tool = QStringLiteral("/usr/bin/qlmanage");
    const auto generators = SystemCommand::run(tool, {QStringLiteral("-r")}, 15.0);
    // The cache is reset whatever became of the generators.
    const auto cache = SystemCommand::run(tool, {QStringLiteral("-r"), QStringLiteral("cache")}, 15.0);
    if (generators.status == 0 && cache.status == 0)
        return OptimizeOutcome::applied(QStringLiteral("QuickLook generators and cache refreshed"));
    return OptimizeOutcome::failed(cache.text.isEmpty() ? generators.text : cache.text);
}

OptimizeOutcome resetThumbnails() {
    static const char* const caches[] = {
        "Library/Caches/com.apple.QuickLook.thumbnailcache",
        "Library/Caches/com.apple.iconservices.store",
    };
    int moved = 0;
    for (const char* relative : caches) {
        const QString path = homeItem(QString::fromLatin1(relative));
        // The existence check comes first, so an absent cache is never passed to the Trash. One
        // moved cache out of the two is enough for an applied outcome.
        if (itemExists(path) && moveToTrash(path)) ++moved;
    }
    if (moved > 0) return OptimizeOutcome::applied(QStringLiteral("Thumbnail and icon caches will be rebuilt"));
    return OptimizeOutcome::unchanged(QStringLiteral("No thumbnail cache to rebuild"));
}

OptimizeResult purgeMemory() {
    // 1 normal, 2 warning, 4 critical; 0 when the level cannot be read.
    const int level = memoryPressure();
    // An unreadable level, 0, falls below 2 as well, so no purge is requested on a guess.
    if (level < 2) return {OptimizeOutcome::skipped(QStringLiteral("Memory is not under pressure")), std::nullopt};
    return {OptimizeOutcome::applied(QStringLiteral("Inactive memory purged")), QStringLiteral("/usr/sbin/purge")};
}

}  // namespace OptimizeTasks
