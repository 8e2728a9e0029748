#pragma once

#include <QString>

#include <cerrno>

namespace testsupport {

// Makes the folder at `path` fail to open with `error` in every walk of the
// process until platform::testing::clearWalkFaults(): CI runs as root, where
// permissions cannot make a folder unreadable.
void failOpening(const QString& path, int error = EACCES);

}  // namespace testsupport
