#pragma once

// The tests a Clean removal applies to an item before its last checks:
// protection by pattern, a developer tool at work on the item, an installed
// application that still owns leftover data. Also the free-space reading
// that tells how much a removal gave back.

#include "clean/engine/clean_records.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace CleanScanner {

// The places under the home folder the engine never removes, whatever the
// scan found: 27 patterns with the wildcards of fnmatch, each the home path,
// "/" and a relative pattern, then the twins of those that Linux tools keep
// in the platform's cache and data folders (those folders inside the home
// only). Worked out from the current home and folders at each call.
QStringList protectedPatterns();

// Whether the item at `url` matches, lies inside, or holds a place named by
// the engine's protected patterns, the user whitelist (read afresh) or
// `exclusions`, these last two also through the other spellings of their
// places: the home's other name and the links along their way
// (TirnWhitelist::withLinkSpellings).
bool isProtected(const QString& url, const QStringList& exclusions);

// isProtected with the exclusions already given through
// TirnWhitelist::withLinkSpellings, as a removal works them out once for
// all its items.
bool isProtectedBySpelled(const QString& url, const QStringList& spelledExclusions);

// The developer tool among `running` (process names) that works in the
// cache at `url`, as an application record whose id is "process:" and the
// name; none when no such tool runs. A tool's cache is its folder under the
// home and the Linux place the developer catalogue gives each catalogued
// folder inside it (developerLinuxTwins).
std::optional<CleanActiveApp> busyTool(const QString& url, const QSet<QString>& running);

// The names of this user's processes, by ps, with the tools that run as
// node scripts named by their script (platform::userToolNames). A ps that
// fails gives fewer or no names. Blocks up to 3 seconds.
QSet<QString> runningProcessNames();

// The names in the output of `ps -o comm=`: the last path component of
// each line.
QSet<QString> processNamesFromPs(const QString& output);

// The installed application with the bundle identifier `bundleID`, as the
// path of its bundle, or none.
std::optional<QString> installedApplication(const QString& bundleID);

// Bytes an unprivileged user may still write on the home folder's volume,
// or none when it cannot be read.
std::optional<std::int64_t> freeSpace();

}  // namespace CleanScanner
