#pragma once

// The actions behind the Clean page and its review: start and cancel a
// scan, keep its result and preselect what is safe, leave the review, quit
// an application that holds a cache, add an exclusion, confirm and run a
// removal; and the one filter between a scan's report and every Clean view.
// The workspace lies below the pages, so these are functions on it rather
// than members. All are called on the GUI thread.

#include "clean/engine/clean_records.h"
#include "clean/engine/clean_removal.h"
#include "workspace/task_handle.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>

class Workspace;

namespace CleanActions {

// Starts a scan unless one runs or `busy` is set: reads the running
// applications and "includeInstallers" here, then scans in the background.
// Its report, unless the scan was cancelled, becomes `cleanReport`, the
// safe candidates become the selection, and the audit is written when
// "CleanScanAuditPath" is an absolute path.
void scanClean(Workspace& workspace);

// Cancels a running scan and leaves the review; the report and the
// selection stay.
void closeClean(Workspace& workspace);

// Asks to confirm quitting `app`; once every instance has quit, scans again.
// An application that refuses, or still runs after the last of 20 pauses of
// 0.25 s, is named in `cleanOutcome` as still running.
void quitCacheOwner(Workspace& workspace, const CleanActiveApp& app);

// Adds one exclusion entry (an absolute path, "type:" or "group:" and a
// name) and drops from the selection what it hides; never adds to it.
void excludeClean(Workspace& workspace, const QString& entry);

// Asks to confirm removing `items` (in the review's order), then removes
// them by the "cleanRemoval" setting read now. Nothing while `busy` is set
// or for no items.
void confirmClean(Workspace& workspace, const QList<CleanCandidate>& items);

// The candidates of `report` that no exclusion entry, whitelist pattern or
// protected pattern hides, in report order: what a filter worked out afresh
// from the list and the whitelist as they are now hides, the filter itself
// kept until either changes (see keptExclusionFilter).
QList<CleanCandidate> cleanCandidates(const Workspace& workspace, const CleanReport& report);

// The candidates a finished scan selects: safe, held by no running
// application, fully measured and identified. The removal mode plays no part.
QSet<QString> preselection(const QList<CleanCandidate>& visible);

// The texts of the removal's confirmation.
struct Confirmation {
    QString title;
    QString message;
    QString actionTitle;
};
Confirmation confirmation(const QList<CleanCandidate>& items, CleanRemoval mode);

namespace testing {

// Replaces the scan (the engine's cancellable scan) until cleared with an
// empty function.
using Scanner = std::function<CleanReport(const QList<CleanActiveApp>& active, bool includeInstallers,
                                          const TaskHandle& task)>;
void setScanner(Scanner scanner);

// Replaces the reading of the running applications before a scan.
using ActiveApps = std::function<QList<CleanActiveApp>()>;
void setActiveApps(ActiveApps activeApps);

// The pause between two checks of a quitting application (0.25 s).
void setQuitInterval(std::chrono::milliseconds interval);

}  // namespace testing

}  // namespace CleanActions
