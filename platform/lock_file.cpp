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

UnheldRemoval removeIfStill(const QString& path, const FileStamp& judged) {
    const QByteArray native = fileNameBytes(path);
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0)
        return {errno == ENOENT ? UnheldRemoval::Outcome::gone : UnheldRemoval::Outcome::refused, errno};
    if (fileStampOf(named) != judged) return {UnheldRemoval::Outcome::gone, 0};
    if (::unlink(native.constData()) != 0)
        return {errno == ENOENT ? UnheldRemoval::Outcome::gone : UnheldRemoval::Outcome::refused, errno};
    return {};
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

}  // namespace platform
