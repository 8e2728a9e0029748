/*
 * Moves to the Trash the saved window states that have gone unmodified for 30 days and whose
 * application is not running, then reports how many went.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"

#include "platform/folder_listing.h"

#include <QSet>

namespace OptimizeTasks {

OptimizeOutcome removeOldSavedStates() {
    const QString folder = homeItem(QStringLiteral("Library/Saved Application State"));
    constexpr std::int64_t kThirtyDays = 2592000;
    const QDateTime limit = now().addSecs(-kThirtyDays);
    const QSet<QString> running = runningBundleIdentifiers();

    int moved = 0;
    for (const platform::FolderChild& entry : platform::listFolder(folder)) {
        if (entry.extension() != QStringLiteral("savedState")) continue;
        // The name less the suffix and its dot is the bundle identifier: "com.a.b.savedState"
        // loses 10 + 1 characters and gives "com.a.b".
        const QString identifier = entry.name.chopped(entry.extension().size() + 1);
        // An application that runs still uses its window state, however old.
        if (running.contains(identifier)) continue;
        const auto modified = itemModified(entry.path);
        // An entry whose date cannot be read stays, as does one modified exactly at the limit.
        if (!modified || *modified >= limit) continue;
        if (moveToTrash(entry.path)) ++moved;
    }
    if (moved > 0) return OptimizeOutcome::applied(QStringLiteral("Moved %1 old window states to Trash").arg(moved));
    return OptimizeOutcome::unchanged(QStringLiteral("No window states older than 30 days"));
}

}  // namespace OptimizeTasks
