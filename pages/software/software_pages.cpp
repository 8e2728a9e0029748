/*
 * Registers factories with the page catalogue, so each page, the bar, the review sheet and the
 * actions are built from the workspace handed to them when the catalogue calls.
 */
#include "pages/software/software_pages.h"

#include "pages/software/app_review_sheet.h"
#include "pages/software/apps_page.h"
#include "pages/software/software_actions.h"
#include "pages/software/software_bar.h"
#include "pages/software/startup_page.h"
#include "pages/software/updates_page.h"
#include "workspace/page_catalog.h"
#include "workspace/workspace_state.h"

void addSoftwarePages(PageCatalog& catalog) {
    catalog.addActions([](Workspace& workspace) { new SoftwareActions(workspace); });
    catalog.setPage(Page::apps, [](Workspace& workspace) -> QWidget* { return new AppsPage(workspace); });
    catalog.setPage(Page::startup, [](Workspace& workspace) -> QWidget* { return new StartupPage(workspace); });
    catalog.setPage(Page::packages, [](Workspace& workspace) -> QWidget* { return new UpdatesPage(workspace); });
    catalog.setView(PageCatalog::View::softwareBar,
                    [](Workspace& workspace) -> QWidget* { return new SoftwareBar(workspace); });
    catalog.setView(PageCatalog::View::appReviewSheet, [](Workspace& workspace) -> QWidget* {
        // The sheet works on a copy of the review taken now, an empty one if none is set. The app
        // is captured by value too, so the choice handler still has it after the workspace's
        // review is cleared, which is what the second handler does.
        const AppReview review = workspace.appReview().value_or(AppReview{});
        Workspace* ws = &workspace;
        return new AppReviewSheet(
            review,
            [ws, app = review.app](const QList<DiskEntry>& chosen, bool clearOnly) {
                if (SoftwareActions* actions = SoftwareActions::of(*ws)) actions->removeFromReview(app, chosen, clearOnly);
            },
            [ws] { ws->appReview.set(std::nullopt); });
    });
}
