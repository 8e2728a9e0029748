/*
 * Shortens home paths for display; the prefix's closing slash keeps "/home/u2" from matching a
 * home of "/home/u".
 */
#include "services/display_path.h"

#include "services/storage.h"

#include <QDir>

namespace DisplayPath {

QString of(const QString& path) {
    const QString prefix = QDir::cleanPath(Storage::home()) + u'/';
    if (!path.startsWith(prefix)) return path;
    return QStringLiteral("~/") + path.mid(prefix.size());
}

}  // namespace DisplayPath
