#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The application bundle that holds an executable: its nearest enclosing
// folder whose name ends with ".app", or none for a program outside any
// bundle.
std::optional<QString> enclosingAppBundle(const QString& executablePath);

// The bundle folders of this user's running applications, one per bundle,
// read from the process table. Programs outside any bundle are left out.
QStringList runningApplicationBundles();

// The process table read from `procRoot` (a /proc-like tree), for tests
// and for runningApplicationBundles().
QStringList runningApplicationBundles(const QString& procRoot);

// The /proc-like tree the process table is read from: "/proc", or the
// fixture a test set.
QString processTableRoot();

// Whether a name in the process table is a process's folder (all digits).
bool isProcessId(const char* name);

// This program's own bundle: the ".app" folder that holds the running
// executable, else the executable's folder.
QString ownBundlePath();

namespace testing {
// Reads the process table from a fixture tree in place of /proc until
// cleared with an empty root. Only tests call it.
void setProcessTableRoot(const QString& root);
}  // namespace testing

}  // namespace platform
