#include "services/launch_agents.h"

#include "services/storage.h"
#include "services/system_command.h"

#include <unistd.h>

namespace LaunchAgents {

namespace {

QString parentPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool hasPlistExtension(const QString& path) {
    const QString name = Storage::lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && name.mid(dot + 1) == QStringLiteral("plist");
}

}  // namespace

void bootOut(const QStringList& plistPaths) {
    const QString agents = Storage::home() + QStringLiteral("/Library/LaunchAgents");
    const QString domain = QStringLiteral("gui/") + QString::number(::getuid());
    for (const QString& path : plistPaths) {
        if (parentPath(path) != agents || !hasPlistExtension(path)) continue;
        // launchctl exists only on macOS; here the launch fails and, as with
        // an agent that was not loaded, nothing changes.
        SystemCommand::run(QStringLiteral("/bin/launchctl"), {QStringLiteral("bootout"), domain, path}, 5.0);
    }
}

}  // namespace LaunchAgents
