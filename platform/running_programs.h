#pragma once

#include "platform/running_applications.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

// The names of the programs this user runs: the last path component of
// each of this user's processes' executable, each name once. Reads the
// process table (`processTableRoot()`) on the calling thread.
QSet<QString> runningProgramNames();

// The AppImage files this user runs, each path once: for each of this
// user's processes, its executable's path when that names an ".AppImage"
// file (any case), else the path in its APPIMAGE variable when its
// executable lies inside the image's mount, the APPDIR variable (both set by
// the AppImage's runtime for the program inside it). A process that only
// inherited the variables from the program, such as a server started from
// its terminal, runs no image. Reads the process table (`processTableRoot()`)
// on the calling thread.
QSet<QString> runningAppImages();

// This user's processes whose program is named `name`, by the same rule,
// in pid order, each with its start time so that terminate() reaches only
// that very process. The program's own helpers (a process whose parent
// runs the same program) are left out: they end with the program.
// The identifier of each is `name`; it has no localized name.
std::vector<RunningApplication> runningProgramProcesses(const QString& name);

// This user's processes that run the AppImage file at `image`, by the rule
// of runningAppImages(), less the image's own helpers (a process whose parent is one of
// them). In pid order, each with its start time so that terminate() reaches
// only that very process; the identifier of each is `image`, and it has no
// localized name.
std::vector<RunningApplication> runningAppImageProcesses(const QString& image);

namespace testing {
// Replaces, for the whole process until cleared with {}, what
// runningProgramProcesses() finds: tests of callers point it at processes of
// their own, so that no program the user runs is ever asked to quit.
using ProgramProcesses = std::function<std::vector<RunningApplication>(const QString& name)>;
void setRunningProgramProcesses(ProgramProcesses processes);
}  // namespace testing

}  // namespace platform
