#pragma once

#include "workspace/page.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class Workspace;

// The views the window shows that are not its own frame, each made by one
// factory. The window asks for a view when it first shows it; the view then
// follows the workspace's state by itself (Workspace::changed). Every entry
// starts as a placeholder, except the pages the shell builds itself; the
// application puts the real views in place with setPage and setView.
class PageCatalog {
public:
    using Factory = std::function<QWidget*(Workspace& workspace)>;
    using Actions = std::function<void(Workspace& workspace)>;

    // Views the window hosts beyond the pages.
    enum class View {
        cleanReview,      // shown in place of the whole main layout
        softwareBar,      // the bar above the Apps, Startup and Updates pages
        appReviewSheet,   // the sheet of `appReview`
        doctorSheet,      // the sheet open while `showingDoctor` is set
        folderNoteSheet,  // the sheet of `analysisNote`, over the Analyze page
    };

    // The Settings page, and placeholders for everything else.
    static PageCatalog standard();

    // The content of `page` (its current page view). For Clean it is the
    // whole page area, the page's own hero.
    void setPage(Page page, Factory factory);
    void setView(View view, Factory factory);

    // Installs a page library's actions (`workspace.actions.…`): the window
    // runs every one, in the order added, when it is made and before it
    // shows its first page, so the shell can start them before the page's
    // own view exists.
    void addActions(Actions actions);
    void installActions(Workspace& workspace) const;

    QWidget* makePage(Page page, Workspace& workspace) const;
    QWidget* makeView(View view, Workspace& workspace) const;

    static QString viewTitle(View view);

private:
    QHash<Page, Factory> pages_;
    QHash<View, Factory> views_;
    QList<Actions> actions_;
};

inline size_t qHash(PageCatalog::View view, size_t seed = 0) { return qHash(static_cast<int>(view), seed); }

// The spacing between the items of each page's stack; the page views lay
// their items out with it.
int pageStackSpacing(Page page);
