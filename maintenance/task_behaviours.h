#pragma once

// The behaviour of each maintenance task, behind Optimize::perform(), and
// the pure pieces of their checks (exposed for tests).

#include "maintenance/optimize_task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace OptimizeTasks {

// Previews & memory.
OptimizeOutcome refreshQuickLook();
OptimizeOutcome resetThumbnails();
OptimizeResult purgeMemory();
OptimizeOutcome ejectIdleImages();

// One attached disk image as the image listing describes it: the first
// mount point among its entities, and the device entry of its first entity.
struct AttachedImage {
    std::optional<QString> mountPoint;
    std::optional<QString> device;
};

// The images of a property-list image listing, in listing order; none when
// the text is no dictionary with an "images" array of dictionaries.
std::optional<QList<AttachedImage>> parseAttachedImages(const QByteArray& listing);

// App databases.
OptimizeOutcome vacuumDatabases();
OptimizeOutcome eraseQuarantine();
OptimizeOutcome removeOldSavedStates();
OptimizeOutcome trimNotifications();

// The page count and free-page count that the two page pragmas print, or
// none unless exactly two numbers came and the page count is above 0.
std::optional<std::pair<std::int64_t, std::int64_t>> parsePageCounts(const QString& output);

// Search & Open With.
OptimizeOutcome pruneSpotlightRules();
OptimizeOutcome rebuildOpenWith();

// Whether a Spotlight rule names an application that is gone: a bundle
// identifier of another maker than the system whose first part is plain
// lower-case letters and digits, and that `installed` does not know.
bool isOrphanedRule(const QString& rule, const std::function<bool(const QString&)>& installed);

// System upkeep.
OptimizeOutcome repairPreferences();
OptimizeOutcome repairSharedLists();
OptimizeResult resetPermissions();
OptimizeResult runPeriodic();
OptimizeResult refreshDnsCache();
OptimizeOutcome removeBrokenAgents();
OptimizeOutcome restoreLegacyOverrides();
OptimizeOutcome removedAppCommands();
OptimizeOutcome stopDsStore();

// The application path a shell start-up line calls, with shell-escaped
// blanks unescaped; none for a comment line or a line that names no
// application bundle in /Applications.
std::optional<QString> applicationPathInLine(const QString& line);

// The programs that a root command line starts: the first word of each of
// its commands separated by ";".
QStringList commandPrograms(const QString& line);

}  // namespace OptimizeTasks
