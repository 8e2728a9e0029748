#pragma once

// What the maintenance tasks read of the machine and do to files, shared by
// all of them. Each reading is taken afresh at every call.

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace OptimizeTasks {

// `relative` (no leading slash) under the tasks' home folder.
QString homeItem(const QString& relative);

// Whether an item exists at `path`, links followed: a link to nothing is
// no item.
bool itemExists(const QString& path);

// The size and modification date of the item itself (a link is not
// followed); none when it cannot be read.
std::optional<std::int64_t> itemSize(const QString& path);
std::optional<QDateTime> itemModified(const QString& path);

// Moves the item to the user's Trash; false when the move was refused.
bool moveToTrash(const QString& path);

// Whether the tool the system names by `path` can be started here: a
// macOS-only tool never can, even where a file of that name exists.
bool toolAvailable(const QString& path);

// The bundle identifiers of the user's running applications.
QSet<QString> runningBundleIdentifiers();

// The current time, for the tasks that compare dates.
QDateTime now();

// The kernel's memory-pressure level: 1 normal, 2 warning, 4 critical; 0
// when it cannot be read.
int memoryPressure();

namespace testing {
// Decides which tools count as present, in place of the tool table and the
// file system, until cleared with an empty function. Only tests call it.
void setToolPresence(std::function<bool(const QString& path)> present);
// Gives `level` as the memory-pressure level until cleared with none.
void setMemoryPressure(std::optional<int> level);
}  // namespace testing

}  // namespace OptimizeTasks
