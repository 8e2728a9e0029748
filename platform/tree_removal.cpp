#include "platform/item_removal.h"

#include "platform/file_name.h"
#include "platform/linux/opened_item.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

using detail::MountPlace;
using detail::removalFailure;

struct Failure {
    std::string path;
    int error = 0;
};

// What one removal carries down the tree.
struct TreeState {
    MountPlace mount;       // the item's own mount: nothing on another is entered
    std::string keptMount;  // the first mount met inside, left in place
};

// The names in the folder open at `fd`, read in full before anything is
// removed, so the listing never changes under its own reader.
bool listNames(int fd, std::vector<std::string>& names, int& error) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        error = errno;
        return false;
    }
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        error = errno;
        ::close(copy);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        names.emplace_back(name);
    }
    error = errno;
    ::closedir(dir);
    return error == 0;
}

// Removes everything inside the folder open at `fd`; `path` names it in a
// failure. Each folder met is opened relative to its parent without
// following a link, so the walk never leaves the tree, and never entered
// when it lies on another mount (a bind, network or memory file system
// mounted inside): that one is kept with the folders that hold it, and
// `kept` tells the caller not to remove this folder.
std::optional<Failure> emptyFolder(int fd, const std::string& path, TreeState& state, bool& kept) {
    std::vector<std::string> names;
    int error = 0;
    if (!listNames(fd, names, error)) return Failure{path, error};
    for (const std::string& name : names) {
        const std::string child = path + '/' + name;
        const std::optional<MountPlace> mount = detail::mountOf(fd, name.c_str());
        if (!mount) {
            if (errno == ENOENT) continue;  // gone by other hands meanwhile
            return Failure{child, errno};
        }
        if (mount->kind != S_IFLNK && state.mount.differsFrom(*mount)) {
            if (state.keptMount.empty()) state.keptMount = child;
            kept = true;
            continue;
        }
        if (mount->kind != S_IFDIR) {
            if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) return Failure{child, errno};
            continue;
        }
        const int childFd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd < 0) return Failure{child, errno};
        // Looked at again through the descriptor: a folder swapped for a
        // mount since the look above is still not entered.
        const std::optional<MountPlace> opened = detail::mountOf(childFd);
        if (!opened || state.mount.differsFrom(*opened)) {
            ::close(childFd);
            if (!opened) return Failure{child, EIO};
            if (state.keptMount.empty()) state.keptMount = child;
            kept = true;
            continue;
        }
        bool innerKept = false;
        const std::optional<Failure> inner = emptyFolder(childFd, child, state, innerKept);
        ::close(childFd);
        if (inner) return inner;
        if (innerKept) {
            kept = true;
            continue;
        }
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return Failure{child, errno};
    }
    return std::nullopt;
}

ItemOutcome failed(const std::string& path, int error) {
    ItemOutcome outcome;
    outcome.reason = removalFailure(path, error);
    return outcome;
}

ItemOutcome keptForMount(const std::string& mount) {
    // Not a refusal: the removal ran and stopped short of the mount.
    ItemOutcome outcome;
    outcome.reason = QStringLiteral("\u201C%1\u201D is a mounted file system, so it and the folders that hold it "
                                    "were left in place.")
                         .arg(fileNameText(mount));
    return outcome;
}

}  // namespace

ItemOutcome removeItem(const QString& path, const std::optional<FileIdentity>& expected) {
    const detail::OpenedItem item = detail::OpenedItem::open(path);
    if (const std::optional<ItemOutcome> refusal = item.failure(expected)) return *refusal;
    const int parent = item.parentFd();
    const char* name = item.name().c_str();
    if (item.identity().kind != S_IFDIR) {
        if (::unlinkat(parent, name, 0) != 0) return failed(item.path(), errno);
        return ItemOutcome{true, ItemRefusal::none, {}, {}};
    }
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failed(item.path(), errno);
    // The folder opened must be the one looked at, and on the same mount.
    const std::optional<FileIdentity> opened = FileIdentity::readAt(fd, "");
    const std::optional<MountPlace> openedMount = detail::mountOf(fd);
    if (!opened || *opened != item.identity() || !openedMount || item.mount().differsFrom(*openedMount)) {
        ::close(fd);
        ItemOutcome outcome;
        outcome.refusal = ItemRefusal::changed;
        outcome.reason = QStringLiteral("\u201C%1\u201D changed while it was being removed, so it was left in place.")
                             .arg(fileNameText(item.name()));
        return outcome;
    }
    TreeState state{item.mount(), {}};
    bool kept = false;
    const std::optional<Failure> failure = emptyFolder(fd, item.path(), state, kept);
    ::close(fd);
    if (failure) return failed(failure->path, failure->error);
    if (kept) return keptForMount(state.keptMount);
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0) return failed(item.path(), errno);
    return ItemOutcome{true, ItemRefusal::none, {}, {}};
}

std::optional<QString> removeTree(const QString& path) {
    const ItemOutcome outcome = removeItem(path, std::nullopt);
    if (outcome.done) return std::nullopt;
    return outcome.reason;
}

}  // namespace platform
