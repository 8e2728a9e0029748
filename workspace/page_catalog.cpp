/*
 * Keeps the factories that build pages and hosted views, and the actions to install in a
 * workspace. Factories are registered first and looked up when a widget is asked for, with a
 * titled placeholder for entries that have none. Nothing is cached: each make call builds a new
 * widget.
 */
#include "workspace/page_catalog.h"

#include "workspace/placeholder_page.h"
#include "workspace/settings_page.h"

#include <utility>

PageCatalog PageCatalog::standard() {
    PageCatalog catalog;
    catalog.setPage(Page::settings, [](Workspace& workspace) { return new SettingsPage(workspace); });
    return catalog;
}

// Inserting replaces an earlier factory for the same page, so the last one set wins, including
// over the standard Settings page.
void PageCatalog::setPage(Page page, Factory factory) { pages_.insert(page, std::move(factory)); }

void PageCatalog::setView(View view, Factory factory) { views_.insert(view, std::move(factory)); }

void PageCatalog::addActions(Actions actions) { actions_.append(std::move(actions)); }

void PageCatalog::installActions(Workspace& workspace) const {
    for (const Actions& actions : actions_) {
        // An empty function is skipped, since calling one would throw std::bad_function_call.
        if (actions) actions(workspace);
    }
}

QWidget* PageCatalog::makePage(Page page, Workspace& workspace) const {
    const auto factory = pages_.constFind(page);
    // An entry holding an empty factory counts as absent and gives the placeholder too.
    if (factory != pages_.constEnd() && *factory) return (*factory)(workspace);
    return new PlaceholderPage(rawValue(page));
}

QWidget* PageCatalog::makeView(View view, Workspace& workspace) const {
    const auto factory = views_.constFind(view);
    if (factory != views_.constEnd() && *factory) return (*factory)(workspace);
    return new PlaceholderPage(viewTitle(view));
}

QString PageCatalog::viewTitle(View view) {
    switch (view) {
    case View::cleanReview:
        return QStringLiteral("Review");
    case View::softwareBar:
        return QStringLiteral("Software");
    case View::appReviewSheet:
        return QStringLiteral("App review");
    case View::doctorSheet:
        return QStringLiteral("Doctor");
    case View::folderNoteSheet:
        return QStringLiteral("Folder note");
    }
    return {};
}

int pageStackSpacing(Page page) {
    switch (page) {
    case Page::overview:
        return 23;
    case Page::analyze:
        return 14;
    case Page::ai:
        return 16;
    case Page::optimize:
        return 18;
    case Page::startup:
        return 12;
    case Page::settings:
        return 20;
    case Page::packages:
        return 14;
    // These pages have no spacing of their own in this table.
    case Page::tools:
    case Page::apps:
    case Page::status:
    case Page::clean:
        return 0;
    }
    return 0;
}
