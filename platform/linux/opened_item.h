#pragma once

// How the removals reach an item so that nobody can redirect them: every
// folder on the way is opened from the one before it, from "/" on, without
// following links, and the item is then only ever named relative to the
// descriptor of its verified parent. Private to platform/.

#include "platform/file_identity.h"
#include "platform/item_access.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::detail {

// Which mount an item belongs to, and its kind (st_mode & S_IFMT).
struct MountPlace {
    std::uint16_t kind = 0;
    std::uint64_t device = 0;
    std::optional<std::uint64_t> mountId;  // none on kernels without STATX_MNT_ID
    bool mountRoot = false;                // the kernel says it is the root of a mount

    // Whether `inner`, met inside this item, lies on another mount.
    bool differsFrom(const MountPlace& inner) const;
};

// The mount of the item open at `fd`; none when it cannot be read.
std::optional<MountPlace> mountOf(int fd);
std::optional<MountPlace> mountOf(int dirfd, const char* name);

class OpenedItem {
public:
    // `path` is made absolute against the working folder and cleaned first.
    static OpenedItem open(const QString& path);

    OpenedItem() = default;
    ~OpenedItem();
    OpenedItem(OpenedItem&& other) noexcept;
    OpenedItem& operator=(OpenedItem&& other) noexcept;
    OpenedItem(const OpenedItem&) = delete;
    OpenedItem& operator=(const OpenedItem&) = delete;

    // Reached and looked at; otherwise `failure()` tells why not.
    bool ok() const { return parentFd_ >= 0 && error_ == 0 && refusal_ == ItemRefusal::none; }
    // The refusal and text of a failed open, or of `expected` not matching,
    // or of the item being a mount point. Ok items with no expectation give
    // none.
    std::optional<ItemOutcome> failure(const std::optional<FileIdentity>& expected) const;

    int error() const { return error_; }  // errno of a failed open, else 0
    int parentFd() const { return parentFd_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }  // the cleaned absolute path, as bytes
    const FileIdentity& identity() const { return identity_; }
    const MountPlace& mount() const { return mount_; }
    bool isMountPoint() const;

private:
    int parentFd_ = -1;
    std::string name_;
    std::string path_;
    FileIdentity identity_;
    MountPlace mount_;
    MountPlace parentMount_;
    int error_ = 0;
    ItemRefusal refusal_ = ItemRefusal::none;
};

// "“NAME” could not be removed: REASON." for the item at `path` (bytes).
QString removalFailure(const std::string& path, int error);

}  // namespace platform::detail
