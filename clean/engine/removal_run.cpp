#include "clean/engine/clean_removal.h"

#include "clean/engine/last_checks.h"
#include "clean/engine/removal_guards.h"
#include "clean/engine/system_logs.h"

#include "platform/item_removal.h"
#include "platform/trash.h"
#include "services/byte_count.h"
#include "services/operation_log.h"
#include "services/storage.h"
#include "services/whitelist.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

#include <algorithm>
#include <variant>

namespace CleanScanner {

namespace {

QMutex removerLock;

testing::SystemLogRemover& removerOverride() {
    static testing::SystemLogRemover remover;
    return remover;
}

testing::SystemLogRemover systemLogRemover() {
    QMutexLocker locker(&removerLock);
    if (removerOverride()) return removerOverride();
    return &CleanSystemLogs::remove;
}

testing::BeforeRemoval& beforeRemovalOverride() {
    static testing::BeforeRemoval hook;
    return hook;
}

testing::BeforeRemoval beforeRemovalHook() {
    QMutexLocker locker(&removerLock);
    return beforeRemovalOverride();
}

bool isSystemLogs(const CleanCandidate& candidate) {
    return std::holds_alternative<CleanRule::SystemLogs>(candidate.rule.validation);
}

qsizetype depth(const CleanCandidate& candidate) {
    return candidate.rule.url.split(u'/', Qt::SkipEmptyParts).size();
}

// Validation, then the move to the Trash or the deletion of the very path
// that was checked.
std::optional<QString> checkAndRemove(const CleanCandidate& candidate, CleanRemoval mode,
                                      const QList<CleanActiveApp>& active,
                                      const std::optional<QStringList>& openFiles) {
    if (const std::optional<StorageError> refusal = validate(candidate, mode, active, openFiles))
        return description(*refusal);
    const QString path = QDir::cleanPath(candidate.rule.url);
    if (const testing::BeforeRemoval hook = beforeRemovalHook()) hook(path);
    // The item is reached afresh from "/" without links and must still be
    // the one scanned: the checks above read it through its path, which a
    // process swapping a folder on the way could have redirected since.
    platform::ItemRefusal refusal = platform::ItemRefusal::none;
    QString reason;
    if (mode == CleanRemoval::trash) {
        const platform::TrashMove move = platform::moveToTrash(path, candidate.identity);
        if (move.moved) return std::nullopt;
        refusal = move.refusal;
        reason = move.error;
    } else {
        const platform::ItemOutcome outcome = platform::deleteItem(path, candidate.identity);
        if (outcome.done) return std::nullopt;
        refusal = outcome.refusal;
        reason = outcome.reason;
    }
    switch (refusal) {
    case platform::ItemRefusal::changed: return description(StorageError::changed);
    case platform::ItemRefusal::linked:
    case platform::ItemRefusal::mountPoint: return description(StorageError::protected_);
    case platform::ItemRefusal::none: break;
    }
    return reason;
}

}  // namespace

namespace testing {
void setSystemLogRemover(SystemLogRemover remover) {
    QMutexLocker locker(&removerLock);
    removerOverride() = std::move(remover);
}
void setBeforeRemoval(BeforeRemoval hook) {
    QMutexLocker locker(&removerLock);
    beforeRemovalOverride() = std::move(hook);
}
}  // namespace testing

RemovalSnapshot takeRemovalSnapshot(bool withOpenFiles) {
    RemovalSnapshot snapshot;
    snapshot.running = runningProcessNames();
    snapshot.openFiles = withOpenFiles ? openFilePaths() : std::optional<QStringList>(QStringList());
    return snapshot;
}

RemovalRun::RemovalRun(const QList<CleanCandidate>& candidates, CleanRemoval mode, const QStringList& exclusions)
    : items_(candidates),
      mode_(mode),
      // The links along the entries' way are looked up once for the run.
      exclusions_(TirnWhitelist::withLinkSpellings(exclusions)),
      freeBefore_(freeSpace()) {
    std::stable_sort(items_.begin(), items_.end(), [](const CleanCandidate& a, const CleanCandidate& b) {
        if (isSystemLogs(a) != isSystemLogs(b)) return isSystemLogs(b);
        return depth(a) < depth(b);
    });
}

bool RemovalRun::needsOpenFiles() const {
    return std::any_of(items_.begin(), items_.end(), [](const CleanCandidate& candidate) {
        return std::holds_alternative<CleanRule::Project>(candidate.rule.validation) ||
               std::holds_alternative<CleanRule::UvCache>(candidate.rule.validation);
    });
}

void RemovalRun::setSnapshot(RemovalSnapshot snapshot) { snapshot_ = std::move(snapshot); }

bool RemovalRun::atEnd() const { return next_ >= items_.size(); }

void RemovalRun::fail(const CleanCandidate& candidate, const QString& reason) {
    failures_.append(candidate.rule.title + QStringLiteral(": ") + reason);
}

std::optional<RemovalRun::ItemWork> RemovalRun::startNext(const RemovalProgress& progress) {
    if (atEnd()) return std::nullopt;
    const qsizetype index = next_++;
    const CleanCandidate& candidate = items_[index];
    const QString& path = candidate.rule.url;
    if (progress) progress(static_cast<int>(index + 1), static_cast<int>(items_.size()), candidate.rule.title);

    // Parents come first: an item inside one already removed went with it.
    const bool insideRemoved = std::any_of(removed_.begin(), removed_.end(), [&](const QString& gone) {
        return path.startsWith(gone + u'/');
    });
    if (insideRemoved && !FileIdentity::read(path)) {
        removed_.insert(path);
        return std::nullopt;
    }

    if (const auto* logs = std::get_if<CleanRule::SystemLogs>(&candidate.rule.validation)) {
        // Each log file answers to the whitelist and the exclusions as any
        // other item does; those protected stay and the rest go.
        QList<SystemLogFile> files;
        std::int64_t bytes = 0;
        for (const SystemLogFile& file : logs->files) {
            if (isProtectedBySpelled(file.url, exclusions_)) {
                failures_.append(Storage::lastPathComponent(file.url) +
                                 QStringLiteral(": Protected by an exclusion or whitelist rule."));
                lines_.append({QStringLiteral("SKIPPED"), file.url, QStringLiteral("whitelist")});
                continue;
            }
            files.append(file);
            bytes += file.bytes;
        }
        if (files.isEmpty()) return std::nullopt;
        // What the run reports as removed is what was handed on.
        items_[index].rule.validation = CleanRule::SystemLogs{files};
        items_[index].bytes = bytes;
        started_ = index;
        const testing::SystemLogRemover remover = systemLogRemover();
        return ItemWork([remover, files] { return remover(files); });
    }

    const QList<CleanActiveApp> active = CleanActiveApp::current();
    if (isProtectedBySpelled(path, exclusions_)) {
        fail(candidate, QStringLiteral("Protected by an exclusion or whitelist rule."));
        lines_.append({QStringLiteral("SKIPPED"), path, QStringLiteral("whitelist")});
        return std::nullopt;
    }
    if (const std::optional<CleanActiveApp> tool = busyTool(path, snapshot_.running)) {
        fail(candidate, tool->name + QStringLiteral(" is running."));
        lines_.append({QStringLiteral("SKIPPED"), path, QStringLiteral("in use by ") + tool->name});
        return std::nullopt;
    }
    if (const auto* orphan = std::get_if<CleanRule::Orphan>(&candidate.rule.validation)) {
        const std::optional<QString> application = installedApplication(orphan->bundleID);
        const std::optional<FileIdentity> identity =
            application ? FileIdentity::read(*application) : std::optional<FileIdentity>();
        if (identity && identity->kind == S_IFDIR) {
            // The user sees why; the log keeps only what a run acted on.
            fail(candidate, QStringLiteral("An installed app still owns this data."));
            return std::nullopt;
        }
    }

    started_ = index;
    const CleanCandidate item = candidate;
    const CleanRemoval mode = mode_;
    const std::optional<QStringList> openFiles = snapshot_.openFiles;
    return ItemWork([item, mode, active, openFiles] { return checkAndRemove(item, mode, active, openFiles); });
}

void RemovalRun::finishItem(const std::optional<QString>& failure) {
    if (started_ < 0) return;
    const CleanCandidate& candidate = items_[started_];
    started_ = -1;
    const QString& path = candidate.rule.url;
    if (failure) {
        fail(candidate, *failure);
        lines_.append({QStringLiteral("FAILED"), path, *failure});
        return;
    }
    removed_.insert(path);
    // The system logs are deleted whatever the removal setting: there is no
    // Trash for the files of another owner.
    const bool deleted = mode_ == CleanRemoval::permanent || isSystemLogs(candidate);
    lines_.append({deleted ? QStringLiteral("REMOVED") : QStringLiteral("TRASHED"), path,
                   ByteCount::file(candidate.bytes)});
}

CleanOutcome RemovalRun::finish() {
    // An item found inside a removed folder was freed with it: counted once.
    QList<CleanCandidate> removed;
    for (const CleanCandidate& candidate : items_) {
        if (removed_.contains(candidate.rule.url)) removed.append(candidate);
    }
    const std::int64_t bytes = bytesCountedOnce(removed);
    const QList<OperationLog::Entry> lines = lines_;
    OperationLog::session(QStringLiteral("clean"), removed_.size(), bytes, [lines] { return lines; });

    CleanOutcome outcome{removed_, failures_, std::nullopt};
    const std::optional<std::int64_t> freeAfter = freeSpace();
    // The volume is shared: other programs free space during a run too, and
    // a run that removed nothing reclaimed nothing whatever the readings say.
    if (mode_ == CleanRemoval::permanent && freeBefore_ && freeAfter)
        outcome.freed = removed_.isEmpty() ? 0 : std::max<std::int64_t>(*freeAfter - *freeBefore_, 0);
    return outcome;
}

CleanOutcome remove(const QList<CleanCandidate>& candidates, CleanRemoval mode, const QStringList& exclusions,
                    const RemovalProgress& progress) {
    RemovalRun run(candidates, mode, exclusions);
    run.setSnapshot(takeRemovalSnapshot(run.needsOpenFiles()));
    while (!run.atEnd()) {
        if (const std::optional<RemovalRun::ItemWork> work = run.startNext(progress)) run.finishItem((*work)());
    }
    return run.finish();
}

}  // namespace CleanScanner
