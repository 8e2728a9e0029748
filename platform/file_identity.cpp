#include "platform/file_identity.h"

#include <QFile>

FileIdentity FileIdentity::fromStat(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint16_t>(st.st_mode & S_IFMT)};
}

std::optional<FileIdentity> FileIdentity::read(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return fromStat(st);
}
