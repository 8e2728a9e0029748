#include "clean/engine/clean_records.h"

#include "clean/engine/linux_folders.h"
#include "platform/running_applications.h"
#include "platform/running_programs.h"

#include <algorithm>

QList<CleanActiveApp> CleanActiveApp::current() {
    QList<CleanActiveApp> applications;
    for (const platform::RunningApplication& running : platform::runningApplications()) {
        const bool named = running.localizedName && !running.localizedName->isEmpty();
        applications.append(
            CleanActiveApp{running.bundleIdentifier, named ? *running.localizedName : running.bundleIdentifier});
    }
    // An application started from a terminal or a script has no desktop id;
    // its executable's name still tells which of the catalogues' applications
    // it is. A program run in a Flatpak, or from the snap of one of them, is
    // that sandbox's application alone: Chromium's Flatpak and snap both run
    // a `chrome`, which by its name alone would be Google Chrome.
    const QStringList snaps = CleanScanner::linuxSnapNames();
    for (const platform::RunningProgram& program : platform::runningPrograms()) {
        const QString id = !program.flatpak.isEmpty()     ? program.flatpak
                           : snaps.contains(program.snap) ? program.snap
                                                          : program.name;
        if (!CleanScanner::isLinuxApplicationName(id)) continue;
        const bool listed = std::any_of(applications.cbegin(), applications.cend(),
                                        [&](const CleanActiveApp& app) { return app.id == id; });
        if (!listed) applications.append(CleanActiveApp{id, id});
    }
    // An AppImage is the application itself: a running one is known by its
    // path, which the installer probe gives its file as the owner to look for.
    for (const QString& image : platform::runningAppImages())
        applications.append(CleanActiveApp{image, image.mid(image.lastIndexOf(u'/') + 1)});
    return applications;
}
