#pragma once

#include "clean/engine/clean_records.h"
#include "platform/cancellation.h"

#include <QList>

namespace CleanScanner {

// The whole Clean scan: discovery over every location, measurement of what
// was found, and the report. Blocks the calling thread (never the GUI
// thread) for at most about 30 seconds and never fails: what could not be
// read or finished becomes an issue of the report. The scan runs as part of
// the calling thread's current job, if any.
CleanReport scan(const QList<CleanActiveApp>& active, bool includeInstallers);

// The same scan as the job of `task`: once it is cancelled, the walks of
// every probe and measurement end early and the waits for discovery and
// measurement return at once, so the scan returns soon with what it has,
// which the caller drops.
CleanReport scan(const QList<CleanActiveApp>& active, bool includeInstallers, const platform::CancellationToken& task);

}  // namespace CleanScanner
