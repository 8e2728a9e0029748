#include "platform/home.h"
#include "platform/file_name.h"
#include "platform/trash.h"

#include <QDir>

namespace platform {

namespace {

// The freedesktop data folder: an XDG_DATA_HOME that is not absolute is
// ignored, as the base-directory rules ask.
QString dataHome() {
    const QString configured = environmentPath("XDG_DATA_HOME");
    const QString folder =
        configured.startsWith(u'/') ? QDir::cleanPath(configured) : homePath() + QStringLiteral("/.local/share");
    // A data folder not made yet holds no trash; it is used as written.
    return resolvedFileName(folder).value_or(folder);
}

}  // namespace

QString homeTrashPath() { return dataHome() + QStringLiteral("/Trash"); }

QString homeTrashFilesPath() { return homeTrashPath() + QStringLiteral("/files"); }

std::optional<QString> homeTrashInfoPath(const QString& item) {
    const QString trash = homeTrashPath();
    const QString files = trash + QStringLiteral("/files/");
    const QString cleaned = QDir::cleanPath(item);
    if (!cleaned.startsWith(files)) return std::nullopt;
    const QString name = cleaned.mid(files.size());
    if (name.isEmpty() || name.contains(u'/')) return std::nullopt;
    return trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

}  // namespace platform
