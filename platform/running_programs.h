#pragma once

#include "platform/running_applications.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// The names of the programs this user runs: the last path component of
// each of this user's processes' executable, each name once. Reads the
// process table (`processTableRoot()`) on the calling thread.
QSet<QString> runningProgramNames();

// A program this user runs: its executable's name; for a program run from
// a snap, the snap's name (snapd mounts each revision of snap NAME at
// /snap/NAME/REVISION, or /var/lib/snapd/snap/NAME/REVISION where /snap is
// only a link to it); for one run in a Flatpak, the Flatpak's id, from the
// FLATPAK_ID that Flatpak sets in its sandbox. Each empty for any other
// program.
struct RunningProgram {
    QString name;
    QString snap;
    QString flatpak;
    friend bool operator==(const RunningProgram&, const RunningProgram&) = default;
};

// Each name, snap and Flatpak of the programs this user runs, once, in no
// order: a program of one name run natively and in a Flatpak is two
// entries. Reads the process table (`processTableRoot()`) on the calling
// thread.
std::vector<RunningProgram> runningPrograms();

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
// runs the same program) are left out: they end with the program. So are
// the programs run from one of `otherSnaps` and those run in any Flatpak
// (see runningPrograms()), which are those sandboxes' applications whatever
// their names.
// The identifier of each is `name`; it has no localized name.
std::vector<RunningApplication> runningProgramProcesses(const QString& name, const QStringList& otherSnaps = {});

// This user's processes whose program runs from the snap `snap`, by the
// rule of runningPrograms(), less the snap's own helpers, in pid order, each
// with its start time; the identifier of each is `snap`, and it has no
// localized name.
std::vector<RunningApplication> runningSnapProcesses(const QString& snap);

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
