#pragma once

#include <QSet>
#include <QString>

namespace platform {

// The names of the programs this user runs: the last path component of
// each of this user's processes' executable, each name once. Reads the
// process table (`processTableRoot()`) on the calling thread.
QSet<QString> runningProgramNames();

// The AppImage files this user runs: for each of this user's processes, the
// path in its APPIMAGE variable (set by the AppImage's runtime for the
// program inside it), and its executable's path when that names an
// ".AppImage" file (any case). Each path once. Reads the process table
// (`processTableRoot()`) on the calling thread.
QSet<QString> runningAppImages();

}  // namespace platform
