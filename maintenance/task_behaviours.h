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
// its simple commands, wherever ";", "&&", "||", "|", "&" or a line break
// separates them outside quotes, with a quoted first word taken whole.
QStringList commandPrograms(const QString& line);

// The commands of a line that run one after the other: split at ";" and
// line breaks outside quotes, blank ones dropped.
QStringList sequentialCommands(const QString& line);

// The administrator batch's script: every command of every line runs, and
// after each line a marker line "velmoret-batch-NONCE INDEX STATUS" tells
// its status (the first failure of its commands); the script ends with 1
// when any line failed.
QString adminScript(const QStringList& commands, const QString& nonce);

// Reads the batch's merged output and status back into its result.
AdminBatchResult readAdminBatch(const QString& output, int status, qsizetype commandCount, const QString& nonce);

}  // namespace OptimizeTasks
