#pragma once

#include "services/operation_log.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The maintenance tasks of the Optimize page, in catalogue order: the order
// of the page's numbering and the order in which a run performs them. The
// raw value of a task is its case name, written as the path of its log line.
enum class OptimizeTask {
    quickLook,
    thumbnails,
    purgeMemory,
    ejectImages,
    mailMessages,
    quarantine,
    savedState,
    notifications,
    spotlightRules,
    openWith,
    preferences,
    permissions,
    sharedLists,
    periodic,
    loginItems,
    legacyOverrides,
    removedCommands,
    dnsCache,
    dsStore,
};

inline constexpr std::array<OptimizeTask, 19> allOptimizeTasks{
    OptimizeTask::quickLook,       OptimizeTask::thumbnails, OptimizeTask::purgeMemory, OptimizeTask::ejectImages,
    OptimizeTask::mailMessages,    OptimizeTask::quarantine, OptimizeTask::savedState,  OptimizeTask::notifications,
    OptimizeTask::spotlightRules,  OptimizeTask::openWith,   OptimizeTask::preferences, OptimizeTask::permissions,
    OptimizeTask::sharedLists,     OptimizeTask::periodic,   OptimizeTask::loginItems,  OptimizeTask::legacyOverrides,
    OptimizeTask::removedCommands, OptimizeTask::dnsCache,   OptimizeTask::dsStore,
};

// The page's sections; the raw value is the section title.
enum class OptimizeGroup { quickLook, databases, spotlight, maintenance };

inline constexpr std::array<OptimizeGroup, 4> allOptimizeGroups{OptimizeGroup::quickLook, OptimizeGroup::databases,
                                                                OptimizeGroup::spotlight, OptimizeGroup::maintenance};

// The case name: "quickLook" ... "dsStore".
QString rawValue(OptimizeTask task);
// "Previews & memory", "App databases", "Search & Open With", "System upkeep".
QString rawValue(OptimizeGroup group);

// The case whose raw value equals `raw` exactly (case and blanks count), else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<OptimizeTask> fromRaw<OptimizeTask>(const QString& raw);
template <>
std::optional<OptimizeGroup> fromRaw<OptimizeGroup>(const QString& raw);

// The text shown for the task.
QString title(OptimizeTask task);
// True for the four tasks whose work runs as root: purgeMemory,
// permissions, periodic and dnsCache. Only these hand back a command.
bool needsAdmin(OptimizeTask task);
// The section the page lists the task under.
OptimizeGroup group(OptimizeTask task);

inline size_t qHash(OptimizeTask task, size_t seed = 0) { return qHash(static_cast<int>(task), seed); }
inline size_t qHash(OptimizeGroup group, size_t seed = 0) { return qHash(static_cast<int>(group), seed); }

// The result of one task with the message shown beside it. Two outcomes are
// equal when kind and message are (the message compared exactly).
struct OptimizeOutcome {
    enum class Kind { applied, unchanged, skipped, failed };

    Kind kind = Kind::unchanged;
    QString message;

    static OptimizeOutcome applied(QString message) { return {Kind::applied, std::move(message)}; }
    static OptimizeOutcome unchanged(QString message) { return {Kind::unchanged, std::move(message)}; }
    static OptimizeOutcome skipped(QString message) { return {Kind::skipped, std::move(message)}; }
    static OptimizeOutcome failed(QString message) { return {Kind::failed, std::move(message)}; }

    friend bool operator==(const OptimizeOutcome&, const OptimizeOutcome&) = default;
};

// What perform() hands back: the outcome, and for a root task that found
// work, the shell command line that does it (not yet run).
struct OptimizeResult {
    OptimizeOutcome outcome;
    std::optional<QString> adminCommand;
};

// The action word of an outcome's log line: "APPLIED", "UNCHANGED",
// "SKIPPED" or "FAILED".
QString logAction(OptimizeOutcome::Kind kind);

// The log line of one task of a run: its action word, the task's raw value
// as the path and the outcome's message as the detail.
OperationLog::Entry logEntry(OptimizeTask task, const OptimizeOutcome& outcome);

// How an administrator batch went, command by command.
struct AdminBatchResult {
    // None when there was nothing to run or every command ran with status
    // 0; otherwise the first failure's output, or "Administrator approval
    // was not given." when it printed nothing.
    std::optional<QString> message;
    // One entry per command handed in, in that order: none when it ran with
    // status 0, else what became of it (its own output, the programs it
    // lacks, or the prompt's refusal when it never ran).
    QList<std::optional<QString>> failures;
};

namespace Optimize {

// The home folder the tasks work in; every home-relative path of a task is
// appended to it.
QString home();

// Runs one task: it checks first and acts only where something is to be
// done, for the current user. A root task never runs its root part; when it
// has work it returns the outcome it will have once the command has run,
// with the command beside it. Blocks for up to a minute or more per outside
// command; never on the GUI thread. Never fails as a whole: every error
// ends in an outcome.
OptimizeResult perform(OptimizeTask task);

// Runs the commands the root tasks handed back as root, behind one approval
// prompt (time-out 900 seconds). Every command runs, even after one failed,
// and the batch fails when any of them did. Nothing runs and no prompt is
// shown when the list is empty, or when a program a command needs is
// missing. Blocks while the prompt is open; never on the GUI thread.
AdminBatchResult runAdminBatch(const QStringList& commands);

// runAdminBatch()'s message: none on success, otherwise the message the
// root tasks of the run are skipped with.
std::optional<QString> runAsAdmin(const QStringList& commands);

}  // namespace Optimize
