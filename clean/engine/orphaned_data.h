#pragma once

// The tests that decide whether data in the user's Library belongs to an
// application that is gone. Every doubt keeps the data.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CleanScanner {

// Whether the application of `identifier` is running (in `active`) or
// installed (in `known`, the bundle identifiers of the installed
// applications), an application and its companion identifiers counting as
// one either way.
bool isInstalled(const QString& identifier, const QStringList& known, const QList<CleanActiveApp>& active);

}  // namespace CleanScanner
