#pragma once

#include <QString>

namespace platform {

// Renames the item `from` to `to`, on the same file system, unless
// something is at `to` already: 0 when it was renamed, else the errno value
// (EEXIST when `to` is taken). The two names are taken relative to the
// folder descriptors `fromDir` and `toDir` (AT_FDCWD for the working folder).
int renameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to);

// The same for two paths.
int renameWithoutReplacing(const QString& from, const QString& to);

}  // namespace platform
