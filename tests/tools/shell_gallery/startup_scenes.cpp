/*
 * Fills the startup list with fixed launch items and opens the Startup page on them. The loaded
 * flag and the list are both set before the navigation, so the page opens on finished data.
 */
#include "tests/tools/shell_gallery/startup_scenes.h"

#include "workspace/workspace_state.h"

#include <QDir>

namespace StartupScenes {

void startup(Workspace& ws) {
    const QString agents = QDir::homePath() + QStringLiteral("/Library/LaunchAgents/");
    // The path is plain concatenation, so a folder must end in a slash: "/Library/LaunchAgents/"
    // and "org.tally.menubar" give "/Library/LaunchAgents/org.tally.menubar.plist".
    const auto item = [](const QString& folder, const char* label, const char* scope, const char* program) {
        const QString name = QString::fromLatin1(label);
        // The program is decoded as UTF-8 because one item passes an en dash, which Latin-1 would
        // turn into three wrong characters.
        return StartupRecord{folder + name + QStringLiteral(".plist"), name, QString::fromLatin1(scope),
                             QString::fromUtf8(program)};
    };
    const QString shared = QStringLiteral("/Library/LaunchAgents/");
    const QString daemons = QStringLiteral("/Library/LaunchDaemons/");
    // Listed by label, as the discovery sorts them. The programs under /bin
    // and /usr/bin exist on every machine; the Gone app does not.
    ws.loadedStartup.set(true);
    ws.startup.set({
        item(agents, "com.example.updater", "User agent", "/Applications/Gone.app/Contents/MacOS/Gone"),
        item(shared, "com.nimbus.notes.helper", "Shared agent", "/usr/bin/env"),
        item(daemons, "com.pixelforge.licensing", "System daemon", "/bin/sh"),
        item(agents, "com.waypoint.sync", "User agent", "waypoint-sync"),
        item(daemons, "net.example.backup", "System daemon", "–"),
        item(agents, "org.example.shell", "User agent", "/bin/sh"),
        item(shared, "org.tally.menubar", "Shared agent", "/usr/bin/env"),
    });
    ws.navigate(Page::startup);
}

}  // namespace StartupScenes
