#pragma once

// The probes of the discovery locations. The scan driver runs each on a
// fresh record of its own, on a worker thread of its own, all at the same
// time. A probe fills its record through `add` and `children`, may note
// issues and projectScanLimited, never fails, and is never interrupted: one
// that runs past the discovery deadline finishes on its thread and its
// record is dropped. Each is written beside the catalogue or walk it runs.

#include "clean/engine/clean_discovery.h"
#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>

namespace CleanScanner::Probes {

// "~/Library/Caches": the app-cache catalogue.
void appCaches(Discovery& discovery);

// "~/Library/Developer": the developer-cache catalogue.
void developer(Discovery& discovery);

// "~/Library/Application Support": data of applications no longer
// installed, given the applications the scan was told are running.
void leftovers(Discovery& discovery, const QList<CleanActiveApp>& active);

// "/private/var/log": system logs, diagnostics and the places shown for
// their size only.
void systemAndManaged(Discovery& discovery);

// "~/.Trash": every item in the user's Trash.
void trash(Discovery& discovery);

// "~/Downloads and ~/Desktop": installer files; the driver runs it only
// when installers are included.
void installers(Discovery& discovery);

// "~/" followed by `root`, one entry of projectRoots(): build output and
// dependency folders of software projects.
void discoverProjects(Discovery& discovery, const QString& root);

}  // namespace CleanScanner::Probes
