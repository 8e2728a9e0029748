#pragma once

#include <QString>

namespace DisplayPath {

// A path inside the home folder written as "~/" and the rest; any other
// path, the home folder itself included, unchanged. Used wherever a path is
// shown.
QString of(const QString& path);

}  // namespace DisplayPath
