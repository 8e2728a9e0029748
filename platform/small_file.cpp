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
// `st` then describes the open file.
int openRegularFile(const QString& path, struct stat& st) {
    const QByteArray native = fileNameBytes(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes) {
    struct stat st {};
    const int fd = openRegularFile(path, st);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> result;
    if (st.st_size <= maxBytes) {
        // Sized by the file, grown if it grows, never past one byte over the limit.
        QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        for (;;) {
            if (filled == bytes.size()) {
                if (bytes.size() > maxBytes) break;
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
            }
            const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed = true;
            if (got <= 0) break;
            filled += got;
        }
        // One byte past the limit shows a file that grew while it was read.
        if (!failed && filled <= maxBytes) {
            bytes.truncate(filled);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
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
