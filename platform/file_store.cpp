#include "platform/file_store.h"

#include "platform/file_name.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= written;
    }
    return true;
}

bool makeFolders(const QString& path, mode_t mode) {
    const QByteArray native = fileNameBytes(path);
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native[end] != '/') continue;
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool appendToFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(fileNameBytes(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

bool replaceFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = fileNameBytes(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary =
            target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (::close(fd) == 0 && written && ::rename(temporary.constData(), target.constData()) == 0) return true;
        ::unlink(temporary.constData());
        return false;
    }
    return false;
}

std::optional<std::int64_t> fileSize(const QString& path) {
    struct stat st {};
    if (::stat(fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(fileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool renameFile(const QString& from, const QString& to) {
    return ::rename(fileNameBytes(from).constData(), fileNameBytes(to).constData()) == 0;
}

bool removeFile(const QString& path) {
    return ::unlink(fileNameBytes(path).constData()) == 0 || errno == ENOENT;
}

}  // namespace platform
