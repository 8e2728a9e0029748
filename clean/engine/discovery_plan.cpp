/*
 * Runs the probes of a scan side by side and joins their records into one result. discover()
 * starts one work item per location; each fills its own record and hands it to the shared plan
 * through report(). The last report or the deadline calls complete(), which merges in location
 * order and wakes the waiting thread. The stored continuation doubles as the state: once it has
 * been taken, later reports are dropped.
 */
#include "clean/engine/discovery_plan.h"

#include "clean/engine/clean_probes.h"
#include "clean/engine/project_roots.h"
#include "clean/engine/scan_work.h"
#include "clean/engine/system_logs.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <variant>

CleanDiscoveryPlan::CleanDiscoveryPlan(QStringList locations, Continuation continuation)
    : locations_(std::move(locations)), continuation_(std::move(continuation)) {}

void CleanDiscoveryPlan::report(int index, Result found) {
    bool last = false;
    {
        std::lock_guard lock(lock_);
        if (!continuation_) return;
        found_[index] = std::move(found);
        // The map is keyed by location, so its size counts the locations that have reported, in
        // whatever order they finish.
        last = found_.size() == static_cast<std::size_t>(locations_.size());
    }
    // complete() takes the same lock, which is not recursive, so it may be called only after the
    // block above has released it.
    if (last) complete();
}

void CleanDiscoveryPlan::complete() {
    std::optional<Continuation> continuation;
    std::map<int, Result> found;
    {
        std::lock_guard lock(lock_);
        if (!continuation_) return;
        // Taking the continuation out under the lock lets one caller win when the last report and
        // the deadline coincide. The merge and the continuation then run without the lock, so a
        // late probe is not held up.
        continuation.swap(continuation_);
        found = found_;
    }
    (*continuation)(merge(locations_, found));
}

CleanDiscoveryPlan::Result CleanDiscoveryPlan::merge(const QStringList& locations, const std::map<int, Result>& found) {
    Result merged;
    QSet<QString> seen;
    for (int index = 0; index < locations.size(); ++index) {
        const auto result = found.find(index);
        if (result == found.end()) {
            merged.issues.append(CleanScanIssue{locations[index], QStringLiteral("Discover"),
                                                QStringLiteral("Directory discovery reached its time limit."),
                                                std::nullopt, std::nullopt});
            merged.limited = true;
            continue;
        }
        merged.issues.append(result->second.issues);
        for (const CleanRule& rule : result->second.rules) {
            if (seen.contains(rule.url)) continue;
            // Marked before the test below, so a data folder dropped there also blocks the same
            // path from a later location.
            seen.insert(rule.url);
            // A removed application's data folder is not offered when it
            // holds an item another probe offers already.
            if (std::holds_alternative<CleanRule::Orphan>(rule.validation)) {
                // Only rules kept so far are compared, so the order of locations matters. A
                // workspace offered by the developer probe, inside an editor's folder in
                // Application Support, keeps the later leftovers probe from offering that whole
                // folder.
                const QString below = rule.url + u'/';
                const bool holdsKept = std::any_of(merged.rules.cbegin(), merged.rules.cend(),
                                                   [&](const CleanRule& kept) { return kept.url.startsWith(below); });
                if (holdsKept) continue;
            }
            merged.rules.append(rule);
        }
        merged.limited = merged.limited || result->second.limited;
    }
    return merged;
}

namespace CleanScanner {

QList<CleanDiscoveryLocation> discoveryLocations(const QList<CleanActiveApp>& active, bool includeInstallers) {
    // Caches and developer data come before Application Support, because merge lets an earlier
    // find win. The lambda copies `active`, as a probe may still run after the scan has returned.
    QList<CleanDiscoveryLocation> locations{
        {QStringLiteral("~/Library/Caches"), Probes::appCaches},
        {QStringLiteral("~/Library/Developer"), Probes::developer},
        {QStringLiteral("~/Library/Application Support"),
         [active](Discovery& discovery) { Probes::leftovers(discovery, active); }},
        {CleanSystemLogs::scannedFolderName(), Probes::systemAndManaged},
        {QStringLiteral("~/.Trash"), Probes::trash},
    };
    if (includeInstallers) locations.append({QStringLiteral("~/Downloads and ~/Desktop"), Probes::installers});
    for (const QString& root : projectRoots()) {
        locations.append(
            {QStringLiteral("~/") + root, [root](Discovery& discovery) { Probes::discoverProjects(discovery, root); }});
    }
    return locations;
}

CleanDiscoveryPlan::Result discover(const QList<CleanDiscoveryLocation>& locations, double deadlineSeconds) {
    QStringList labels;
    for (const CleanDiscoveryLocation& location : locations) labels.append(location.label);
    CleanScanWaiter<CleanDiscoveryPlan::Result> waiter;
    auto plan = std::make_shared<CleanDiscoveryPlan>(labels, waiter.continuation());
    // Counted from before the first probe starts and on the uptime clock, so a change of the wall
    // clock does not move it.
    const double deadline = platform::uptime() + deadlineSeconds;
    // Without locations no report would ever come, and the wait would last the full deadline.
    if (locations.isEmpty()) plan->complete();
    for (int index = 0; index < locations.size(); ++index) {
        // Each item holds the plan, so the plan outlives the slowest probe.
        CleanScanWork::async([plan, index, probe = locations[index].probe] {
            // A record of its own lets each probe write without a lock; only the hand-over in
            // report() is guarded.
            Discovery discovery;
            probe(discovery);
            plan->report(index, {discovery.rules, discovery.issues, discovery.projectScanLimited});
        });
    }
    // At the deadline this completes the plan with the reports received so far. If the last report
    // came first, the call finds no continuation and does nothing.
    return waiter.wait(deadline, [plan] { plan->complete(); });
}

}  // namespace CleanScanner
