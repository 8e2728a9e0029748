#pragma once

#include <QSet>
#include <QString>

namespace platform {

// The names of the programs this user runs: the last path component of
// each of this user's processes' executable, each name once. Reads the
// process table (`processTableRoot()`) on the calling thread.
QSet<QString> runningProgramNames();

}  // namespace platform
