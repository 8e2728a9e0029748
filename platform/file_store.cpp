#include "platform/file_store.h"

#include "platform/file_name.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

namespace {

// Writes `bytes` to a new file beside `target` and renames it over
// `target`; `mode`, when given, is the new file's permissions. The new
// file's stamp, which the rename leaves as it is.
std::optional<FileStamp> replaceWith(const QByteArray& target, const QByteArray& bytes, std::optional<mode_t> mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary =
            target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::nullopt;
        struct stat st {};
        const bool written = writeAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0 &&
                             ::fstat(fd, &st) == 0;
        if (::close(fd) == 0 && written && ::rename(temporary.constData(), target.constData()) == 0)
            return fileStampOf(st);
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    return std::nullopt;
}

// Where the links starting at `path` lead: the first name that is not a
// link (which need not exist). None for a loop or a chain too long.
std::optional<QByteArray> linkEnd(QByteArray path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length <= 0 || length >= target.size()) return std::nullopt;
        target.truncate(length);
        // A relative target is read from the link's own folder.
        if (!target.startsWith('/')) target = path.left(path.lastIndexOf('/') + 1) + target;
        path = target;
    }
    return std::nullopt;
}

}  // namespace

bool replaceFile(const QString& path, const QByteArray& bytes) {
    return replaceWith(fileNameBytes(path), bytes, std::nullopt).has_value();
}

std::optional<FileStamp> replaceFileThroughLinks(const QString& path, const QByteArray& bytes) {
    const std::optional<QByteArray> target = linkEnd(fileNameBytes(path));
    if (!target) return std::nullopt;
    struct stat st {};
    std::optional<mode_t> mode;
    if (::stat(target->constData(), &st) == 0) mode = st.st_mode & 07777;
    return replaceWith(*target, bytes, mode);
}

QString fileBehindLinks(const QString& path) {
    const std::optional<QByteArray> end = linkEnd(fileNameBytes(path));
    return end ? fileNameText(std::string_view(end->constData(), static_cast<std::size_t>(end->size()))) : path;
}

std::optional<FileStamp> fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return fileStampOf(st);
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
