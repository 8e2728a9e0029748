#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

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
