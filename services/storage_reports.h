#pragma once

#include "services/storage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Size reports of the Analyze page: a folder's children, its large files,
// and the fixed overview locations with their week-long size cache.
namespace Storage {

// Why a folder's children could not be listed.
struct ListingError {
    int code = 0;         // errno
    QString description;  // the text a page shows
};

// A folder analysis: the report, or the listing error in its place.
struct AnalyzeResult {
    DiskReport report;
    std::optional<ListingError> error;
};

// Measures every child of `folder`, hidden ones included, under one overall
// deadline of 12 s; fails only when the folder cannot be listed.
AnalyzeResult analyze(const QString& folder);

// The budget of the child at `index` (from 0) of `count` children: an even
// share of the time left before `deadline`, never under a quarter second,
// and 4 × max(4000, 160000 / count) items. `now` is the current uptime.
Budget analysisBudget(qsizetype count, qsizetype index, double deadline, double now);

// At most 20 of the largest files below `folder`, sorted, as the metadata
// index reports them (Spotlight's mdfind, else the desktop's Tracker 3
// index through tracker3); regular files on the folder's device only,
// fewer or none when no index can answer.
QList<DiskEntry> largeFiles(const QString& folder);

// The SPARQL query that asks the Tracker 3 file index for the size and URL
// of every file of at least 104,857,600 bytes whose URL begins like those
// of the files below `folder`.
QString trackerLargeFilesQuery(const QString& folder);

// The paths named by the rows of tracker3's answer ("  SIZE, URL" under a
// heading): each file:/// URL decoded to the path's bytes, each path once.
// Rows of another shape, other schemes, URLs that decode to a NUL and paths
// with an empty, "." or ".." component are passed over.
QStringList trackerAnswerPaths(const QString& answer);

// A folder tree's disk usage from the system's du, and whether it is only a
// lower bound.
struct DuSize {
    std::int64_t bytes = 0;
    bool incomplete = true;
};

// None when the item cannot be read with lstat. Never fails otherwise: a du
// that cannot run, times out or meets unreadable folders gives a lower bound.
std::optional<DuSize> du(const QString& path, double timeout);

// The size field of the last record of `du -0` output (standard output and
// error as one text): records end with NUL, so a file name holding line
// feeds cannot pass for a record; du's own complaint lines ("du: ...")
// that reach the pipe before the record are passed over. None when no
// record ended.
std::optional<QString> duSizeField(const QString& text);

// du's output and exit status: the kibibytes of duSizeField(), incomplete
// unless du exited 0; 0 bytes and incomplete when that field is no number.
DuSize parseDuOutput(const QString& text, int status);

// The Downloads folders: ~/Downloads, then the platform's own Downloads
// folder when it is another one. Either may be missing.
QStringList downloadsFolders();

// One entry for the items of the Downloads folder `downloads` untouched for
// 90 days, or none when there are none (or no such folder).
std::optional<DiskEntry> oldDownloads(const QString& downloads);

// The fixed overview locations that exist, sized by du or taken from the
// size cache while fresh (never with `refresh`), then the old downloads of
// each Downloads folder.
// Rewrites the cache. Never fails.
DiskReport overview(bool refresh);

// One location of the overview table: its label and its path.
struct OverviewLocation {
    QString label;
    QString path;
};

// The overview locations in their order, for the current home: the 18 of
// the table, with the platform cache folder's pip and JetBrains caches after
// their macOS rows, under the same labels (each path once).
QList<OverviewLocation> overviewLocations();

// One record of the size cache.
struct Cached {
    QString path;
    std::int64_t bytes = 0;
    bool partial = false;
    double at = 0;  // seconds since 1 January 2001 00:00:00 UTC
};

// The size cache file of the current home.
QString overviewCache();

// Records kept for 604,800 s (one week) after they were measured.
inline constexpr double kCacheLifetime = 604800;

// The wall clock in the cache's form: seconds since 1 January 2001 UTC.
double secondsSinceReferenceDate();

// The records of a cache file's contents; none when any record fails to
// decode (each needs "path", "bytes", "partial" and "at" of their types).
std::optional<QList<Cached>> decodeOverviewCache(const QByteArray& contents);
QByteArray encodeOverviewCache(const QList<Cached>& records);

// Entries by bytes descending, then by name in the file manager's order;
// stable.
QList<DiskEntry> sort(QList<DiskEntry> entries);

}  // namespace Storage
