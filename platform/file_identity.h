#pragma once

#include <QString>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>

// Who a file system item is, read without following links. Taken when an
// item is found and compared again before it is removed: a difference means
// the item is no longer the one the user reviewed.
struct FileIdentity {
    std::uint64_t device = 0;  // the whole dev_t: 32 bits can make two devices look alike
    std::uint64_t inode = 0;
    std::uint16_t kind = 0;    // st_mode & S_IFMT

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    static FileIdentity fromStat(const struct stat& st);
    // None when the item cannot be read with lstat (missing, unreachable).
    static std::optional<FileIdentity> read(const QString& path);
    bool isSymbolicLink() const { return kind == S_IFLNK; }
};

template <>
struct std::hash<FileIdentity> {
    std::size_t operator()(const FileIdentity& id) const noexcept {
        std::size_t h = std::hash<std::uint64_t>{}(id.inode);
        h ^= std::hash<std::uint64_t>{}(id.device) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::uint16_t>{}(id.kind) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
