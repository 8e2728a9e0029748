/*
 * Registers a factory for the Clean landing page and gives the workspace an exclusion action that
 * forwards to CleanActions.
 */
#include "clean/review/clean_page.h"

#include "clean/review/clean_actions.h"
#include "clean/review/clean_landing_page.h"
#include "workspace/page_catalog.h"
#include "workspace/workspace_state.h"

namespace {

void installExclusion(Workspace& workspace) {
    // Assigning replaces the function set before, so installing it twice still leaves one.
    workspace.actions.excludeClean = [&workspace](const QString& entry) {
        CleanActions::excludeClean(workspace, entry);
    };
}

}  // namespace

void registerCleanPage(PageCatalog& catalog) {
    catalog.addActions(installExclusion);
    catalog.setPage(Page::clean, [](Workspace& workspace) -> QWidget* {
        installExclusion(workspace);
        return new CleanLandingPage(workspace);
    });
}
