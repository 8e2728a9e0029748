#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform {

// One running application of this user, as the desktop knows it.
struct RunningApplication {
    int pid = 0;
    // The identifier of the bundle that holds the executable, else the
    // desktop-file id the program was launched with; never empty.
    QString bundleIdentifier;
    // The name the application shows, translated where it has translations.
    std::optional<QString> localizedName;
};

// This user's running applications by process id. A process counts as an
// application when its executable lies in a bundle with an identifier, or
// when it was launched from a desktop file (a Flatpak id, or the desktop file
// that GIO launched for this very process). A process whose parent is the
// same application is one of its helpers and is left out, so an
// application started twice is listed twice but its children are not.
std::vector<RunningApplication> runningApplications();

// The same, read from `procRoot` (a /proc-like tree).
std::vector<RunningApplication> runningApplications(const QString& procRoot);

}  // namespace platform
