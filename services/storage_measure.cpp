#include "services/storage.h"
#include "platform/file_name.h"

#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/home.h"

#include <QFile>

#include <unordered_set>

namespace Storage {

namespace {

// Allocated bytes, never the logical length: a sparse file takes next to
// nothing. Linux reports no private (unshared) size for cloned blocks, so
// the allocated size also serves for exclusive measurements.
std::int64_t allocatedBytes(const struct stat& st) { return static_cast<std::int64_t>(st.st_blocks) * 512; }

bool outOfTimeOrCancelled(const Budget& budget) {
    return platform::uptimeReached(budget.deadline) || platform::isCurrentJobCancelled();
}

struct WalkResult {
    std::int64_t bytes = 0;
    bool partial = false;
};

WalkResult walkFolder(const QString& path, Budget& budget, const MeasureErrorHandler& onError) {
    WalkResult result;
    // Folders, links and special files add nothing themselves: where the
    // folder listing names their type, their attributes are not read.
    platform::DirectoryWalk walk(
        platform::fileNameBytes(path).toStdString(),
        [&](const std::string& failed, int error) {
            if (onError) onError(platform::fileNameText(QByteArray::fromStdString(failed)), error);
            result.partial = true;
        },
        platform::WalkAttributes::regularFiles);
    // Hard links count once per measured tree. A file with one link cannot
    // meet itself again, so only multiply linked files need remembering.
    std::unordered_set<FileIdentity> seen;
    platform::WalkItem item;
    for (;;) {
        if (budget.files <= 0) {
            result.partial = true;
            return result;
        }
        if (outOfTimeOrCancelled(budget) || !walk.next(item)) break;
        budget.files -= 1;
        if (item.statError != 0) {
            result.partial = true;
            walk.skipDescendants();
            continue;
        }
        if (S_ISLNK(item.st.st_mode)) {
            walk.skipDescendants();
            continue;
        }
        if (!S_ISREG(item.st.st_mode)) continue;
        if (item.st.st_nlink > 1 && !seen.insert(FileIdentity::fromStat(item.st)).second) continue;
        result.bytes += allocatedBytes(item.st);
    }
    if (outOfTimeOrCancelled(budget)) result.partial = true;
    return result;
}

}  // namespace

Budget Budget::make(std::int64_t files, double seconds) { return Budget{files, platform::uptime() + seconds}; }

QString home() { return platform::homePath(); }

QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
    if (trimmed == QStringLiteral("/")) return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

std::optional<DiskEntry> measure(const QString& path, const QString& group, Budget& budget, bool exclusiveBlocks,
                                 const MeasureErrorHandler& onError) {
    (void)exclusiveBlocks;  // see allocatedBytes()
    struct stat st {};
    if (path.isEmpty() || ::lstat(platform::fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    // With its birth time, so a folder made again under the same inode
    // number is not taken for the one measured.
    const FileIdentity identity = FileIdentity::read(path).value_or(FileIdentity::fromStat(st));
    if (S_ISLNK(st.st_mode)) return std::nullopt;
    const bool isDirectory = S_ISDIR(st.st_mode);
    if (!isDirectory && !S_ISREG(st.st_mode)) return std::nullopt;

    DiskEntry entry;
    entry.url = path;
    entry.name = lastPathComponent(path);
    entry.group = group;
    entry.isDirectory = isDirectory;
    entry.identity = identity;
    if (isDirectory) {
        const WalkResult walked = walkFolder(path, budget, onError);
        entry.bytes = walked.bytes;
        entry.partial = walked.partial;
    } else {
        // A single file is measured whatever is left: the budget may go
        // below zero here.
        budget.files -= 1;
        entry.bytes = allocatedBytes(st);
    }
    return entry;
}

}  // namespace Storage
