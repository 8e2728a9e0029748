/*
 * Builds the files, folders, links and times that tests need on disk, and reads back existence and
 * allocated size. Paths to be created or changed go through native(), which checks the location
 * before giving the bytes for the system call; nativeWithParent() adds the missing parent folders.
 * A failed ASSERT here ends only the helper, so the calling test runs on unless it checks for the
 * failure itself.
 */
#include "tests/support/fixture_tree.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Spelled in the bytes the path decodes from, so that fixtures can hold
// names that are not UTF-8.
QByteArray native(const QString& path) {
    // Made absolute first, so that a relative path is judged by where it really leads from the
    // current directory.
    requireInsideTemp(QFileInfo(path).absoluteFilePath());
    return platform::fileNameBytes(path);
}

// The path's bytes, once its parent folders are made: the guard comes
// first, so a path outside the temporary directory makes no folder either.
QByteArray nativeWithParent(const QString& path) {
    QByteArray bytes = native(path);
    platform::makeFolders(QFileInfo(path).absolutePath());
    return bytes;
}

}  // namespace

void makeFolder(const QString& path) {
    // Called for its location check alone; the bytes are not needed.
    native(path);
    ASSERT_TRUE(platform::makeFolders(path)) << qPrintable(path);
}

void writeFile(const QString& path, const QByteArray& contents) {
    const int fd = ::open(nativeWithParent(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << qPrintable(path) << ": " << std::strerror(errno);
    const ssize_t written = ::write(fd, contents.constData(), static_cast<std::size_t>(contents.size()));
    ::close(fd);
    ASSERT_EQ(written, contents.size()) << qPrintable(path);
}

void writeSparseFile(const QString& path, std::int64_t length) {
    const int fd = ::open(nativeWithParent(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Sets the length without writing data, so on a file system with holes the file can be long
    // and yet occupy almost no blocks.
    ASSERT_EQ(::ftruncate(fd, length), 0) << std::strerror(errno);
    ::close(fd);
}

void writeAllocatedFile(const QString& path, std::int64_t length) {
    const int fd = ::open(nativeWithParent(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Reserves real blocks for the whole length. The error number is the return value, not errno,
    // so it survives the close before it is checked.
    const int error = ::posix_fallocate(fd, 0, length);
    ::close(fd);
    ASSERT_EQ(error, 0) << std::strerror(error);
}

void makeHardLink(const QString& target, const QString& link) {
    const QByteArray from = native(target);
    ASSERT_EQ(::link(from.constData(), nativeWithParent(link).constData()), 0) << std::strerror(errno);
}

void makeSymlink(const QString& target, const QString& link) {
    // The target is stored as given, unchecked, so a link may point outside the temporary
    // directory, as at /dev/zero, or at nothing.
    ASSERT_EQ(::symlink(platform::fileNameBytes(target).constData(), nativeWithParent(link).constData()), 0)
        << std::strerror(errno);
}

void setTimes(const QString& path, std::int64_t secondsSinceEpoch) {
    const timespec times[2] = {{static_cast<time_t>(secondsSinceEpoch), 0}, {static_cast<time_t>(secondsSinceEpoch), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0) << std::strerror(errno);
}

bool exists(const QString& path) {
    struct stat st {};
    // The link itself is examined, so a dangling symlink still exists.
    return ::lstat(native(path).constData(), &st) == 0;
}

std::int64_t now() { return QDateTime::currentSecsSinceEpoch(); }

std::int64_t allocatedSize(const QString& path) {
    struct stat st {};
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0) return -1;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 16 blocks give
    // 8192 bytes.
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

}  // namespace testsupport
