#pragma once

#include "clean/engine/clean_records.h"

#include <QList>

namespace CleanScanner {

// The whole Clean scan: discovery over every location, measurement of what
// was found, and the report. Blocks the calling thread (never the GUI
// thread) for at most about 30 seconds and never fails: what could not be
// read or finished becomes an issue of the report. Cancelling the job that
// waits stops none of its probes or measurements; the caller drops the
// report instead.
CleanReport scan(const QList<CleanActiveApp>& active, bool includeInstallers);

}  // namespace CleanScanner
