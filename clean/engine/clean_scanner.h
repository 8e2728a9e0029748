#pragma once

// The helpers of the Clean scanner that every Clean step shares.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace CleanScanner {

// The user's home folder, standardized: the base of every home-relative
// path of the Clean engine. Worked out from the current home at each call.
QString home();

// A path inside the home folder written as "~/" and the rest; any other
// path, the home folder itself included, unchanged (DisplayPath::of).
QString displayPath(const QString& path);

// The running application that `bundleID` belongs to: the first in `active`
// whose identifier equals it without regard to case, or where one of the two
// extends the other by a "." and more, so an application and its companion
// process (com.x.app and com.x.app.agent) match each other; or whose
// identifier is one of the application's Linux desktop ids or executable
// names (`linuxApplicationNames`).
std::optional<CleanActiveApp> running(const QString& bundleID, const QList<CleanActiveApp>& active);

}  // namespace CleanScanner
