#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One item met by a walk. The views stay valid until the next call to next().
struct WalkItem {
    std::string_view path;
    std::string_view name;
    struct stat st {};
    int statError = 0;  // errno of reading the item's attributes, 0 when `st` is valid
};

// Which items a walk reads the attributes of.
enum class WalkAttributes {
    // Every item: `st` is whole.
    everyItem,
    // Regular files, and items whose type the folder listing does not tell.
    // For a folder, a link or a special file named as such by the listing,
    // `st` holds only its type (st_mode); a walk that sizes files needs no
    // more of them, and skips one system call for each.
    regularFiles,
};

// The rest of a folder that one walk was reading, handed over to another
// walk: the folder's descriptor, positioned where its listing stood and
// closed with this, the entries read but not reported yet, and its path.
class FolderRest {
public:
    FolderRest(int fd, std::vector<char> entries, std::string path)
        : fd_(fd), entries_(std::move(entries)), path_(std::move(path)) {}
    FolderRest(FolderRest&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), entries_(std::move(other.entries_)), path_(std::move(other.path_)) {}
    FolderRest& operator=(FolderRest&& other) noexcept;
    ~FolderRest();

private:
    friend class DirectoryWalk;
    int fd_;
    std::vector<char> entries_;
    std::string path_;
};

// A depth-first walk of a folder tree in pre-order, without following links
// and across mount points, hidden items included. The root itself is not
// reported. A folder is entered on the call after it was reported unless
// skipDescendants() was called for it. Errors opening or reading a folder go
// to the error handler and the walk goes on.
//
// Several walks can share one tree: handOff() gives another walk the rest of
// a folder this one has begun, and that walk reports the rest of its items,
// each of them once, descendants included.
class DirectoryWalk {
public:
    using ErrorHandler = std::function<void(const std::string& path, int error)>;

    DirectoryWalk(std::string root, ErrorHandler onError, WalkAttributes attributes = WalkAttributes::everyItem);
    // A walk of the rest of a folder another walk handed off: its items
    // are those that walk has not reported.
    DirectoryWalk(FolderRest rest, ErrorHandler onError, WalkAttributes attributes = WalkAttributes::everyItem);
    ~DirectoryWalk();
    DirectoryWalk(const DirectoryWalk&) = delete;
    DirectoryWalk& operator=(const DirectoryWalk&) = delete;

    // False when every item has been reported.
    bool next(WalkItem& item);
    // Leaves out the contents of the folder last reported by next().
    void skipDescendants() { descendPending_ = false; }
    // Gives up the rest of the outermost folder being read, above the
    // innermost one, where entries are read and not reported yet: the
    // largest part of the tree still ahead that can be given. This walk then
    // leaves that rest out. None when no such folder holds such entries.
    std::optional<FolderRest> handOff();

private:
    struct Frame {
        int fd;  // -1 once the rest of the folder was handed off
        std::size_t pathLength;
        std::size_t offset;  // next entry in this frame's buffer
        std::size_t filled;  // bytes of entries in the buffer
    };
    // The kernel's linux_dirent64.
    struct RawEntry {
        std::uint64_t d_ino;
        std::int64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[1];
    };
    static constexpr std::size_t kBufferSize = 32768;

    bool openRoot();
    void descend();
    void pushFrame(int fd);
    void pop();
    const RawEntry* nextEntry(int& error);
    void report(const std::string& path, int error);

    std::string path_;
    std::optional<FolderRest> rest_;  // the handed-off root, until the walk starts
    ErrorHandler onError_;
    WalkAttributes attributes_;
    std::vector<Frame> frames_;
    std::vector<std::vector<char>> buffers_;
    bool started_ = false;
    bool descendPending_ = false;
    std::size_t pendingNameOffset_ = 0;
};

namespace testing {

// Faults injected into every walk of the process, for tests: each function
// gets a path and returns an errno to fail with, or 0. CI runs as root, where
// permissions cannot make a folder unreadable.
struct WalkFaults {
    std::function<int(std::string_view path)> openDirectory;
    std::function<int(std::string_view path)> readAttributes;
};
void setWalkFaults(WalkFaults faults);
void clearWalkFaults();

}  // namespace testing

}  // namespace platform
