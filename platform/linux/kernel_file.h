#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::kernel {

// The whole of a file under /proc or /sys, or none when it cannot be read or
// grows past `limit` bytes (then it is not what it should be). Such files
// report a size of 0, so they are read to their end rather than to their size.
std::optional<QByteArray> readKernelFile(const QString& path, qint64 limit);

}  // namespace platform::kernel
