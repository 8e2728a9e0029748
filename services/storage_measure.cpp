#include "services/storage.h"
#include "platform/file_name.h"

#include "platform/clock.h"
#include "platform/home.h"
#include "services/measuring_threads.h"
#include "services/tree_walk.h"

namespace Storage {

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
        const MeasuringThread counted;
        const TreeSize walked = walkTree(path, budget, onError);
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
