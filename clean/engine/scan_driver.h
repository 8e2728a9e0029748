#pragma once

// The stages of a scan, taken apart so each can be driven on its own.

#include "clean/engine/clean_records.h"
#include "clean/engine/discovery_plan.h"
#include "clean/engine/measurement_pool.h"

#include <QList>

namespace CleanScanner {

// How long each stage may take, in seconds of uptime.
struct ScanLimits {
    double discovery = 8.0;
    double measurement = 22.0;
};

// A scan over the given locations.
CleanReport scan(const QList<CleanDiscoveryLocation>& locations, const QList<CleanActiveApp>& active,
                 const ScanLimits& limits);

// The order rules are measured in: safe ones first, each part in the order
// found, so the rules the measurement deadline reaches are the ones that
// need a review anyway.
QList<CleanRule> measuringOrder(const QList<CleanRule>& rules);

// The report: discovery's issues then measurement's, one per path, the
// first winning; candidates by size, then title, then path; limitReached
// when either stage ran out.
CleanReport assembleReport(const CleanDiscoveryPlan::Result& discovered, const CleanMeasurementPool::Result& measured);

}  // namespace CleanScanner
