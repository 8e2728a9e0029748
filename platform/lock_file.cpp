#include "platform/lock_file.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <utility>

namespace platform {

LockLook lookAtLock(const QString& path, qsizetype maxBytes) {
    const QByteArray native = fileNameBytes(path);
    LockLook look;
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0) {
        look.error = errno;
        look.kind = errno == ENOENT ? LockLook::Kind::missing : LockLook::Kind::unknown;
        return look;
    }
    look.stamp = fileStampOf(named);
    look.ofAnotherAccount = named.st_uid != ::geteuid();
    if (S_ISLNK(named.st_mode)) {
        look.kind = LockLook::Kind::link;
        return look;
    }
    if (!S_ISREG(named.st_mode)) {
        look.kind = LockLook::Kind::notRegular;
        return look;
    }
    // Never through a link put there since, never waiting on a pipe.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        look.error = errno;
        // Replaced or removed since the first look: looked at again next time.
        if (errno == ENOENT || errno == ELOOP)
            look.kind = LockLook::Kind::missing;
        // Only a refusal of the file itself makes it unreadable; this
        // process out of descriptors or memory says nothing of the lock.
        else if (errno == EACCES || errno == EPERM)
            look.kind = LockLook::Kind::unreadable;
        else
            look.kind = LockLook::Kind::unknown;
        return look;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        look.kind = LockLook::Kind::missing;
        return look;
    }
    look.kind = LockLook::Kind::file;
    look.stamp = fileStampOf(opened);
    if (opened.st_size > maxBytes) {
        look.tooLarge = true;
        ::close(fd);
        return look;
    }
    // One byte past the limit shows a file that grew since its size was read.
    look.start.resize(maxBytes + 1);
    qsizetype filled = 0;
    while (filled < look.start.size()) {
        const ssize_t got =
            ::read(fd, look.start.data() + filled, static_cast<std::size_t>(look.start.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += got;
    }
    ::close(fd);
    look.tooLarge = filled > maxBytes;
    look.start.truncate(look.tooLarge ? 0 : filled);
    return look;
}

int makeLock(const QString& path, const QByteArray& content) {
    const QByteArray native = fileNameBytes(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // Held before anything is written, as QLockFile holds its own: whoever
    // finds it half written and means to break it finds it held. Readable
    // by all whatever the umask, so that a window of another account
    // sharing the file can tell a live holder from a dead one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, 0644) != 0 || !writeAll(fd, content)) {
        const int error = errno;
        releaseLock(path, fd);
        errno = error;
        return -1;
    }
    return fd;
}

void releaseLock(const QString& path, int fd) {
    const QByteArray native = fileNameBytes(path);
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(native.constData(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(native.constData());
    ::close(fd);
}

namespace {

std::function<void()>& beforeGuardedRemoval() {
    static std::function<void()> hook;
    return hook;
}

// Opens the guard `guard`, made when missing. -1 with `error` when it
// cannot be: 0 when something other than a regular file stands there.
int openGuard(const QByteArray& guard, int& error) {
    error = 0;
    // Made by the first process that needs it; any other opens it. Another
    // kind of item is never opened: a pipe would hold the open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat named {};
        if (::lstat(guard.constData(), &named) == 0 && !S_ISREG(named.st_mode)) return -1;
        int fd = ::open(guard.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Readable by all whatever the umask, as a lock is, so that a
            // window of another account that shares the file can take it.
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
        fd = ::open(guard.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Another account's, which this one may only read: a descriptor
        // for reading holds a flock as well.
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            fd = ::open(guard.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue;
        if (fd < 0) {
            error = errno == ELOOP || errno == EISDIR ? 0 : errno;
            return -1;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) return fd;
        ::close(fd);
        return -1;
    }
    error = ENOENT;
    return -1;
}

}  // namespace

QString lockGuardPath(const QString& path) { return path + QStringLiteral(".guard"); }

GuardedRemoval removeUnderGuard(const QString& path, const FileStamp& judged) {
    int error = 0;
    const int guard = openGuard(fileNameBytes(lockGuardPath(path)), error);
    if (guard < 0) return {GuardedRemoval::Outcome::guardRefused, error};
    GuardedRemoval result;
    const QByteArray native = fileNameBytes(path);
    struct stat named {};
    if (::flock(guard, LOCK_EX | LOCK_NB) != 0) {
        result = {errno == EWOULDBLOCK ? GuardedRemoval::Outcome::guardHeld : GuardedRemoval::Outcome::guardRefused,
                  errno};
    } else if (::lstat(native.constData(), &named) != 0) {
        result = {errno == ENOENT ? GuardedRemoval::Outcome::gone : GuardedRemoval::Outcome::refused, errno};
    } else if (fileStampOf(named) != judged) {
        // Removed and made again since it was judged: another process's
        // lock now, perhaps a live one.
        result = {GuardedRemoval::Outcome::gone, 0};
    } else {
        if (const std::function<void()>& hook = beforeGuardedRemoval()) hook();
        if (::unlink(native.constData()) != 0)
            result = {errno == ENOENT ? GuardedRemoval::Outcome::gone : GuardedRemoval::Outcome::refused, errno};
    }
    // Closing lets go of the guard.
    ::close(guard);
    return result;
}

bool processEnded(std::int64_t pid) {
    if (pid <= 0) return false;
    // Past the largest id a process can have: no process has it.
    if (pid > std::numeric_limits<pid_t>::max()) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::int64_t secondsSinceWritten(const FileStamp& stamp) {
    return static_cast<std::int64_t>(::time(nullptr)) - stamp.modifiedNanoseconds / 1'000'000'000;
}

namespace LockFileTesting {

void setBeforeGuardedRemoval(std::function<void()> hook) { beforeGuardedRemoval() = std::move(hook); }

}  // namespace LockFileTesting

}  // namespace platform
