#include "platform/trash.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/item_renaming.h"
#include "platform/linux/opened_item.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace platform {

namespace {

using detail::MountPlace;
using detail::OpenedItem;

constexpr std::string_view kInfoSuffix = ".trashinfo";
// Names tried before a move gives up: "NAME", "NAME.2", ... A trash that
// holds this many items of one name is not worth searching further.
constexpr int kNameTries = 1000;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Makes `path` with every missing parent, each new folder private to the
// user: the data folder holds the Trash and more of the user's own files.
int makePrivateFolder(const QString& path) { return makeFolders(path, 0700) ? 0 : errno; }

// The folder `name` inside `parent`, made private when missing, opened
// without following a link. With `checkOwner`, it must belong to this
// user, as a trash on a shared volume must.
Fd openPrivateFolder(int parent, const char* name, int& error, bool checkOwner) {
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        error = errno;
        return Fd();
    }
    Fd fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return Fd();
    }
    if (checkOwner) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::getuid()) {
            error = EACCES;
            return Fd();
        }
    }
    return fd;
}

// A trash's two folders.
struct TrashFolders {
    Fd files;
    Fd info;
};

bool openTrash(int trashFd, TrashFolders& folders, int& error, bool checkOwner) {
    folders.files = openPrivateFolder(trashFd, "files", error, checkOwner);
    if (!folders.files.valid()) return false;
    folders.info = openPrivateFolder(trashFd, "info", error, checkOwner);
    return folders.info.valid();
}

// Whether two items lie on the same mount (either may be its root).
bool sameMount(const MountPlace& a, const MountPlace& b) {
    if (a.device != b.device) return false;
    return !a.mountId || !b.mountId || *a.mountId == *b.mountId;
}

// The mount of the nearest folder of `path` that exists.
std::optional<MountPlace> mountOfNearest(QString path) {
    while (path.startsWith(u'/')) {
        const Fd fd(::open(fileNameBytes(path).constData(), O_PATH | O_CLOEXEC));
        if (fd.valid()) return detail::mountOf(fd.get());
        if (path == QStringLiteral("/")) break;
        path = QFileInfo(path).path();
    }
    return std::nullopt;
}

// The top folder of the file system the item lies on: its parent's
// ancestors are climbed while they stay on the same mount.
Fd topDirectory(const OpenedItem& item, int& error) {
    Fd current(::fcntl(item.parentFd(), F_DUPFD_CLOEXEC, 0));
    if (!current.valid()) {
        error = errno;
        return Fd();
    }
    for (int depth = 0; depth < PATH_MAX / 2; ++depth) {
        const std::optional<MountPlace> here = detail::mountOf(current.get());
        if (!here) break;
        if (here->mountRoot) return current;
        Fd up(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid()) break;
        const std::optional<FileIdentity> hereId = FileIdentity::readAt(current.get(), "");
        const std::optional<FileIdentity> aboveId = FileIdentity::readAt(up.get(), "");
        const std::optional<MountPlace> above = detail::mountOf(up.get());
        // "/" is its own parent.
        if (!hereId || !aboveId || *hereId == *aboveId || !above || !sameMount(*here, *above)) return current;
        current = std::move(up);
    }
    error = ELOOP;
    return Fd();
}

// The trash of another file system: TOPDIR/.Trash/UID when the
// administrator made TOPDIR/.Trash (a sticky folder, not a link), else
// TOPDIR/.Trash-UID.
bool openTopDirectoryTrash(const OpenedItem& item, TrashFolders& folders, int& error) {
    const Fd top = topDirectory(item, error);
    if (!top.valid()) return false;
    const std::string uid = std::to_string(::getuid());
    struct stat shared {};
    if (::fstatat(top.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const Fd sharedFd(::openat(top.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFd.valid()) {
            int ignored = 0;
            const Fd mine = openPrivateFolder(sharedFd.get(), uid.c_str(), ignored, true);
            if (mine.valid() && openTrash(mine.get(), folders, ignored, true)) return true;
        }
    }
    const std::string own = ".Trash-" + uid;
    const Fd mine = openPrivateFolder(top.get(), own.c_str(), error, true);
    return mine.valid() && openTrash(mine.get(), folders, error, true);
}

bool openHomeTrash(TrashFolders& folders, int& error) {
    const QString trash = homeTrashPath();
    if (!trash.startsWith(u'/')) {
        error = ENOENT;
        return false;
    }
    if ((error = makePrivateFolder(trash)) != 0) return false;
    const Fd trashFd(::open(fileNameBytes(trash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trashFd.valid()) {
        error = errno;
        return false;
    }
    return openTrash(trashFd.get(), folders, error, false);
}

// The name tried at `attempt` (from 0): the item's own name, then with
// ".N"; cut, on a character boundary where it can be, so that the name with
// ".trashinfo" still fits in NAME_MAX.
std::string trashName(const std::string& name, int attempt) {
    const std::string suffix = attempt == 0 ? std::string() : "." + std::to_string(attempt + 1);
    const std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    std::string base = name;
    if (base.size() > room) {
        std::size_t cut = room;
        // Not inside a UTF-8 sequence: back off its continuation bytes.
        for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80; ++back) --cut;
        base.resize(cut);
    }
    return base + suffix;
}

TrashMove failedMove(int error) {
    TrashMove move;
    move.error = errorText(error);
    return move;
}

}  // namespace

QByteArray trashInfoText(const QString& original, const QDateTime& deleted) {
    return QByteArrayLiteral("[Trash Info]\nPath=") + fileNameBytes(original).toPercentEncoding("/") +
           QByteArrayLiteral("\nDeletionDate=") +
           deleted.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

std::optional<QString> trashInfoOriginalPath(const QByteArray& text, const QString& topDir) {
    bool inSection = false;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith('[')) {
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection || !line.startsWith("Path=")) continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(line.mid(5));
        if (bytes.isEmpty() || bytes.contains('\0')) return std::nullopt;
        const QString path = fileNameText(bytes);
        if (path.startsWith(u'/')) return path;
        if (topDir.isEmpty()) return std::nullopt;
        return QDir::cleanPath(topDir + u'/' + path);
    }
    return std::nullopt;
}

bool isTrashFilesLocation(const QString& location, const QString& dataHome, uid_t uid) {
    if (!location.startsWith(u'/') || QDir::cleanPath(location) != location) return false;
    const QFileInfo item(location);
    const QFileInfo files(item.path());
    if (item.fileName().isEmpty() || files.fileName() != QStringLiteral("files")) return false;
    const QString trash = files.path();
    if (trash == QDir::cleanPath(dataHome) + QStringLiteral("/Trash")) return true;
    const QString user = QString::number(uid);
    const QFileInfo trashInfo(trash);
    if (trashInfo.fileName() == QStringLiteral(".Trash-") + user) return true;
    return trashInfo.fileName() == user && QFileInfo(trashInfo.path()).fileName() == QStringLiteral(".Trash");
}

TrashMove moveToTrash(const QString& path, const std::optional<FileIdentity>& expected) {
    const OpenedItem item = OpenedItem::open(path);
    if (const std::optional<ItemOutcome> refusal = item.failure(expected)) {
        TrashMove move;
        move.refusal = refusal->refusal;
        move.error = refusal->refusal == ItemRefusal::none || refusal->refusal == ItemRefusal::changed
                         ? (item.error() != 0 ? errorText(item.error()) : refusal->reason)
                         : refusal->reason;
        return move;
    }

    // The home trash takes what lies on its own mount; anything else goes
    // to the trash of its own file system, never copied across.
    TrashFolders folders;
    int error = 0;
    const std::optional<MountPlace> homeMount = mountOfNearest(homeTrashPath());
    if (homeMount && sameMount(*homeMount, item.mount())) {
        if (!openHomeTrash(folders, error)) {
            TrashMove move;
            move.error = QStringLiteral("The Trash could not be reached: %1 cannot be used (%2).")
                             .arg(homeTrashPath(), errorText(error));
            return move;
        }
        const std::optional<MountPlace> trashMount = detail::mountOf(folders.files.get());
        if (!trashMount || !sameMount(*trashMount, item.mount())) return failedMove(EXDEV);
    } else if (!openTopDirectoryTrash(item, folders, error)) {
        return failedMove(error != 0 ? error : EXDEV);
    }

    const QByteArray info = trashInfoText(fileNameText(item.path()), QDateTime::currentDateTime());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = trashName(item.name(), attempt);
        const std::string infoName = name + std::string(kInfoSuffix);
        const Fd infoFd(
            ::openat(folders.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd.valid()) {
            // Only a name in use is worth another try; anything else (a name
            // too long, a read-only volume, no free inodes) will not change.
            if (errno == EEXIST) continue;
            return failedMove(errno);
        }
        if (!writeAll(infoFd.get(), info) || ::fsync(infoFd.get()) != 0) {
            const int failure = errno;
            ::unlinkat(folders.info.get(), infoName.c_str(), 0);
            return failedMove(failure);
        }
        const int renamed =
            renameWithoutReplacing(item.parentFd(), item.name().c_str(), folders.files.get(), name.c_str());
        if (renamed == 0) {
            TrashMove move;
            move.moved = true;
            char location[PATH_MAX];
            const std::string fdPath = "/proc/self/fd/" + std::to_string(folders.files.get());
            const ssize_t length = ::readlink(fdPath.c_str(), location, sizeof location - 1);
            if (length > 0) move.location = fileNameText(std::string_view(location, static_cast<std::size_t>(length))) +
                                            u'/' + fileNameText(name);
            return move;
        }
        ::unlinkat(folders.info.get(), infoName.c_str(), 0);
        if (renamed == EEXIST) continue;
        return failedMove(renamed);
    }
    return failedMove(EEXIST);
}

}  // namespace platform
