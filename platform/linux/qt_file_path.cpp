#include "platform/file_name.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct OpenFolder {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// The folder open at `path`, opened once and again only when another folder
// has taken its place. A descriptor is never closed: a path made from it may
// still be held by a Qt object, and a closed number could come back naming
// something else.
int folderDescriptor(const QByteArray& path) {
    static QMutex lock;
    static QHash<QByteArray, OpenFolder> folders;
    QMutexLocker locker(&lock);
    struct stat now {};
    if (::stat(path.constData(), &now) != 0 || !S_ISDIR(now.st_mode)) return -1;
    if (const auto found = folders.constFind(path); found != folders.cend()) {
        if (found->device == now.st_dev && found->inode == now.st_ino) return found->fd;
    }
    const int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return -1;
    }
    folders.insert(path, OpenFolder{fd, opened.st_dev, opened.st_ino});
    return fd;
}

}  // namespace

QString qtFilePath(const QString& path) {
    if (!hasEscapedBytes(path)) return path;
    // The last escaped byte: a lone low surrogate, not the second half of a pair.
    qsizetype last = path.size() - 1;
    for (; last >= 0; --last) {
        const char16_t c = path[last].unicode();
        if (c >= 0xDC80 && c <= 0xDCFF && !(last > 0 && path[last - 1].isHighSurrogate())) break;
    }
    // Never the lossy spelling, which could make an item named with "?":
    // a path that reaches nothing stands in when no folder can carry it.
    const qsizetype slash = path.indexOf(u'/', last);
    const int fd = slash < 0 ? -1 : folderDescriptor(fileNameBytes(path.left(slash)));
    return QStringLiteral("/proc/self/fd/") + QString::number(fd) + (slash < 0 ? QString() : path.mid(slash));
}

}  // namespace platform
