#include "clean/engine/clean_records.h"

#include "platform/running_applications.h"

QList<CleanActiveApp> CleanActiveApp::current() {
    QList<CleanActiveApp> applications;
    for (const platform::RunningApplication& running : platform::runningApplications()) {
        const bool named = running.localizedName && !running.localizedName->isEmpty();
        applications.append(
            CleanActiveApp{running.bundleIdentifier, named ? *running.localizedName : running.bundleIdentifier});
    }
    return applications;
}
