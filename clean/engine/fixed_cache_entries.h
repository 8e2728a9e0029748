#pragma once

// The fixed entries of the app-cache catalogue: office, mail and cloud
// applications, Apple's services and containers, the uv package cache,
// Safari, and the caches of chat, media, design and AI applications. The
// catalogue records them at fixed places among its own steps; each function
// records one table, in table order, through the discovery record's `add`.

#include "clean/engine/clean_discovery.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner::FixedCacheEntries {

// Office, mail, cloud-drive and browser caches; the mail attachments
// folder is left for review. A row's place in the platform's cache folder is
// looked for in each of `cacheHomes` (applicationCacheHomes), and one in the
// config folder in each of the row's applicationConfigHomes, as with
// addOtherApplicationCaches.
void addOfficeMailCloudAndBrowser(Discovery& discovery, const QStringList& cacheHomes);

// Caches of Apple's background services in ~/Library/Caches.
void addAppleServiceCaches(Discovery& discovery);

// Caches that Apple's services keep inside their containers.
void addAppleContainerCaches(Discovery& discovery);

// Entries of uv's archive that hold a Python installation.
void addUvArchiveEntries(Discovery& discovery);

// uv's whole cache folder, recorded even where archive entries inside it
// were recorded already.
void addUvCache(Discovery& discovery);

// Safari's WebKit cache, then the one in its container.
void addSafariCaches(Discovery& discovery);

// Applications that keep one cache in ~/Library/Caches and one in their
// container.
void addApplicationCachePairs(Discovery& discovery);

// The caches of other applications and tools; a row's place in the cache
// folder is looked for in each of `cacheHomes`, one in the config folder in
// each of the row's applicationConfigHomes.
void addOtherApplicationCaches(Discovery& discovery, const QStringList& cacheHomes);

// The title and group of a row of the tables above.
struct TitledRow {
    QString title;
    CleanGroup group = CleanGroup::app;
};

// The first row, in the order the tables are recorded, whose application has
// the bundle identifier `bundleID` (compared without regard to case) and
// whose place is that application's own cache folder, in ~/Library/Caches or
// in its container; none when no such row names that application (Steam's
// rows name folders inside its install, not its cache folder).
std::optional<TitledRow> rowOfApplication(const QString& bundleID);

}  // namespace CleanScanner::FixedCacheEntries
