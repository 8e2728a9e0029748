#include "clean/engine/clean_scanner.h"

#include "services/storage.h"

#include <QDir>

namespace CleanScanner {

QString home() { return QDir::cleanPath(Storage::home()); }

QString displayPath(const QString& path) {
    const QString prefix = home() + u'/';
    if (!path.startsWith(prefix)) return path;
    return QStringLiteral("~/") + path.mid(prefix.size());
}

std::optional<CleanActiveApp> running(const QString& bundleID, const QList<CleanActiveApp>& active) {
    const QString wanted = bundleID.toLower();
    for (const CleanActiveApp& app : active) {
        const QString id = app.id.toLower();
        if (id == wanted || id.startsWith(wanted + u'.') || wanted.startsWith(id + u'.')) return app;
    }
    return std::nullopt;
}

}  // namespace CleanScanner
