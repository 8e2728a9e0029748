#include "clean/engine/clean_scanner.h"

#include "clean/engine/linux_folders.h"
#include "services/display_path.h"
#include "services/storage.h"

#include <QDir>

namespace CleanScanner {

QString home() { return QDir::cleanPath(Storage::home()); }

QString displayPath(const QString& path) { return DisplayPath::of(path); }

std::optional<CleanActiveApp> running(const QString& bundleID, const QList<CleanActiveApp>& active) {
    const QString wanted = bundleID.toLower();
    // On Linux the same application runs under its desktop id or its
    // executable's name, never under the macOS bundle identifier.
    const QStringList linuxNames = linuxApplicationNames(bundleID);
    for (const CleanActiveApp& app : active) {
        const QString id = app.id.toLower();
        if (id == wanted || id.startsWith(wanted + u'.') || wanted.startsWith(id + u'.')) return app;
        if (linuxNames.contains(app.id, Qt::CaseInsensitive)) return app;
    }
    return std::nullopt;
}

}  // namespace CleanScanner
