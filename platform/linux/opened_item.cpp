/*
 * Turns a path into an open descriptor of its parent folder plus a last name, and records the
 * identity and mounts found there. Opening hands back an item even when it fails: the item then
 * carries an errno or a refusal. The failure check later turns that state, a mismatch with an
 * expected identity, or a mount point into an outcome with a text. The item owns the descriptor,
 * and a move passes that ownership on.
 */
#include "platform/linux/opened_item.h"

#include "platform/file_name.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::detail {

namespace {

std::optional<MountPlace> mountFromStatx(int dirfd, const char* name, int flags) {
    struct statx st {};
    // The flags make a final link describe itself and keep the look from triggering an automount.
    if (::statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &st) != 0)
        return std::nullopt;
    MountPlace place;
    place.kind = static_cast<std::uint16_t>(st.stx_mode & S_IFMT);
    place.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    // The returned mask tells which fields the kernel filled in. Without this bit the id stays
    // empty, and comparisons rest on the device and the root flag.
    if (st.stx_mask & STATX_MNT_ID) place.mountId = st.stx_mnt_id;
    place.mountRoot = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return place;
}

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString quotedName(const std::string& path) {
    return u'\u201C' + fileNameText(lastComponent(path)) + u'\u201D';
}

}  // namespace

bool MountPlace::differsFrom(const MountPlace& inner) const {
    if (inner.mountRoot || inner.device != device) return true;
    // A bind mount can show the same device under another mount, which only the ids reveal. If
    // either id is missing, the two places count as one mount.
    return mountId && inner.mountId && *mountId != *inner.mountId;
}

std::optional<MountPlace> mountOf(int fd) { return mountFromStatx(fd, "", AT_EMPTY_PATH); }

std::optional<MountPlace> mountOf(int dirfd, const char* name) { return mountFromStatx(dirfd, name, 0); }

QString removalFailure(const std::string& path, int error) {
    return QStringLiteral("%1 could not be removed: %2.")
        .arg(quotedName(path), QString::fromLocal8Bit(std::strerror(error)));
}

OpenedItem OpenedItem::open(const QString& path) {
    OpenedItem item;
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    item.path_ = fileNameString(absolute);
    const std::size_t slash = item.path_.find_last_of('/');
    item.name_ = item.path_.substr(slash + 1);
    if (item.name_.empty() || item.name_ == "." || item.name_ == "..") {
        item.error_ = EINVAL;  // "/" itself, which nothing removes
        return item;
    }
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        item.error_ = errno;
        return item;
    }
    // Every folder on the way, opened from the one before it. O_PATH needs
    // no read permission; O_NOFOLLOW with O_DIRECTORY refuses a link.
    std::size_t start = 1;
    // For "/home/a/x" the last slash is at 7, so "home" and "a" are opened in turn and "x" is left
    // as the name. For "/x" it is at 0, the loop never runs and "/" itself is the parent.
    while (start <= slash) {
        const std::size_t end = item.path_.find('/', start);
        const std::string component = item.path_.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (component == "..") {
            ::close(fd);
            item.error_ = EINVAL;
            return item;
        }
        const int next = ::openat(fd, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Kept now, because the calls below may overwrite errno. A plain file in the way can
            // fail with ENOTDIR just as a link does, so the second look separates a refusal from
            // an ordinary error.
            const int error = errno;
            struct stat st {};
            if ((error == ENOTDIR || error == ELOOP) && ::fstatat(fd, component.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                item.refusal_ = ItemRefusal::linked;
            else
                item.error_ = error;
            ::close(fd);
            return item;
        }
        ::close(fd);
        fd = next;
        if (end == slash) break;
    }
    // From here the item owns the descriptor, so the returns below need no close of their own.
    item.parentFd_ = fd;
    const std::optional<MountPlace> parentMount = mountOf(fd);
    const std::optional<MountPlace> mount = mountOf(fd, item.name_.c_str());
    const std::optional<FileIdentity> identity = FileIdentity::readAt(fd, item.name_.c_str());
    if (!parentMount || !mount || !identity) {
        item.error_ = errno != 0 ? errno : EIO;
        return item;
    }
    item.parentMount_ = *parentMount;
    item.mount_ = *mount;
    item.identity_ = *identity;
    return item;
}

OpenedItem::~OpenedItem() {
    if (parentFd_ >= 0) ::close(parentFd_);
}

// The member initialisers run first, so the assignment finds -1 in this object and closes nothing.
OpenedItem::OpenedItem(OpenedItem&& other) noexcept { *this = std::move(other); }

OpenedItem& OpenedItem::operator=(OpenedItem&& other) noexcept {
    if (this == &other) return *this;
    if (parentFd_ >= 0) ::close(parentFd_);
    // Leaving -1 behind keeps the other object's destructor from closing the descriptor handed
    // over here.
    parentFd_ = std::exchange(other.parentFd_, -1);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    identity_ = other.identity_;
    mount_ = other.mount_;
    parentMount_ = other.parentMount_;
    error_ = other.error_;
    refusal_ = other.refusal_;
    return *this;
}

bool OpenedItem::isMountPoint() const {
    // A link is never a mount root, whatever its device says.
    if (identity_.kind == S_IFLNK) return false;
    return parentMount_.differsFrom(mount_);
}

// The order matters: identity and mounts hold only default values until an open succeeds, so its
// failures are answered first. A replaced item that is also a mount point is reported as changed.
std::optional<ItemOutcome> OpenedItem::failure(const std::optional<FileIdentity>& expected) const {
    ItemOutcome outcome;
    if (refusal_ == ItemRefusal::linked) {
        outcome.refusal = ItemRefusal::linked;
        outcome.reason = QStringLiteral("%1 is reached through a symbolic link, so it was left in place.")
                             .arg(quotedName(path_));
        return outcome;
    }
    if (error_ != 0 || parentFd_ < 0) {
        // An item expected and not there any more is no longer that item.
        if (expected && error_ == ENOENT) outcome.refusal = ItemRefusal::changed;
        outcome.reason = removalFailure(path_, error_ != 0 ? error_ : EIO);
        return outcome;
    }
    if (expected && identity_ != *expected) {
        outcome.refusal = ItemRefusal::changed;
        outcome.reason = QStringLiteral("%1 has changed since it was chosen, so it was left in place.")
                             .arg(quotedName(path_));
        return outcome;
    }
    if (isMountPoint()) {
        outcome.refusal = ItemRefusal::mountPoint;
        outcome.reason = QStringLiteral("%1 is the root of a mounted file system, so it was left in place.")
                             .arg(quotedName(path_));
        return outcome;
    }
    return std::nullopt;
}

}  // namespace platform::detail
