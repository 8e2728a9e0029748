/*
 * Switches pages, dropping the status line and search text, and loads applications or startup
 * items once, putting that load off while a job is busy.
 */
#include "workspace/workspace_state.h"

void Workspace::navigate(Page target) {
    if (page() == target) return;
    page.set(target);
    statusLine.set(std::nullopt);
    search.set(QString());
    loadPageIfNeeded();
}

void Workspace::loadPageIfNeeded() {
    if (page() == Page::apps && !loadedApplications() && !busy()) {
        // Set before the action runs, so that changes the action announces cannot start the same
        // load again.
        loadedApplications.set(true);
        if (actions.loadApps) actions.loadApps();
    }
    if (page() == Page::startup && !loadedStartup() && !busy()) {
        loadedStartup.set(true);
        if (actions.loadStartup) actions.loadStartup();
    }
}
