/*
 * Maps each page to its fixed title and subtitle, and turns a title back into its page. The
 * reverse lookup compares against rawValue instead of keeping a table of its own, so a title
 * changed there is changed for both directions. The hash of a page is also taken from its title.
 */
#include "workspace/page.h"

// Titles must stay distinct, because fromRaw returns the first match and a second page with the
// same title could not be reached from text.
QString rawValue(Page page) {
    switch (page) {
    case Page::overview:
        return QStringLiteral("Overview");
    case Page::clean:
        return QStringLiteral("Clean");
    case Page::apps:
        return QStringLiteral("Apps");
    case Page::analyze:
        return QStringLiteral("Analyze");
    case Page::status:
        return QStringLiteral("Status");
    case Page::ai:
        return QStringLiteral("AI Tools");
    case Page::optimize:
        return QStringLiteral("Optimize");
    case Page::startup:
        return QStringLiteral("Startup");
    case Page::tools:
        return QStringLiteral("Tools");
    case Page::settings:
        return QStringLiteral("Settings");
    // The title differs from the enumerator's name: fromRaw finds this page for "Updates" and
    // finds nothing for "Packages".
    case Page::packages:
        return QStringLiteral("Updates");
    }
    return {};
}

QString subtitle(Page page) {
    switch (page) {
    case Page::overview:
        return QStringLiteral("Storage, applications, and system activity on this Mac.");
    case Page::clean:
        return QStringLiteral("Review caches, old installers, and diagnostic files before moving them to Trash.");
    case Page::apps:
        return QStringLiteral("Inspect installed applications and review the data they leave behind.");
    case Page::analyze:
        return QStringLiteral("Measure the space used by files and folders.");
    case Page::status:
        return QStringLiteral("Live readings from your Mac.");
    case Page::ai:
        return QStringLiteral("Review local AI storage and older conversations.");
    case Page::optimize:
        return QStringLiteral("Maintenance for Quick Look, system databases, Spotlight and macOS services.");
    case Page::startup:
        return QStringLiteral("Inspect launch agents and daemons installed on this Mac.");
    case Page::tools:
        return QStringLiteral("Display controls and system diagnostics.");
    case Page::settings:
        return QStringLiteral("Manage where Velmoret appears and which items Clean excludes.");
    case Page::packages:
        return QStringLiteral("Check for Homebrew formula and cask updates.");
    }
    return {};
}

template <>
std::optional<Page> fromRaw<Page>(const QString& raw) {
    // A page missing from allPages is not found here, even if rawValue has a title for it.
    for (const Page page : allPages) {
        if (rawValue(page) == raw) return page;
    }
    return std::nullopt;
}
