#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Makes `path` with every missing parent, each new folder private to the
// user: the data folder holds the Trash and more of the user's own files.
int makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native[end] != '/') continue;
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// rename(2) that never replaces an item at `to`.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: look first, then rename.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

bool isTrashFilesLocation(const QString& location, const QString& dataHome, uid_t uid) {
    if (!location.startsWith(u'/') || QDir::cleanPath(location) != location) return false;
    const QFileInfo item(location);
    const QFileInfo files(item.path());
    if (item.fileName().isEmpty() || files.fileName() != QStringLiteral("files")) return false;
    const QString trash = files.path();
    if (trash == QDir::cleanPath(dataHome) + QStringLiteral("/Trash")) return true;
    const QString user = QString::number(uid);
    const QFileInfo trashInfo(trash);
    if (trashInfo.fileName() == QStringLiteral(".Trash-") + user) return true;
    return trashInfo.fileName() == user && QFileInfo(trashInfo.path()).fileName() == QStringLiteral(".Trash");
}

QString undoStrayTrashMove(const QString& original, const QString& strayLocation) {
    const int error = renameWithoutReplacing(QFile::encodeName(strayLocation), QFile::encodeName(original));
    if (error != 0) {
        return QStringLiteral("The Trash could not be reached, and the item was left at %1 (%2).")
            .arg(QFileInfo(strayLocation).absoluteFilePath(), errorText(error));
    }
    // The information file Qt wrote for the item, beside the stray "files".
    const QFileInfo stray(strayLocation);
    const QString info =
        QFileInfo(stray.path()).path() + QStringLiteral("/info/") + stray.fileName() + QStringLiteral(".trashinfo");
    ::unlink(QFile::encodeName(info).constData());
    return QStringLiteral("The Trash could not be reached, so the item was left in place.");
}

TrashMove moveToTrash(const QString& path) {
    TrashMove result;
    // Qt 6.4 "moves" an item into ./files of the working folder, and reports
    // success, when the data folder that should hold the Trash is missing:
    // make it first, then check where the item went.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.startsWith(u'/')) {
        result.error = QStringLiteral("The Trash could not be reached: no data folder is known for this user.");
        return result;
    }
    if (const int error = makePrivateFolder(dataHome); error != 0) {
        result.error =
            QStringLiteral("The Trash could not be reached: %1 cannot be made (%2).").arg(dataHome, errorText(error));
        return result;
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        result.error = file.errorString();
        return result;
    }
    const QString location = file.fileName();
    if (!isTrashFilesLocation(location, dataHome, ::getuid())) {
        result.error = undoStrayTrashMove(path, location);
        return result;
    }
    result.moved = true;
    result.location = location;
    return result;
}

}  // namespace platform
