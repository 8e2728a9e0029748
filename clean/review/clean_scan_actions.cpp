#include "clean/review/clean_actions.h"

#include "clean/engine/clean_scan.h"
#include "clean/review/kept_exclusion_filter.h"
#include "platform/pooled_job.h"
#include "workspace/background_work.h"
#include "workspace/user_defaults.h"
#include "workspace/workspace_state.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace CleanActions {

namespace {

testing::Scanner& scannerSeam() {
    static testing::Scanner scanner;
    return scanner;
}

testing::ActiveApps& activeAppsSeam() {
    static testing::ActiveApps activeApps;
    return activeApps;
}

// Writes the audit of a finished scan where "CleanScanAuditPath" points, when
// it is an absolute path. Nobody waits for it and a failure is dropped.
void writeAudit(const CleanReport& report, const QSet<QString>& selection) {
    const QVariant stored = UserDefaults::standard().value(QStringLiteral("CleanScanAuditPath"));
    if (stored.typeId() != QMetaType::QString) return;
    const QString path = stored.toString();
    if (!path.startsWith(u'/')) return;
    platform::startPooled(BackgroundWork::pool(),
                          [report, selection, path] { (void)report.writeAudit(path, selection); });
}

// The scan's result, back on the GUI thread. A cancelled scan changes
// nothing: the token is the scan's own, so a scan started after the cancel
// is never mistaken for this one.
void deliver(Workspace& workspace, const TaskHandle& task, CleanReport report) {
    if (task.isCancelled()) return;
    workspace.cleanReport.set(report);
    const QSet<QString> selection = preselection(cleanCandidates(workspace, report));
    workspace.selected.set(selection);
    writeAudit(report, selection);
    workspace.cleanTask.set(std::nullopt);
    workspace.cleanScanning.set(false);
}

}  // namespace

void scanClean(Workspace& workspace) {
    if (workspace.busy() || workspace.cleanTask()) return;
    const QList<CleanActiveApp> active = activeAppsSeam() ? activeAppsSeam()() : CleanActiveApp::current();
    const bool includeInstallers = workspace.includeInstallers();
    workspace.cleanScanning.set(true);
    workspace.cleanOutcome.set(std::nullopt);
    workspace.statusLine.set(std::nullopt);

    const TaskHandle task;
    testing::Scanner scanner = scannerSeam();
    if (!scanner) {
        scanner = [](const QList<CleanActiveApp>& apps, bool installers, const TaskHandle& job) {
            return CleanScanner::scan(apps, installers, job);
        };
    }
    workspace.cleanTask.set(task);
    // The exclusions are worked out beside the walk, ready for its report.
    prepareExclusionFilter(workspace.exclusionJSON());
    BackgroundWork::run(
        QPointer<QObject>(&workspace),
        [scanner = std::move(scanner), active, includeInstallers, task] { return scanner(active, includeInstallers, task); },
        [&workspace, task](CleanReport report) { deliver(workspace, task, std::move(report)); });
}

void closeClean(Workspace& workspace) {
    if (const std::optional<TaskHandle>& task = workspace.cleanTask()) task->cancel();
    workspace.cleanTask.set(std::nullopt);
    workspace.cleanScanning.set(false);
    workspace.reviewingClean.set(false);
}

void excludeClean(Workspace& workspace, const QString& entry) {
    workspace.addExclusion(entry);
    const std::optional<CleanReport>& report = workspace.cleanReport();
    if (!report) return;
    QSet<QString> shown;
    for (const CleanCandidate& candidate : cleanCandidates(workspace, *report)) shown.insert(candidate.rule.url);
    workspace.selected.set(workspace.selected() & shown);
}

QList<CleanCandidate> cleanCandidates(const Workspace& workspace, const CleanReport& report) {
    std::shared_ptr<const ExclusionFilter> filter = keptExclusionFilter(workspace.exclusionJSON());
    // Every view asks again at every click, for the same report: the last
    // answer stands while the filter and the report's candidates are the
    // very ones it was given (held here, so neither can be changed in place
    // or made anew at the same place).
    struct Answer {
        std::shared_ptr<const ExclusionFilter> filter;
        QList<CleanCandidate> candidates;
        QList<CleanCandidate> shown;
    };
    static Answer last;
    const QList<CleanCandidate>& candidates = report.candidates;
    if (last.filter != filter || last.candidates.constData() != candidates.constData() ||
        last.candidates.size() != candidates.size())
        last = Answer{filter, candidates, filter->apply(candidates)};
    return last.shown;
}

QSet<QString> preselection(const QList<CleanCandidate>& visible) {
    QSet<QString> selection;
    for (const CleanCandidate& candidate : visible) {
        if (candidate.rule.safety == CleanSafety::safe && !candidate.owner && !candidate.partial && candidate.identity)
            selection.insert(candidate.rule.url);
    }
    return selection;
}

namespace testing {

void setScanner(Scanner scanner) { scannerSeam() = std::move(scanner); }

void setActiveApps(ActiveApps activeApps) { activeAppsSeam() = std::move(activeApps); }

}  // namespace testing

}  // namespace CleanActions
