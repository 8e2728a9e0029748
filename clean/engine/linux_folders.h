#pragma once

// Where the platform keeps what the catalogues name by their macOS paths,
// and how it names the applications that own those places.

#include "platform/standard_folders.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// The platform's folder of `kind` when it lies inside the home folder:
// removal never acts outside the home, so nothing is offered there.
std::optional<QString> linuxFolder(platform::StandardFolder kind);

// The Linux desktop-file ids and executable names of the application whose
// bundle identifier is `bundleID` (compared without regard to case), for the
// applications that have a Linux folder in the catalogues; empty for others.
QStringList linuxApplicationNames(const QString& bundleID);

// Whether `name` is one of the Linux names of some application above.
bool isLinuxApplicationName(const QString& name);

}  // namespace CleanScanner
