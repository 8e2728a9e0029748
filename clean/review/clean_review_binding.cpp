/*
 * Connects the review view to the workspace. inputsFrom() gathers the state and the actions into
 * one CleanReviewInputs, and forWorkspace() gives the view a function that gathers them anew, then
 * calls sync() when a relevant field or the monitor's sample changes.
 */
#include "clean/review/clean_actions.h"
#include "clean/review/clean_review_view.h"
#include "services/monitor.h"
#include "workspace/workspace_state.h"

// The values are those of the moment of the call, while the functions reach the workspace when
// they run. They hold a plain pointer, so the workspace must outlive them.
CleanReviewInputs CleanReviewView::inputsFrom(Workspace& workspace) {
    CleanReviewInputs inputs;
    Workspace* ws = &workspace;
    // Without a report an empty one stands in, which leaves no candidates.
    inputs.report = workspace.cleanReport().value_or(CleanReport{});
    inputs.candidates = CleanActions::cleanCandidates(workspace, inputs.report);
    // `free` is left unset until the monitor has a sample.
    if (const std::optional<SystemSample>& sample = workspace.monitor.sample()) inputs.free = sample->diskFree;
    inputs.removal = workspace.cleanRemoval();
    inputs.busy = workspace.busy();
    inputs.outcome = workspace.cleanOutcome();
    inputs.selected.get = [ws] { return ws->selected(); };
    inputs.selected.set = [ws](const QSet<QString>& urls) { ws->selected.set(urls); };
    inputs.scanAgain = [ws] { CleanActions::scanClean(*ws); };
    inputs.close = [ws] { CleanActions::closeClean(*ws); };
    inputs.quit = [ws](const CleanActiveApp& app) { CleanActions::quitCacheOwner(*ws, app); };
    inputs.exclude = [ws](const QString& entry) { CleanActions::excludeClean(*ws, entry); };
    inputs.remove = [ws](const QList<CleanCandidate>& items) { CleanActions::confirmClean(*ws, items); };
    return inputs;
}

CleanReviewView* CleanReviewView::forWorkspace(Workspace& workspace) {
    auto* view = new CleanReviewView([&workspace] { return inputsFrom(workspace); });
    // With the view as context, the connection ends when the view is destroyed.
    QObject::connect(&workspace, &Workspace::changed, view, [view](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::cleanReport:
        case WorkspaceField::cleanRemoval:
        case WorkspaceField::busy:
        case WorkspaceField::cleanOutcome:
        case WorkspaceField::selected:
        case WorkspaceField::exclusionJSON:
            view->sync();
            break;
        default:
            break;
        }
    });
    QObject::connect(&workspace.monitor, &Monitor::sampleChanged, view, &CleanReviewView::sync);
    return view;
}
