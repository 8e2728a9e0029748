#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

struct stat;

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace platform {

// What tells one state of a file from another without reading it: which
// file it is, its size and when it was last written. A file replaced by a
// rename is another file, even with the same size and time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp that `lstat`, `stat` or `fstat` gave.
FileStamp fileStampOf(const struct stat& st);

// The content of a regular file and the stamp it had when it was read.
struct FileContent {
    QByteArray bytes;
    FileStamp stamp;
};

// Why a file's content was not read.
struct FileRefusal {
    enum class Reason {
        missing,     // nothing is there (or a link leads nowhere)
        notRegular,  // a folder, a pipe, a device, a socket
        unreadable,  // it may not be read, or the read failed: `error` says why
        tooLarge,    // it holds more than the reader's limit
    };
    Reason reason = Reason::missing;
    int error = 0;
};

// The whole content of the regular file at `path` (links followed) with its
// stamp, or why it was not read: nothing is read from anything but a
// regular file, and no more than `maxBytes` from that. The type is checked
// before the open, which does not block, and again on the open descriptor.
std::variant<FileContent, FileRefusal> readRegularFile(const QString& path, qsizetype maxBytes);

// The whole content of a small regular file (links followed), or none when
// the path names anything else, cannot be read, or holds more than
// `maxBytes`. A FIFO or a device in the file's place is never read: the
// type is checked before the open, which does not block, and again on the
// open descriptor.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes = 1024 * 1024);

// Hands the content of the regular file at `path` (links followed, FIFOs
// and devices refused as above) to `piece`, in order, a bounded piece at a
// time, so that a file of any size costs time and never more memory than
// one piece. False when the path names anything else or cannot be opened.
// A read that fails part way ends the reading; the pieces handed on before
// it stand.
bool readFilePieces(const QString& path, const std::function<void(QByteArrayView)>& piece);

}  // namespace platform
