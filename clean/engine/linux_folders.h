#pragma once

// Where the platform keeps what the catalogues name by their macOS paths,
// and how it names the applications that own those places.

#include "clean/engine/clean_discovery.h"
#include "platform/standard_folders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// The platform's folder of `kind` when it lies inside the home folder:
// removal never acts outside the home, so nothing is offered there.
std::optional<QString> linuxFolder(platform::StandardFolder kind);

// Where an application keeps the same data on Linux, as the application
// documents it: a path under one of the platform's folders, or, without
// one, under the home folder.
struct LinuxPlace {
    std::optional<platform::StandardFolder> base;
    const char* path = nullptr;
};

// The place's absolute path; none when it names no path, or when its folder
// lies outside the home.
std::optional<QString> linuxPath(const LinuxPlace& place);

// The folders where applications keep what they would keep in the
// platform's cache folder: that folder when it lies inside the home, then,
// in the order `discovery` lists ~/snap, each snap's own cache folder
// NAME/common/.cache, which a snap is given as its XDG_CACHE_HOME.
QStringList applicationCacheHomes(Discovery& discovery);

// The config folders that the sandboxed installs of the application whose
// bundle identifier is `bundleID` are given in place of the platform's: its
// Flatpak's ~/.var/app/ID/config, then the .config of the revision folder
// that its snap's ~/snap/NAME/current leads to, named by that folder's own
// path (discovery refuses paths through a link) and never another revision,
// which snapd keeps to go back to. Empty for an application with neither.
QStringList sandboxConfigHomes(const QString& bundleID);

// The folders where the application keeps what it would keep in the
// platform's config folder: that folder when it lies inside the home, then,
// with a bundle identifier, sandboxConfigHomes.
QStringList applicationConfigHomes(const std::optional<QString>& bundleID);

// The place's absolute paths: for a place in the cache folder, one under
// each of `cacheHomes` (applicationCacheHomes); for one in the config
// folder, one under each of `configHomes` (applicationConfigHomes); for any
// other, the one linuxPath gives, if any.
QStringList linuxPaths(const LinuxPlace& place, const QStringList& cacheHomes, const QStringList& configHomes);

// A cache that the developer catalogue names by its macOS folder, and the
// place where Linux keeps the same cache.
struct LinuxTwin {
    QString macFolder;  // relative to the home folder
    QString onLinux;    // absolute, inside the home folder
};

// Every such pair of the developer catalogue, the pnpm cache's included,
// from the same places the scan offers; worked out from the current folders,
// so a place that lies outside the home is left out.
QList<LinuxTwin> developerLinuxTwins();

// The Linux desktop-file ids, executable names, Flatpak id and snap name of
// the application whose bundle identifier is `bundleID` (compared without
// regard to case), for the applications that have a Linux folder in the
// catalogues; empty for others.
QStringList linuxApplicationNames(const QString& bundleID);

// Whether `name` is one of the Linux names of some application above.
bool isLinuxApplicationName(const QString& name);

// The snap names of the applications above: a program run from one of these
// snaps is that snap's application, known by the snap's name, whatever the
// program's own name.
QStringList linuxSnapNames();

}  // namespace CleanScanner
