#include "platform/item_removal.h"

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

std::optional<QString> deleteItem(const QString& path) {
    const QString item = QDir::cleanPath(path);
    if (std::optional<QString> failure = removeTree(item)) return failure;
    // Paths of the Clean engine are canonical; the data folder is compared
    // in the same form, so a home reached through a link still matches.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString canonicalDataHome = QFileInfo(dataHome).canonicalFilePath();
    if (isTrashFilesLocation(item, canonicalDataHome.isEmpty() ? dataHome : canonicalDataHome, ::getuid())) {
        const QFileInfo removed(item);
        const QString info = QFileInfo(removed.path()).path() + QStringLiteral("/info/") + removed.fileName() +
                             QStringLiteral(".trashinfo");
        // The item is gone either way; a missing information file is no fault.
        ::unlink(QFile::encodeName(info).constData());
    }
    return std::nullopt;
}

}  // namespace platform
