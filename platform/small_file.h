#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The whole content of a small regular file (links followed), or none when
// the path names anything else, cannot be read, or holds more than
// `maxBytes`. A FIFO or a device in the file's place is never read: the
// type is checked before the open, which does not block, and again on the
// open descriptor.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes = 1024 * 1024);

}  // namespace platform
