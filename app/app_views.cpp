/*
 * Builds the options VelmoretApp is constructed with: a catalogue of page factories and a factory
 * for the menu panel. No view is made here; each lambda runs later, with the Workspace it is to
 * show, which exists only once VelmoretApp::start has made it.
 */
#include "app/app_views.h"

#include "clean/review/clean_page.h"
#include "clean/review/clean_review_view.h"
#include "pages/analyze/analyze_views.h"
#include "pages/software/software_pages.h"
#include "pages/status/doctor_view.h"
#include "pages/status/menu_panel.h"
#include "pages/status/optimize_actions.h"
#include "pages/status/optimize_page.h"
#include "pages/status/overview_page.h"
#include "pages/status/status_dashboard.h"
#include "pages/status/tools_page.h"

VelmoretApp::Options appViews() {
    // The catalogue starts as PageCatalog::standard(), and the calls below register on top of it.
    // The sampler, tray check and quit notice stay empty, so VelmoretApp uses its defaults for
    // them.
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    registerCleanPage(options.pages);
    addSoftwarePages(options.pages);
    addAnalyzeViews(options.pages);
    CleanReviewView::registerIn(options.pages);
    options.pages.setPage(Page::status, [](Workspace& ws) -> QWidget* { return new StatusDashboard(ws); });
    options.pages.setPage(Page::overview, [](Workspace& ws) -> QWidget* { return new OverviewPage(ws); });
    options.pages.setPage(Page::optimize, [](Workspace& ws) -> QWidget* { return new OptimizePage(ws); });
    options.pages.addActions([](Workspace& ws) { new OptimizeActions(ws); });
    options.pages.setPage(Page::tools, [](Workspace& ws) -> QWidget* { return new ToolsPage(ws); });
    options.pages.setView(PageCatalog::View::doctorSheet, [](Workspace& ws) -> QWidget* { return new DoctorView(ws); });
    options.menuPanel = [](DeviceTools& tools, Monitor& monitor, std::function<void()> openWorkspace) -> QWidget* {
        return new MenuPanel(tools, monitor, std::move(openWorkspace));
    };
    return options;
}

// QStringLiteral builds the string at compile time, so VELMORET_VERSION must be defined as a
// quoted literal.
QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
