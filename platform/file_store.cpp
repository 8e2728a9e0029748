#include "platform/file_store.h"

#include "platform/file_name.h"

#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= written;
    }
    return true;
}

bool makeFolders(const QString& path, mode_t mode) {
    const QByteArray native = fileNameBytes(path);
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native[end] != '/') continue;
        const QByteArray prefix = native.left(end);
        if (::mkdir(prefix.constData(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool appendToFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(fileNameBytes(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

namespace {

// The new file of a replacement is named ".NAME.velmoret-new-" and twelve
// random letters and digits: hidden, and a name nobody gives a file of
// their own, so that left-overs of a writer that was killed can be removed
// by their name.
constexpr char kNewFileMark[] = ".velmoret-new-";
constexpr int kNewFileRandomLength = 12;
constexpr char kNewFileAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray newFileName(const QByteArray& target) {
    QByteArray random(kNewFileRandomLength, Qt::Uninitialized);
    for (char& c : random) c = kNewFileAlphabet[QRandomGenerator::global()->bounded(int(sizeof kNewFileAlphabet) - 1)];
    const QByteArray folder = folderOf(target);
    return (folder == "/" ? folder : folder + '/') + '.' + nameOf(target) + kNewFileMark + random;
}

bool isNewFileOf(const QByteArray& name, const QByteArray& targetName) {
    const QByteArray stem = '.' + targetName + kNewFileMark;
    if (!name.startsWith(stem) || name.size() != stem.size() + kNewFileRandomLength) return false;
    for (qsizetype i = stem.size(); i < name.size(); ++i)
        if (!std::strchr(kNewFileAlphabet, name[i]) || name[i] == 0) return false;
    return true;
}

int& folderSyncError() {
    static int error = 0;
    return error;
}

int& readOnlyLockError() {
    static int error = 0;
    return error;
}

// Takes an exclusive flock without waiting. NFS takes one only through a
// descriptor open for writing (EBADF through one open for reading only).
int lockWithoutWaiting(int fd, bool readOnly) {
    if (readOnly && readOnlyLockError() != 0) {
        errno = readOnlyLockError();
        return -1;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

// A rename is kept after a power cut only once the folder that holds the
// name is written out too. 0 when it is, or when the folder cannot be
// synced at all (not opened, a file system that cannot sync a folder),
// which keeps the rename as it would have anyway; else the errno of a sync
// that failed to write it out (EIO, ENOSPC, EDQUOT).
int syncFolderOf(const QByteArray& path) {
    const int fd = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (folderSyncError() != 0) error = folderSyncError();
    return error == EIO || error == ENOSPC || error == EDQUOT ? error : 0;
}

// Writes `bytes` to a new file beside `target` and renames it over
// `target`; `mode`, when given, is the new file's permissions. The new
// file's stamp, which the rename leaves as it is. A folder sync that fails
// after the rename is told apart, never as a failed replacement: the new
// file already stands at the name, and a writer told it failed would tell
// its user a change was not made that every reader now sees.
Replacement replaceWith(const QByteArray& target, const QByteArray& bytes, std::optional<mode_t> mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = newFileName(target);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {};
        struct stat st {};
        const bool written = writeAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0 &&
                             ::fstat(fd, &st) == 0;
        if (::close(fd) == 0 && written && ::rename(temporary.constData(), target.constData()) == 0)
            return {fileStampOf(st), syncFolderOf(target)};
        // errno says why, for the caller's notice.
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        return {};
    }
    return {};
}

// Where the links starting at `path` lead: the first name that is not a
// link (which need not exist). None for a loop or a chain too long.
std::optional<QByteArray> linkEnd(QByteArray path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length <= 0 || length >= target.size()) return std::nullopt;
        target.truncate(length);
        // A relative target is read from the link's own folder.
        if (!target.startsWith('/')) target = path.left(path.lastIndexOf('/') + 1) + target;
        path = target;
    }
    return std::nullopt;
}

// The file `held` (opened for reading as `path`) opened again for writing,
// for a file system that locks only through such a descriptor. -1 with
// errno when it cannot be (ENOENT: no longer that file).
int openAgainForWriting(const QByteArray& path, const struct stat& held) {
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != held.st_dev || opened.st_ino != held.st_ino) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

}  // namespace

bool replaceFile(const QString& path, const QByteArray& bytes) {
    return replaceWith(fileNameBytes(path), bytes, std::nullopt).stamp.has_value();
}

Replacement replaceFileKeepingMode(const QString& path, const QByteArray& bytes) {
    const QByteArray target = fileNameBytes(path);
    struct stat st {};
    std::optional<mode_t> mode;
    if (::stat(target.constData(), &st) == 0) mode = st.st_mode & 07777;
    return replaceWith(target, bytes, mode);
}

Replacement replaceFileThroughLinks(const QString& path, const QByteArray& bytes) {
    const std::optional<QString> target = endOfLinks(path);
    if (!target) return {};
    return replaceFileKeepingMode(*target, bytes);
}

int removeLeftNewFiles(const QString& path) {
    const QByteArray target = fileNameBytes(path);
    const QByteArray folder = folderOf(target);
    const QByteArray name = nameOf(target);
    DIR* listing = ::opendir(folder.constData());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray child(entry->d_name);
        struct stat st {};
        if (!isNewFileOf(child, name) || ::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

UnheldRemoval removeUnheldFile(const QString& path, const FileStamp& judged) {
    const QByteArray native = fileNameBytes(path);
    // Read-only, so that a file of another account that the folder lets us
    // remove can still be opened; never followed through a link, never
    // waiting on a pipe.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {errno == ENOENT ? UnheldRemoval::Outcome::gone : UnheldRemoval::Outcome::refused, errno};
    UnheldRemoval result;
    int writable = -1;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        result = {UnheldRemoval::Outcome::refused, EINVAL};
    } else if (fileStampOf(held) != judged) {
        // Made again since it was judged: its maker may not have locked it yet.
        result = {UnheldRemoval::Outcome::gone, 0};
    } else if (lockWithoutWaiting(fd, true) != 0 &&
               (errno != EBADF || (writable = openAgainForWriting(native, held)) < 0 ||
                lockWithoutWaiting(writable, false) != 0)) {
        // Only a lock another process has makes it held; a file system that
        // gives no lock at all, or a file that cannot be opened for writing
        // where one is needed, is refused with the reason.
        const int error = errno;
        if (error == EWOULDBLOCK)
            result = {UnheldRemoval::Outcome::held, error};
        else if (error == ENOENT || error == ELOOP)
            result = {UnheldRemoval::Outcome::gone, 0};
        else
            result = {UnheldRemoval::Outcome::refused, error};
    } else if (::lstat(native.constData(), &named) != 0 || named.st_dev != held.st_dev ||
               named.st_ino != held.st_ino) {
        // Removed and made again by another process since it was opened.
        result = {UnheldRemoval::Outcome::gone, 0};
    } else if (::unlink(native.constData()) != 0) {
        result = {errno == ENOENT ? UnheldRemoval::Outcome::gone : UnheldRemoval::Outcome::refused, errno};
    }
    if (writable >= 0) ::close(writable);
    ::close(fd);
    return result;
}

QString fileBehindLinks(const QString& path) {
    const std::optional<QByteArray> end = linkEnd(fileNameBytes(path));
    return end ? fileNameText(std::string_view(end->constData(), static_cast<std::size_t>(end->size()))) : path;
}

std::optional<QString> endOfLinks(const QString& path) {
    const std::optional<QByteArray> end = linkEnd(fileNameBytes(path));
    if (!end) {
        errno = ELOOP;
        return std::nullopt;
    }
    return fileNameText(std::string_view(end->constData(), static_cast<std::size_t>(end->size())));
}

int hardLink(const QString& from, const QString& to) {
    return ::link(fileNameBytes(from).constData(), fileNameBytes(to).constData()) == 0 ? 0 : errno;
}

namespace {

// Large enough that a file of hundreds of megabytes is read in few calls,
// small enough that no file is ever held whole.
constexpr std::size_t kCopyPiece = 64 * 1024;

// Reads from `fd` until `buffer` is full or the file ends. The bytes read;
// -1 with errno on a read error.
ssize_t readPiece(int fd, QByteArray& buffer) {
    qsizetype filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + filled, static_cast<std::size_t>(buffer.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

// Opens the regular file `path` for reading, never through a link, never
// waiting on a pipe; `st` its status. -1 with errno (EINVAL: not a regular
// file) when it cannot be.
int openRegular(const QByteArray& path, struct stat& st) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Copies what `in` holds from where it stands into `out`, then syncs
// `out`. 0 when done, else the errno.
int copyBytes(int in, int out) {
    QByteArray buffer(kCopyPiece, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = readPiece(in, buffer);
        if (got < 0) return errno;
        if (got == 0) break;
        if (!writeAll(out, QByteArray::fromRawData(buffer.constData(), got))) return errno;
    }
    return ::fsync(out) == 0 ? 0 : errno;
}

}  // namespace

int copyToNewFile(const QString& from, const QString& to) {
    struct stat st {};
    const int in = openRegular(fileNameBytes(from), st);
    if (in < 0) return errno;
    const int out = ::open(fileNameBytes(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           st.st_mode & 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = copyBytes(in, out);
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    // Never a copy cut short left under the name.
    if (error != 0) ::unlink(fileNameBytes(to).constData());
    return error;
}

int copyInPlace(const QString& path) {
    const QByteArray native = fileNameBytes(path);
    struct stat st {};
    const int in = openRegular(native, st);
    if (in < 0) return errno;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QByteArray temporary = newFileName(native);
        const int out =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0666);
        if (out < 0) {
            error = errno;
            continue;
        }
        // The permissions of the file it stands in for, whatever the umask.
        error = ::fchmod(out, st.st_mode & 0777) == 0 ? copyBytes(in, out) : errno;
        if (::close(out) != 0 && error == 0) error = errno;
        if (error == 0 && ::rename(temporary.constData(), native.constData()) != 0) error = errno;
        // A copy cut short (a full disk) goes; the name keeps the file it had.
        if (error != 0) ::unlink(temporary.constData());
        break;
    }
    ::close(in);
    return error;
}

bool sameBytes(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    const int one = openRegular(fileNameBytes(a), first);
    if (one < 0) return false;
    const int other = openRegular(fileNameBytes(b), second);
    if (other < 0) {
        ::close(one);
        return false;
    }
    bool same = first.st_size == second.st_size;
    QByteArray left(kCopyPiece, Qt::Uninitialized);
    QByteArray right(kCopyPiece, Qt::Uninitialized);
    while (same) {
        const ssize_t got = readPiece(one, left);
        const ssize_t also = readPiece(other, right);
        if (got < 0 || got != also) {
            same = false;
        } else if (got == 0) {
            break;
        } else {
            same = std::memcmp(left.constData(), right.constData(), static_cast<std::size_t>(got)) == 0;
        }
    }
    ::close(other);
    ::close(one);
    return same;
}

std::optional<FileStamp> fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return fileStampOf(st);
}

std::optional<std::int64_t> fileChangedNanoseconds(const QString& path) {
    struct stat st {};
    if (::stat(fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

std::optional<std::int64_t> fileSize(const QString& path) {
    struct stat st {};
    if (::stat(fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(fileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool renameFile(const QString& from, const QString& to) {
    return ::rename(fileNameBytes(from).constData(), fileNameBytes(to).constData()) == 0;
}

bool removeFile(const QString& path) {
    return ::unlink(fileNameBytes(path).constData()) == 0 || errno == ENOENT;
}

namespace FileStoreTesting {

void setFolderSyncError(int error) { folderSyncError() = error; }

void setReadOnlyLockError(int error) { readOnlyLockError() = error; }

}  // namespace FileStoreTesting

}  // namespace platform
