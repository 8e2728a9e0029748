/*
 * Decides whether three root tasks have work and builds their command lines without running them.
 * resetPermissions() looks at folder ownership, runPeriodic() at the tool and the age of its
 * report, and refreshDnsCache() asks for its command without any check.
 */
#include "maintenance/task_behaviours.h"
#include "platform/file_name.h"
#include "maintenance/task_environment.h"

#include "platform/system_root.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace OptimizeTasks {

namespace {

// Owned by this user and writable by this process.
bool placeInOrder(const QString& path) {
    const QByteArray native = platform::fileNameBytes(path);
    struct stat st {};
    // A place that does not exist counts as out of order, so a missing Library/Preferences also
    // leads to a reset.
    if (::lstat(native.constData(), &st) != 0) return false;
    return st.st_uid == ::getuid() && ::access(native.constData(), W_OK) == 0;
}

}  // namespace

OptimizeResult resetPermissions() {
    const QString places[] = {
        Optimize::home(),
        homeItem(QStringLiteral("Library")),
        homeItem(QStringLiteral("Library/Preferences")),
    };
    for (const QString& place : places) {
        if (!placeInOrder(place)) {
            // The user id is written into the command now, because the command later runs as root,
            // where asking for the id would give 0.
            return {OptimizeOutcome::applied(QStringLiteral("User permissions reset")),
                    QStringLiteral("/usr/sbin/diskutil resetUserPermissions / %1").arg(::getuid())};
        }
    }
    return {OptimizeOutcome::unchanged(QStringLiteral("Home folder permissions are correct")), std::nullopt};
}

OptimizeResult runPeriodic() {
    if (!toolAvailable(QStringLiteral("/usr/sbin/periodic")))
        return {OptimizeOutcome::skipped(QStringLiteral("periodic is not available on this macOS")), std::nullopt};
    // The daily script rewrites its report at every run; a missing report or
    // one without a date means the scripts are due.
    constexpr std::int64_t kSevenDays = 604800;
    const auto report = itemModified(platform::systemPath(QStringLiteral("/var/log/daily.out")));
    // A report six days old skips the run; one exactly seven days old is already due.
    if (report && *report > now().addSecs(-kSevenDays))
        return {OptimizeOutcome::unchanged(QStringLiteral("Periodic maintenance ran in the last 7 days")),
                std::nullopt};
    return {OptimizeOutcome::applied(QStringLiteral("Daily, weekly and monthly scripts ran")),
            QStringLiteral("/usr/sbin/periodic daily weekly monthly")};
}

// The semicolon lets launchctl signal mDNSResponder even when dscacheutil fails.
OptimizeResult refreshDnsCache() {
    return {
        OptimizeOutcome::applied(QStringLiteral("DNS cache refreshed")),
        QStringLiteral("/usr/bin/dscacheutil -flushcache; /bin/launchctl kill SIGHUP system/com.apple.mDNSResponder")};
}

}  // namespace OptimizeTasks
