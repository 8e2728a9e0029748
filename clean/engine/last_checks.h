#pragma once

// The last checks right before a Clean removal moves or deletes an item.
// Everything here blocks on the disk or on outside tools and runs inside an
// item's background work, never on the GUI thread. No state is shared.

#include "clean/engine/clean_records.h"
#include "services/storage_trash.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// Checks `candidate` once more against the scan and against the disk and
// the machine as they are now, in a fixed order, and gives the refusal of
// the first check that fails, or none when it may go. `active` are the
// running applications read just before; `openFiles` the paths this user's
// processes hold open, none when they could not be listed.
std::optional<StorageError> validate(const CleanCandidate& candidate, CleanRemoval mode,
                                     const QList<CleanActiveApp>& active, const std::optional<QStringList>& openFiles);

// Whether the build or dependency folder at `url` holds repository data,
// an environment file or a key: at its top level only for a dependency
// folder, through the whole tree (for at most 15 seconds) otherwise. Any
// doubt (a failed listing, an unreadable part, the time running out) counts
// as holding them.
bool containsProtectedProjectData(const QString& url, bool dependencies);

// The paths this user's processes hold open, in lsof's order, duplicates
// kept; none when lsof failed. Blocks up to 20 seconds.
std::optional<QStringList> openFilePaths();

// The open paths named in lsof's NUL-separated field output.
QStringList openPathsFromLsofFields(const QString& output);

// Whether a process holds `url` or anything inside it open; true when the
// open files are unknown.
bool isInUse(const QString& url, const std::optional<QStringList>& openFiles);

}  // namespace CleanScanner
