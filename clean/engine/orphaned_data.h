#pragma once

// The tests that decide whether data in the user's Library belongs to an
// application that is gone. The leftovers probe runs them in order, cheapest
// first; the app-cache catalogue and the last checks before a removal reuse
// them. Every doubt keeps the data.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// The four home-relative Library folders searched for leftovers, in order.
const QStringList& leftoverFolders();

// Whether `name` as a whole has the shape of a bundle identifier under one
// of the usual top-level domains ("com.example.tool").
bool hasLeftoverIdentifierShape(const QString& name);

// Whether the identifier names data never offered as a leftover: Apple's
// own, password managers, keys, proxies, input methods and this program.
bool protectedIdentifier(const QString& identifier);

// Whether the item at `path` was last changed strictly more than `days`
// days ago; false when its date cannot be read.
bool old(const QString& path, double days);

// Whether the application of `identifier` is running (in `active`) or
// installed (in `known`, the bundle identifiers of the installed
// applications), an application and its companion identifiers counting as
// one either way.
bool isInstalled(const QString& identifier, const QStringList& known, const QList<CleanActiveApp>& active);

// Whether anything at or below `path` changed within the last `days` days.
// None when the walk cannot answer within `limit` entries and 1.5 seconds,
// or cannot start.
std::optional<bool> recentActivity(const QString& path, double days, int limit);

// Whether a copy of the application of `identifier` is installed outside
// the folders the app inventory lists. True, keeping the data, whenever
// that cannot be ruled out: an identifier with unexpected characters, or a
// lookup of the metadata index that did not run to an answer. Blocks up to
// 2 seconds.
bool installedElsewhere(const QString& identifier);

}  // namespace CleanScanner
