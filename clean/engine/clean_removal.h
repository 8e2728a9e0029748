#pragma once

// Removal of the Clean candidates the user chose, one at a time, each
// checked again against the scan and the machine right before it goes.
//
// Threads. A run has one owning thread (the Clean page's GUI thread) and
// handles its items strictly one after another:
//   1. On the owning thread: make a RemovalRun (reads the free space and
//      orders the items).
//   2. Off it: takeRemovalSnapshot(run.needsOpenFiles()) (ps, and lsof
//      when needed: up to 23 seconds). Back on the owning thread:
//      setSnapshot().
//   3. While !atEnd(), on the owning thread: startNext(progress). It reports
//      progress, applies the quick tests, and either settles the item there
//      (no work returned) or returns the item's work. That work (the last
//      checks and the move or deletion, or the privileged removal of the
//      system logs) blocks and must run off the owning thread; it copies
//      everything it needs and touches nothing shared. Its result goes back
//      to finishItem() on the owning thread before the next startNext().
//   4. On the owning thread: finish() writes the operations-log session
//      and reads the free space again.
// Only the owning thread touches the run, and never while an item's work is
// under way. remove() does all of it on the calling thread, for callers
// that are themselves off the GUI thread. Nothing cancels a run once it has
// started.

#include "clean/engine/clean_records.h"
#include "services/operation_log.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// What a Clean removal did.
struct CleanOutcome {
    // The rule paths of the items that are gone: removed or moved to the
    // Trash by the run, or found missing inside an item it removed.
    QSet<QString> removed;
    // One line per item skipped or failed, in the order handled: the title,
    // ": " and the reason.
    QStringList failures;
    // How much the free space of the home volume grew, 0 when it did not;
    // none in Trash mode or when the free space could not be read.
    std::optional<std::int64_t> freed;

    // The count of items with " moved to Trash." or " deleted.", the space
    // reclaimed when at least one byte, then one line per failure.
    QString message(CleanRemoval mode) const;
};

namespace CleanScanner {

// Position (from 1), total and the title of the item about to be handled.
using RemovalProgress = std::function<void(int position, int total, const QString& title)>;

// What the machine was doing when a run began, taken once for the run.
struct RemovalSnapshot {
    QSet<QString> running;                 // names of this user's processes
    std::optional<QStringList> openFiles;  // none when lsof failed; empty when not asked for
};

// ps, and lsof only when `withOpenFiles` (it is slow). Blocks; never on the
// GUI thread.
RemovalSnapshot takeRemovalSnapshot(bool withOpenFiles);

class RemovalRun {
public:
    // The blocking part of one item: none when the item is gone, else the
    // reason it is not. Safe to run on any thread.
    using ItemWork = std::function<std::optional<QString>()>;

    // Reads the free space, then orders a copy of the candidates: the
    // system logs last, and otherwise shallower paths first (stable), so a
    // folder is handled before anything inside it.
    RemovalRun(const QList<CleanCandidate>& candidates, CleanRemoval mode, const QStringList& exclusions);

    // Whether the snapshot must list open files: some item is a project or
    // uv-cache folder.
    bool needsOpenFiles() const;
    void setSnapshot(RemovalSnapshot snapshot);

    bool atEnd() const;
    // Takes the next item. None when it was settled here (found gone inside
    // an item removed before, protected, in use by a tool, or still owned by
    // an installed app); else its work, whose result goes to finishItem().
    std::optional<ItemWork> startNext(const RemovalProgress& progress);
    void finishItem(const std::optional<QString>& failure);

    // Writes the run's one log session under "clean" and gives the outcome.
    CleanOutcome finish();

private:
    void fail(const CleanCandidate& candidate, const QString& reason);

    QList<CleanCandidate> items_;
    CleanRemoval mode_;
    QStringList exclusions_;  // with their other spellings (TirnWhitelist::withLinkSpellings)
    std::optional<std::int64_t> freeBefore_;
    RemovalSnapshot snapshot_;
    qsizetype next_ = 0;
    qsizetype started_ = -1;  // the item whose work is under way
    QSet<QString> removed_;
    QStringList failures_;
    QList<OperationLog::Entry> lines_;
};

// A whole run on the calling thread, items one at a time. Never fails; the
// outcome tells what happened to each item. Blocks for as long as the
// outside tools and the administrator prompt take.
CleanOutcome remove(const QList<CleanCandidate>& candidates, CleanRemoval mode, const QStringList& exclusions,
                    const RemovalProgress& progress);

namespace testing {
// Replaces the privileged removal of the system logs until cleared with an
// empty function. Only tests call it.
using SystemLogRemover = std::function<std::optional<QString>(const QList<SystemLogFile>&)>;
void setSystemLogRemover(SystemLogRemover remover);
// Called with an item's path after its last checks passed and right before
// it is moved or deleted, until cleared with an empty function: a test
// changes the tree there as a racing process would. Only tests call it.
using BeforeRemoval = std::function<void(const QString& path)>;
void setBeforeRemoval(BeforeRemoval hook);
}  // namespace testing

}  // namespace CleanScanner
