#pragma once

#include "platform/file_identity.h"
#include "services/storage.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// One installed application.
struct AppRecord {
    QString url;  // the bundle folder, ending in ".app"
    QString name;
    std::optional<QString> bundleID;
    QString version;   // the short version string, or "–"
    QString location;  // "Applications", "User" or "System": the root it was found under
    std::optional<FileIdentity> identity;
    std::optional<QDateTime> installed;  // date added to its folder, else created
    std::optional<QDateTime> lastUsed;

    const QString& id() const { return url; }
};

// What one application takes on disk: its bundle and its Library places.
struct AppFootprint {
    std::int64_t bundle = 0;
    std::int64_t data = 0;
    bool partial = false;  // either number is a lower bound
};

namespace Storage {

// A Library place that holds an application's data.
struct AppDataPlace {
    QString url;
    QString group;            // the label shown as the kind of data
    bool disposable = false;  // rebuilds itself, so removal pre-ticks it
};

// Names whose Caches folder holds data the user would lose; matched
// exactly against a bundle identifier and against an application name.
const QSet<QString>& cachesHoldingData();

// The applications in /Applications (and one folder below it), the home's
// Applications and /System/Applications, sorted by name in the Finder's
// order. Unreadable folders contribute nothing.
QList<AppRecord> applications();

// The existing data places of `app`, in table order and without
// duplicates; empty when another of the `installed` applications could own
// the same places.
QList<AppDataPlace> appDataPaths(const AppRecord& app, const QList<AppRecord>& installed);

// The bundle and data sizes of `app`, each under a budget of its own.
// Thread-safe: the Apps page runs several at once.
AppFootprint appFootprint(const AppRecord& app, const QList<AppRecord>& installed);

// One measured entry per data place, pre-ticked when the place is
// disposable, for the review before a removal.
QList<DiskEntry> appLeftovers(const AppRecord& app, const QList<AppRecord>& installed);

// Whether `text` has the shape of a bundle identifier: two or more
// non-empty parts separated by ".", of ASCII letters, digits, "-" and "_".
bool isReverseDNS(const QString& text);

}  // namespace Storage
