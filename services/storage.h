#pragma once

#include "platform/file_identity.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// One measured item.
struct DiskEntry {
    QString url;  // absolute path of the measured item, as the caller gave it
    QString name;
    QString group;
    std::int64_t bytes = 0;  // allocated bytes; a lower bound when partial
    bool partial = false;
    bool isDirectory = false;
    std::optional<FileIdentity> identity;
    bool preselected = false;

    const QString& id() const { return url; }
};

struct DiskReport {
    QList<DiskEntry> entries;
    int skipped = 0;
    bool limitReached = false;
};

namespace Storage {

// The allowance of one measurement run, lent in and out to every measure()
// call of the run: items the walks may still visit, and a deadline on the
// monotonic clock.
struct Budget {
    std::int64_t files = 0;
    double deadline = 0;

    // N items and the current uptime plus `seconds`.
    static Budget make(std::int64_t files, double seconds);
};

// The user's home folder, canonical: the root of every home-relative path.
QString home();

// The last component of a path ("/" for the root).
QString lastPathComponent(const QString& path);

using MeasureErrorHandler = std::function<void(const QString& path, int error)>;

// The allocated size of one file or folder tree. None for a missing item, a
// symbolic link or anything but a regular file or folder. Running out of
// budget, time or the job's patience, or meeting unreadable parts, gives a
// partial lower bound, never a failure. Blocks its thread; never on the GUI
// thread. A large folder is walked by a few threads, which spend the one
// budget together; `onError` may then be called from any of them, one call
// at a time, always before measure() returns.
std::optional<DiskEntry> measure(const QString& path, const QString& group, Budget& budget,
                                 bool exclusiveBlocks = false, const MeasureErrorHandler& onError = {});

}  // namespace Storage
