/*
 * Runs the measuring and trashing jobs behind the disk pages and puts their results into the
 * window's state. A job is a pair of functions given to doWork: the first captures its input by
 * value and touches no workspace field, the second takes the result and sets the fields that the
 * pages redraw from. Trashing has two stages: confirmTrash only fills `pending` with a prompt, and
 * the prompt's action starts the move, which ends in finishTrash. The callbacks capture `this`,
 * which lives as long as the workspace because the workspace is its parent.
 */
#include "pages/analyze/analyze_actions.h"

#include "pages/analyze/analyze_rules.h"
#include "platform/file_identity.h"
#include "services/byte_count.h"
#include "services/operation_log.h"
#include "services/storage_ai.h"
#include "services/storage_reports.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QSet>

#include <utility>

namespace {

// Holds the one replaceable source. It is returned by reference so that setRunningApplications
// writes the same function that runningApplications reads.
std::function<QList<CleanActiveApp>()>& runningSource() {
    static std::function<QList<CleanActiveApp>()> source;
    return source;
}

QList<CleanActiveApp> runningApplications() {
    return runningSource() ? runningSource()() : CleanActiveApp::current();
}

// Gone means the path itself no longer exists; a link is not followed. The
// path is spelled in its own bytes: a name that is not UTF-8 would
// otherwise always look gone, and a failed move be counted as done.
bool gone(const QString& path) { return !FileIdentity::read(path).has_value(); }

// Copies the entries whose URL is not in `removed`, in their old order, so a pruned list does not
// reshuffle on the page.
QList<DiskEntry> without(const QList<DiskEntry>& entries, const QSet<QString>& removed) {
    QList<DiskEntry> kept;
    for (const DiskEntry& entry : entries) {
        if (!removed.contains(entry.url)) kept.append(entry);
    }
    return kept;
}

// Carries both results out of one job, so that the report and the large files shown together come
// from the same folder.
struct Analysis {
    Storage::AnalyzeResult result;
    QList<DiskEntry> largeFiles;
};

}  // namespace

AnalyzeActions::AnalyzeActions(Workspace& workspace) : QObject(&workspace), workspace_(workspace) {
    setObjectName(QStringLiteral("analyzeActions"));
}

AnalyzeActions& AnalyzeActions::of(Workspace& workspace) {
    // The search is by type among direct children. Finding the first instance here keeps a second
    // call from making another and reinstalling the two actions over it.
    if (auto* existing = workspace.findChild<AnalyzeActions*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    auto* actions = new AnalyzeActions(workspace);
    workspace.actions.analyze = [actions](const QString& folder) { actions->analyze(folder); };
    workspace.actions.scanAI = [actions] { actions->scanAI(); };
    return *actions;
}

void AnalyzeActions::setRunningApplications(std::function<QList<CleanActiveApp>()> running) {
    runningSource() = std::move(running);
}

void AnalyzeActions::analyze(const QString& folder) {
    workspace_.doWork(
        [folder] {
            Analysis analysis{Storage::analyze(folder), {}};
            // An unreadable folder has no large files worth looking for.
            if (!analysis.result.error) analysis.largeFiles = Storage::largeFiles(folder);
            return analysis;
        },
        [this, folder](Analysis analysis) {
            // The return comes before any field is set, so folder, report and large files still
            // belong together after a failure.
            if (analysis.result.error) {
                workspace_.statusLine.set(analysis.result.error->description);
                return;
            }
            workspace_.folder.set(folder);
            workspace_.analysis.set(std::move(analysis.result.report));
            workspace_.largeFiles.set(std::move(analysis.largeFiles));
        });
}

void AnalyzeActions::loadOverview(bool refresh) {
    workspace_.doWork([refresh] { return Storage::overview(refresh); },
                      [this](DiskReport report) { workspace_.diskOverview.set(std::move(report)); });
}

void AnalyzeActions::showAnalysisEntry(const DiskEntry& entry) {
    if (entry.isDirectory)
        analyze(entry.url);
    else
        PageBlocks::reveal(entry.url);
}

void AnalyzeActions::toggleAnalysisSelection(const DiskEntry& entry) {
    // The rule gets the present selection and returns the new one, which replaces it in a single
    // set: one toggle may drop several other entries.
    workspace_.analysisSelection.set(AnalyzeRules::toggled(workspace_.analysisSelection(), entry));
}

void AnalyzeActions::confirmTrash(const QList<DiskEntry>& entries, Storage::TrashMode mode) {
    if (entries.isEmpty()) return;
    const AnalyzeRules::TrashPrompt prompt = AnalyzeRules::trashPrompt(entries);
    // The action keeps its own copy of the entries, so what is moved is what the prompt named,
    // even if the selection changes while the prompt is open.
    workspace_.pending.set(Review::make(prompt.title, prompt.message, QStringLiteral("Move to Trash"),
                                        [this, entries, mode] {
                                            // Checked when the user confirms, not when the prompt
                                            // opens, since a tool may be started in between.
                                            // Returning here starts no job, so nothing is moved.
                                            if (mode == Storage::TrashMode::conversation &&
                                                AnalyzeRules::desktopAIRunning(runningApplications())) {
                                                workspace_.statusLine.set(QStringLiteral(
                                                    "Quit the desktop AI tools before moving their local "
                                                    "transcripts."));
                                                return;
                                            }
                                            // A move confirmed while another job runs is dropped by doWork.
                                            workspace_.doWork([entries, mode] { return Storage::trash(entries, mode); },
                                                              [this, entries, mode](const OperationResult& result) {
                                                                  finishTrash(entries, mode, result);
                                                              });
                                        }));
}

void AnalyzeActions::finishTrash(const QList<DiskEntry>& entries, Storage::TrashMode mode,
                                 const OperationResult& result) {
    // What left the disk counts, whatever the move said about it: an item
    // someone else deleted meanwhile is refused as changed, yet it is gone.
    QSet<QString> removed;
    std::int64_t bytes = 0;
    for (const DiskEntry& entry : entries) {
        // The set is asked first, so a URL listed twice counts once: two entries of 10 bytes with
        // the same URL give one removed item and 10 bytes, not 20.
        if (!removed.contains(entry.url) && gone(entry.url)) {
            removed.insert(entry.url);
            bytes += entry.bytes;
        }
    }

    switch (mode) {
    case Storage::TrashMode::analysis:
        if (workspace_.analysis()) {
            // A copy is pruned and set back, so the change goes through the field like any other
            // new report.
            DiskReport report = *workspace_.analysis();
            report.entries = without(report.entries, removed);
            workspace_.analysis.set(std::move(report));
            // Only what left the disk is dropped from the selection; an item whose move failed
            // stays selected and can be tried again.
            workspace_.analysisSelection.mutate([&removed](QHash<QString, DiskEntry>& selection) {
                for (const QString& url : removed) selection.remove(url);
            });
            workspace_.largeFiles.set(without(workspace_.largeFiles(), removed));
        }
        break;
    case Storage::TrashMode::conversation:
        if (workspace_.conversationReport()) {
            DiskReport report = *workspace_.conversationReport();
            report.entries = without(report.entries, removed);
            workspace_.conversationReport.set(std::move(report));
            workspace_.chatSelection.mutate([&removed](QSet<QString>& selection) { selection.subtract(removed); });
        }
        break;
    // These modes have no report to prune here; the status message and the log entry below still
    // follow.
    case Storage::TrashMode::bundle:
    case Storage::TrashMode::leftover:
        break;
    }

    workspace_.statusLine.set(result.message());
    OperationLog::session(QStringLiteral("analyze"), removed.size(), bytes, [&entries, &removed] {
        QList<OperationLog::Entry> lines;
        for (const DiskEntry& entry : entries) {
            // The word is chosen by whether the path is gone, not by what the move reported, so
            // the lines agree with the count and the bytes given to the log.
            lines.append({removed.contains(entry.url) ? QStringLiteral("TRASHED") : QStringLiteral("FAILED"), entry.url,
                          ByteCount::file(entry.bytes)});
        }
        return lines;
    });
}

void AnalyzeActions::scanAI() {
    workspace_.doWork([] { return Storage::aiData(); },
                      [this](DiskReport report) { workspace_.aiReport.set(std::move(report)); });
}

void AnalyzeActions::scanChats() {
    // Read before the job starts, so changing the age during a scan does not alter that scan.
    const int days = workspace_.conversationAge();
    workspace_.doWork([days] { return Storage::archivedConversations(days); },
                      [this](DiskReport report) {
                          workspace_.conversationReport.set(std::move(report));
                          // The ticks belonged to the former report. Cleared, they cannot carry
                          // over to files the user has not chosen in the new one.
                          workspace_.chatSelection.set({});
                      });
}

void AnalyzeActions::trashChosenConversations() {
    if (!workspace_.conversationReport()) return;
    // Ticked URLs that the report no longer holds are left out here; if none remain, confirmTrash
    // gets an empty list and opens no prompt.
    confirmTrash(AnalyzeRules::chosenInReportOrder(*workspace_.conversationReport(), workspace_.chatSelection()),
                 Storage::TrashMode::conversation);
}

void AnalyzeActions::toggleConversation(const QString& url) {
    workspace_.chatSelection.mutate([&url](QSet<QString>& selection) {
        // remove returns false when the URL was not ticked, and only then is it inserted, so one
        // call flips the tick either way.
        if (!selection.remove(url)) selection.insert(url);
    });
}
