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
    // When the item was made, as the file system records it. A folder
    // deleted and made again under the same name often gets the same inode
    // number back; only its birth time tells the two apart. Change and
    // modification times are no use here: a cache changes them all the time.
    struct BirthTime {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        friend bool operator==(const BirthTime&, const BirthTime&) = default;
    };

    FileIdentity() = default;
    FileIdentity(std::uint64_t device_, std::uint64_t inode_, std::uint16_t kind_,
                 std::optional<BirthTime> birth_ = std::nullopt)
        : device(device_), inode(inode_), kind(kind_), birth(birth_) {}

    std::uint64_t device = 0;  // the whole dev_t: 32 bits can make two devices look alike
    std::uint64_t inode = 0;
    std::uint16_t kind = 0;    // st_mode & S_IFMT
    std::optional<BirthTime> birth;  // none where the file system keeps no birth time

    // Device, inode and kind agree, and the birth times too when both sides
    // carry one.
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        if (a.device != b.device || a.inode != b.inode || a.kind != b.kind) return false;
        return !a.birth || !b.birth || *a.birth == *b.birth;
    }

    // Without a birth time: a stat result carries none.
    static FileIdentity fromStat(const struct stat& st);
    // None when the item cannot be read (missing, unreachable). With the
    // birth time where the file system reports one.
    static std::optional<FileIdentity> read(const QString& path);
    // The same for `name` in the folder open at `dirfd`; an empty name means
    // the item open at `dirfd` itself (any descriptor, O_PATH included).
    static std::optional<FileIdentity> readAt(int dirfd, const char* name);
    bool isSymbolicLink() const { return kind == S_IFLNK; }
};

// Equal identities hash alike: the birth time, which may be missing on one
// side of an equal pair, is left out.
template <>
struct std::hash<FileIdentity> {
    std::size_t operator()(const FileIdentity& id) const noexcept {
        std::size_t h = std::hash<std::uint64_t>{}(id.inode);
        h ^= std::hash<std::uint64_t>{}(id.device) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::uint16_t>{}(id.kind) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
