#include "platform/small_file.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr qsizetype kPieceBytes = 64 * 1024;

// A descriptor of the regular file at `path`, or -1. The type is looked at
// before the open, so that no device is opened, and again on the
// descriptor, since the path may have been replaced between the two looks;
// `st` then describes the open file. On failure errno says why, 0 for an
// item that is not a regular file.
int openRegularFile(const QString& path, struct stat& st) {
    const QByteArray native = fileNameBytes(path);
    if (::stat(native.constData(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return -1;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : 0;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

FileStamp fileStampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::variant<FileContent, FileRefusal> readRegularFile(const QString& path, qsizetype maxBytes) {
    struct stat st {};
    const int fd = openRegularFile(path, st);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return FileRefusal{FileRefusal::Reason::missing, error};
        if (error == 0) return FileRefusal{FileRefusal::Reason::notRegular, 0};
        return FileRefusal{FileRefusal::Reason::unreadable, error};
    }
    const FileStamp stamp = fileStampOf(st);
    std::variant<FileContent, FileRefusal> result = FileRefusal{FileRefusal::Reason::tooLarge, 0};
    if (st.st_size <= maxBytes) {
        // Sized by the file, grown if it grows, never past one byte over the limit.
        QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        int failure = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (bytes.size() > maxBytes) break;
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
            }
            const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failure = errno;
            if (got <= 0) break;
            filled += got;
        }
        // One byte past the limit shows a file that grew while it was read.
        if (failure != 0) {
            result = FileRefusal{FileRefusal::Reason::unreadable, failure};
        } else if (filled <= maxBytes) {
            bytes.truncate(filled);
            result = FileContent{std::move(bytes), stamp};
        }
    }
    ::close(fd);
    return result;
}

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes) {
    std::variant<FileContent, FileRefusal> read = readRegularFile(path, maxBytes);
    if (auto* content = std::get_if<FileContent>(&read)) return std::move(content->bytes);
    return std::nullopt;
}

bool readFilePieces(const QString& path, const std::function<void(QByteArrayView)>& piece) {
    struct stat st {};
    const int fd = openRegularFile(path, st);
    if (fd < 0) return false;
    QByteArray buffer(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), static_cast<std::size_t>(buffer.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        piece(QByteArrayView(buffer.constData(), static_cast<qsizetype>(got)));
    }
    ::close(fd);
    return true;
}

}  // namespace platform
