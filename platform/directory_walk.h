#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// A depth-first walk of a folder tree in pre-order, without following links
// and across mount points, hidden items included. The root itself is not
// reported. A folder is entered on the call after it was reported unless
// skipDescendants() was called for it. Errors opening or reading a folder go
// to the error handler and the walk goes on.
class DirectoryWalk {
public:
    using ErrorHandler = std::function<void(const std::string& path, int error)>;

    DirectoryWalk(std::string root, ErrorHandler onError, WalkAttributes attributes = WalkAttributes::everyItem);
    ~DirectoryWalk();
    DirectoryWalk(const DirectoryWalk&) = delete;
    DirectoryWalk& operator=(const DirectoryWalk&) = delete;

    // False when every item has been reported.
    bool next(WalkItem& item);
    // Leaves out the contents of the folder last reported by next().
    void skipDescendants() { descendPending_ = false; }

private:
    struct Frame {
        int fd;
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
