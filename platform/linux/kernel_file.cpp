/*
 * Reads a file in chunks of up to 64 KiB until a read returns nothing.
 */
#include "platform/linux/kernel_file.h"

#include <QFile>

namespace platform::kernel {

std::optional<QByteArray> readKernelFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    QByteArray contents;
    for (;;) {
        const QByteArray chunk = file.read(65536);
        if (chunk.isEmpty()) break;
        contents += chunk;
        if (contents.size() > limit) return std::nullopt;
    }
    // An empty chunk can mean the end or a failed read; the error state tells them apart.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return contents;
}

}  // namespace platform::kernel
