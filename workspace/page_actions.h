#pragma once

#include <QString>

#include <functional>

// The page actions the shell itself starts: the first loads of the software
// lists, the landing heroes' and header buttons' work, and the completions
// of the two file-import panels. The pages that own them install them when
// the window is built; an action not installed does nothing.
struct PageActions {
    // Loads the application list through doWork.
    std::function<void()> loadApps;
    // Loads the launch items through doWork.
    std::function<void()> loadStartup;
    // Analyses a folder (its path) through doWork.
    std::function<void(const QString& folder)> analyze;
    // Measures the AI tools' storage.
    std::function<void()> scanAI;
    // Reads the Optimize page's memory, disk and uptime lines.
    std::function<void()> runMaintenanceChecks;
    // Adds one exclusion entry. Until the Clean page installs its own, which
    // also narrows the selection of a scan's report, the entry is just added.
    std::function<void(const QString& entry)> excludeClean;
};
