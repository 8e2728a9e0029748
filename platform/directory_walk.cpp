/*
 * The walk keeps an explicit stack of open folders instead of recursing: a frame holds a
 * descriptor and a position in the listing buffer of the same depth. A single path string is cut
 * back and extended as entries are met. Each call to next() first enters the folder reported
 * before it, unless that was skipped, then takes an entry from the innermost frame and pops frames
 * that have run out. Handing off takes the descriptor and the unread entries out of an outer
 * frame, which then counts as finished.
 */
#include "platform/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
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

// The file type a folder listing gives for an entry, where it spares reading
// the entry's attributes: everything but regular files, which need their
// sizes, and entries of unknown type (some file systems never say).
mode_t typeFromListing(unsigned char type) {
    switch (type) {
    case DT_DIR: return S_IFDIR;
    case DT_LNK: return S_IFLNK;
    case DT_FIFO: return S_IFIFO;
    case DT_SOCK: return S_IFSOCK;
    case DT_CHR: return S_IFCHR;
    case DT_BLK: return S_IFBLK;
    default: return 0;
    }
}

}  // namespace

namespace testing {
void setWalkFaults(WalkFaults faults) {
    // The hooks are stored before the flag is raised with release order, so a walk that sees the
    // flag through its acquire load also sees the hooks.
    faultStorage() = std::move(faults);
    faultsActive.store(true, std::memory_order_release);
}
void clearWalkFaults() {
    faultsActive.store(false, std::memory_order_release);
    faultStorage() = {};
}
}  // namespace testing

FolderRest& FolderRest::operator=(FolderRest&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first; the source is then left with -1, so its
        // destructor does not close the one that moved.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        entries_ = std::move(other.entries_);
        path_ = std::move(other.path_);
    }
    return *this;
}

FolderRest::~FolderRest() {
    if (fd_ >= 0) ::close(fd_);
}

// Trailing slashes are dropped so that children of "/a//" read "/a/name"; a lone "/" is kept
// because openRoot() still has to open it.
DirectoryWalk::DirectoryWalk(std::string root, ErrorHandler onError, WalkAttributes attributes)
    : path_(std::move(root)), onError_(std::move(onError)), attributes_(attributes) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

// The path is copied before `rest` is moved from. This relies on path_ being declared ahead of
// rest_, since members are initialised in declaration order.
DirectoryWalk::DirectoryWalk(FolderRest rest, ErrorHandler onError, WalkAttributes attributes)
    : path_(rest.path_), rest_(std::move(rest)), onError_(std::move(onError)), attributes_(attributes) {}

DirectoryWalk::~DirectoryWalk() {
    while (!frames_.empty()) pop();
}

void DirectoryWalk::report(const std::string& path, int error) {
    if (onError_) onError_(path, error);
}

bool DirectoryWalk::openRoot() {
    if (rest_) {
        // Taking the descriptor out leaves -1 behind, so the reset below does not close it. The
        // saved entries fit the new buffer because they came from one of the same size, and the
        // descriptor continues the listing right after them.
        pushFrame(std::exchange(rest_->fd_, -1));
        std::vector<char>& buffer = buffers_[0];
        std::copy(rest_->entries_.begin(), rest_->entries_.end(), buffer.begin());
        frames_.back().filled = rest_->entries_.size();
        rest_.reset();
        return true;
    }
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
    // The root "/" keeps an empty prefix so that children read "/name".
    if (path_ == "/") path_.clear();
    pushFrame(fd);
    return true;
}

void DirectoryWalk::descend() {
    descendPending_ = false;
    Frame& parent = frames_.back();
    // path_ still holds the folder reported last, so its tail is the name relative to the parent:
    // in "/a/b" the offset is 3 and the name "b". If opening fails, no frame is pushed and the
    // walk goes on with the parent's next entry.
    const char* name = path_.c_str() + pendingNameOffset_;
    int fd = -1;
    int error = injectedOpenFault(path_);
    if (error == 0) {
        // O_NOFOLLOW: the folder was read as a folder a moment ago; a link
        // swapped in since then is not followed.
        fd = ::openat(parent.fd, name, kDirectoryFlags | O_NOFOLLOW);
        if (fd < 0) error = errno;
    }
    if (error != 0) {
        report(path_, error);
        return;
    }
    pushFrame(fd);
}

void DirectoryWalk::pushFrame(int fd) {
    // Buffers are kept for reuse: a walk climbs in and out of folders often.
    if (buffers_.size() <= frames_.size()) buffers_.emplace_back(kBufferSize);
    frames_.push_back(Frame{fd, path_.size(), 0, 0});
}

void DirectoryWalk::pop() {
    if (frames_.back().fd >= 0) ::close(frames_.back().fd);
    frames_.pop_back();
}

std::optional<FolderRest> DirectoryWalk::handOff() {
    // The innermost folder stays: the folder reported last may wait to be
    // entered from it.
    for (std::size_t depth = 0; depth + 1 < frames_.size(); ++depth) {
        Frame& frame = frames_[depth];
        // A frame whose buffer is used up is passed over, even if the kernel has more of that
        // folder to list.
        if (frame.fd < 0 || frame.offset >= frame.filled) continue;
        const std::vector<char>& buffer = buffers_[depth];
        std::vector<char> entries(buffer.begin() + std::ptrdiff_t(frame.offset),
                                  buffer.begin() + std::ptrdiff_t(frame.filled));
        // Descriptor and entries must go together, as the descriptor stands just past them. The -1
        // left here makes nextEntry() report the end when the walk climbs back. The path is a
        // prefix of path_, which starts with the path of each open folder.
        FolderRest rest(std::exchange(frame.fd, -1), std::move(entries), path_.substr(0, frame.pathLength));
        frame.offset = frame.filled = 0;
        return rest;
    }
    return std::nullopt;
}

// The next entry of the innermost folder; null at its end, with `error` set
// when reading failed.
const DirectoryWalk::RawEntry* DirectoryWalk::nextEntry(int& error) {
    Frame& frame = frames_.back();
    if (frame.fd < 0) return nullptr;  // handed off
    std::vector<char>& buffer = buffers_[frames_.size() - 1];
    if (frame.offset >= frame.filled) {
        long count;
        do {
            count = ::syscall(SYS_getdents64, frame.fd, buffer.data(), buffer.size());
        } while (count < 0 && errno == EINTR);
        // Zero is the end of the folder and a negative count a failure; both end the frame, but
        // the failure also reaches the error handler.
        if (count <= 0) {
            error = count < 0 ? errno : 0;
            return nullptr;
        }
        frame.filled = static_cast<std::size_t>(count);
        frame.offset = 0;
    }
    const auto* entry = reinterpret_cast<const RawEntry*>(buffer.data() + frame.offset);
    // Records differ in length, so each gives the step to the next. Moving on before returning
    // keeps the entry being reported out of a later handOff().
    frame.offset += entry->d_reclen;
    return entry;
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
        int error = 0;
        const RawEntry* entry = nextEntry(error);
        Frame& frame = frames_.back();
        if (!entry) {
            path_.resize(frame.pathLength);
            if (error != 0) report(path_.empty() ? std::string("/") : path_, error);
            pop();
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;

        // Cutting back drops the previous sibling and anything below it: with a folder length of
        // 2, "/a/b/c" becomes "/a", then "/a/d" with the name at offset 3.
        path_.resize(frame.pathLength);
        path_.push_back('/');
        pendingNameOffset_ = path_.size();
        path_.append(name);

        item.statError = injectedStatFault(path_);
        if (item.statError == 0) {
            const mode_t listedType =
                attributes_ == WalkAttributes::regularFiles ? typeFromListing(entry->d_type) : 0;
            // A type known from the listing spares the fstatat call; `st` is cleared first so that
            // nothing of the previous item stays in it. Zero means the attributes must be read.
            if (listedType != 0) {
                item.st = {};
                item.st.st_mode = listedType;
            } else if (::fstatat(frame.fd, name, &item.st, AT_SYMLINK_NOFOLLOW) != 0) {
                item.statError = errno;
            }
        }
        item.path = path_;
        item.name = std::string_view(path_).substr(pendingNameOffset_);
        // Links were read without following, so a link to a folder is not entered, nor is an item
        // whose attributes could not be read.
        descendPending_ = item.statError == 0 && S_ISDIR(item.st.st_mode);
        return true;
    }
    return false;
}

}  // namespace platform
