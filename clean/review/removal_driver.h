#pragma once

#include "clean/engine/clean_removal.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// Runs a Clean removal from the GUI thread without blocking it: the run is
// made and advanced here, and its snapshot and each item's blocking work go
// to the background runner, one item at a time, as the engine's removal run
// asks. Progress is reported on the GUI thread before each item; `done`
// gets the outcome once the log is written. When `guard` is gone before the
// end, the run stops where it is and nothing is reported.
namespace CleanRemovalDriver {

using Done = std::function<void(CleanOutcome outcome)>;

void start(QPointer<QObject> guard, const QList<CleanCandidate>& items, CleanRemoval mode,
           const QStringList& exclusions, CleanScanner::RemovalProgress progress, Done done);

}  // namespace CleanRemovalDriver
