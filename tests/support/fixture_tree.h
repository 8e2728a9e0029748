#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Small builders of fixture trees in temporary folders. Every helper
// creates missing parent folders and fails the current test on an error.
namespace testsupport {

void makeFolder(const QString& path);
void writeFile(const QString& path, const QByteArray& contents = {});
// A file of `length` bytes with no blocks allocated.
void writeSparseFile(const QString& path, std::int64_t length);
// A file of `length` bytes whose blocks are all allocated (fallocate).
void writeAllocatedFile(const QString& path, std::int64_t length);
void makeHardLink(const QString& target, const QString& link);
void makeSymlink(const QString& target, const QString& link);
// Sets the access and modification times to `secondsSinceEpoch`.
void setTimes(const QString& path, std::int64_t secondsSinceEpoch);
// Whether anything stands at the path, a link to nowhere included.
bool exists(const QString& path);
// A mebibyte, for the sizes of fixture files.
constexpr std::int64_t kMiB = 1024 * 1024;
// A day in seconds, and the wall clock in seconds since 1970, for the
// times of fixture files.
constexpr std::int64_t kDay = 86400;
std::int64_t now();
// st_blocks * 512 of the path, not following links.
std::int64_t allocatedSize(const QString& path);

}  // namespace testsupport
