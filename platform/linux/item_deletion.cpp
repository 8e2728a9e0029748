#include "platform/item_removal.h"

#include "platform/file_name.h"
#include "platform/trash.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

ItemOutcome deleteItem(const QString& path, const std::optional<FileIdentity>& expected) {
    const QString item = QDir::cleanPath(path);
    const ItemOutcome outcome = removeItem(item, expected);
    if (!outcome.done) return outcome;
    // Paths of the Clean engine are canonical; the home trash is resolved
    // the same way, so a home reached through a link still matches.
    const QString dataHome = QFileInfo(homeTrashPath()).path();
    if (isTrashFilesLocation(item, dataHome, ::getuid())) {
        const QFileInfo removed(item);
        const QString info = QFileInfo(removed.path()).path() + QStringLiteral("/info/") + removed.fileName() +
                             QStringLiteral(".trashinfo");
        // The item is gone either way; a missing information file is no fault.
        ::unlink(fileNameBytes(info).constData());
    }
    return outcome;
}

}  // namespace platform
