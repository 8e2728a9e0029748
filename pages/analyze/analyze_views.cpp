/*
 * Hands the catalogue three builder functions and one action hook; the pages and the sheet are
 * made only when the catalogue runs a builder, and each run returns a new widget for the workspace
 * it is passed.
 */
#include "pages/analyze/analyze_views.h"

#include "pages/analyze/ai_tools_page.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_page.h"
#include "pages/analyze/folder_note_sheet.h"
#include "workspace/page_catalog.h"

void addAnalyzeViews(PageCatalog& catalog) {
    // The landings call `analyze` and `scanAI` before either page exists.
    catalog.addActions([](Workspace& workspace) { AnalyzeActions::of(workspace); });
    catalog.setPage(Page::analyze, [](Workspace& workspace) { return new AnalyzePage(workspace); });
    catalog.setPage(Page::ai, [](Workspace& workspace) { return new AiToolsPage(workspace); });
    catalog.setView(PageCatalog::View::folderNoteSheet,
                    [](Workspace& workspace) { return new FolderNoteSheet(workspace); });
}
