#pragma once

// Discovery: every location's probe runs at the same time on a record of
// its own; the plan collects the records and merges them in location order
// when all have reported or when the deadline passes, whichever comes first.

#include "clean/engine/clean_discovery.h"
#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

// One place discovery looks: its label (the path of the issue when it misses
// the deadline) and the probe that fills a record for it.
struct CleanDiscoveryLocation {
    QString label;
    std::function<void(CleanScanner::Discovery&)> probe;
};

class CleanDiscoveryPlan {
public:
    // What one location reports, and what the whole discovery returns.
    struct Result {
        QList<CleanRule> rules;
        QList<CleanScanIssue> issues;
        bool limited = false;
    };
    using Continuation = std::function<void(Result)>;

    CleanDiscoveryPlan(QStringList locations, Continuation continuation);

    // Keeps what location `index` found, unless the plan completed already;
    // completes the plan when it was the last location to report.
    void report(int index, Result found);

    // Merges what was found and resumes the waiting scan. Safe to call any
    // number of times from any thread; only the first call does anything.
    void complete();

    // The merge in location order: a path found twice stays with the earlier
    // location; a removed application's data folder that holds an item kept
    // before it is dropped; a location that did not report becomes a
    // "Discover" issue and marks the result limited.
    static Result merge(const QStringList& locations, const std::map<int, Result>& found);

private:
    std::mutex lock_;  // guards continuation_ and found_
    const QStringList locations_;
    std::optional<Continuation> continuation_;
    std::map<int, Result> found_;
};

namespace CleanScanner {

// The locations of one scan in order: the five fixed places, the installer
// folders when `includeInstallers`, then one per project root.
QList<CleanDiscoveryLocation> discoveryLocations(const QList<CleanActiveApp>& active, bool includeInstallers);

// Runs every location's probe at once and returns the merged result when
// all have reported, or `deadlineSeconds` after it started. Probes still
// running then are not waited for; their records are dropped.
CleanDiscoveryPlan::Result discover(const QList<CleanDiscoveryLocation>& locations, double deadlineSeconds);

}  // namespace CleanScanner
