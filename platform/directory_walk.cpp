#include "platform/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::atomic<bool> faultsActive{false};
testing::WalkFaults& faultStorage() {
    static testing::WalkFaults faults;
    return faults;
}

int injectedOpenFault(std::string_view path) {
    if (!faultsActive.load(std::memory_order_acquire)) return 0;
    const auto& hook = faultStorage().openDirectory;
    return hook ? hook(path) : 0;
}

int injectedStatFault(std::string_view path) {
    if (!faultsActive.load(std::memory_order_acquire)) return 0;
    const auto& hook = faultStorage().readAttributes;
    return hook ? hook(path) : 0;
}

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

namespace testing {
void setWalkFaults(WalkFaults faults) {
    faultStorage() = std::move(faults);
    faultsActive.store(true, std::memory_order_release);
}
void clearWalkFaults() {
    faultsActive.store(false, std::memory_order_release);
    faultStorage() = {};
}
}  // namespace testing

DirectoryWalk::DirectoryWalk(std::string root, ErrorHandler onError)
    : path_(std::move(root)), onError_(std::move(onError)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

DirectoryWalk::~DirectoryWalk() {
    while (!frames_.empty()) pop();
}

void DirectoryWalk::report(const std::string& path, int error) {
    if (onError_) onError_(path, error);
}

bool DirectoryWalk::openRoot() {
    int fd = -1;
    int error = injectedOpenFault(path_);
    if (error == 0) {
        fd = ::open(path_.c_str(), kDirectoryFlags);
        if (fd < 0) error = errno;
    }
    if (error != 0) {
        report(path_, error);
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        report(path_, errno);
        ::close(fd);
        return false;
    }
    // The root "/" keeps an empty prefix so that children read "/name".
    if (path_ == "/") path_.clear();
    frames_.push_back(Frame{dir, path_.size()});
    return true;
}

void DirectoryWalk::descend() {
    descendPending_ = false;
    Frame& parent = frames_.back();
    const char* name = path_.c_str() + pendingNameOffset_;
    int fd = -1;
    int error = injectedOpenFault(path_);
    if (error == 0) {
        // O_NOFOLLOW: the folder was read as a folder a moment ago; a link
        // swapped in since then is not followed.
        fd = ::openat(::dirfd(static_cast<DIR*>(parent.dir)), name, kDirectoryFlags | O_NOFOLLOW);
        if (fd < 0) error = errno;
    }
    if (error != 0) {
        report(path_, error);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        report(path_, errno);
        ::close(fd);
        return;
    }
    frames_.push_back(Frame{dir, path_.size()});
}

void DirectoryWalk::pop() {
    ::closedir(static_cast<DIR*>(frames_.back().dir));
    frames_.pop_back();
}

bool DirectoryWalk::next(WalkItem& item) {
    if (!started_) {
        started_ = true;
        if (!openRoot()) return false;
    } else if (descendPending_) {
        descend();
    }
    descendPending_ = false;

    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        DIR* dir = static_cast<DIR*>(frame.dir);
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            const int error = errno;
            path_.resize(frame.pathLength);
            if (error != 0) report(path_, error);
            pop();
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;

        path_.resize(frame.pathLength);
        path_.push_back('/');
        pendingNameOffset_ = path_.size();
        path_.append(name);

        item.statError = injectedStatFault(path_);
        if (item.statError == 0 && ::fstatat(::dirfd(dir), name, &item.st, AT_SYMLINK_NOFOLLOW) != 0)
            item.statError = errno;
        item.path = path_;
        item.name = std::string_view(path_).substr(pendingNameOffset_);
        descendPending_ = item.statError == 0 && S_ISDIR(item.st.st_mode);
        return true;
    }
    return false;
}

}  // namespace platform
