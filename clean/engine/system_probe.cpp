/*
 * Fills a scan's Discovery with system places and places other tools own, from old logs and crash
 * reports to snapshots and virtual disks. One entry point runs the sources in a fixed order, and
 * the Discovery is the only state they share. Places known by path go through Discovery::add,
 * while logs, snapshots and iCloud Drive are appended as finished rules. An empty or failed
 * listing adds nothing and lets the later sources run. Plain strings given to the Discovery are
 * relative paths; a full path is wrapped in FileURL.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/clean_scanner.h"
#include "clean/engine/linux_folders.h"
#include "clean/engine/orphaned_data.h"
#include "clean/engine/system_logs.h"
#include "platform/file_identity.h"
#include "platform/system_root.h"
#include "services/system_command.h"

#include <sys/stat.h>

namespace CleanScanner::Probes {

namespace {

constexpr double kCrashReportDays = 7;
constexpr double kSnapshotListingSeconds = 3;

struct TitledPlace {
    const char* path;
    const char* title;
    // The same cache under the Linux cache folder: the freedesktop
    // thumbnail cache is the platform's own, as Quick Look's is on macOS.
    const char* cacheOnLinux = nullptr;
};

constexpr TitledPlace kPreviewCaches[] = {
    {"Library/Caches/com.apple.iconservices.store", "Icon Cache"},
    {"Library/Caches/com.apple.QuickLook.thumbnailcache", "Quick Look Thumbnails", "thumbnails"},
};

constexpr TitledPlace kSystemFolders[] = {
    {"/Library/Caches", "System Caches"},
    {"/Library/Logs/DiagnosticReports", "System Diagnostic Reports"},
};

// Large places that other tools own: shown for their size, never removed
// here.
constexpr TitledPlace kOtherToolsPlaces[] = {
    {"Library/Application Support/MobileSync/Backup", "iPhone or iPad Backups"},
    {"Library/Containers/com.docker.docker/Data/vms", "Docker Virtual Disks"},
    {"Parallels", "Parallels Virtual Machines"},
    {"Library/Developer/CoreSimulator/Volumes", "Simulator Runtimes"},
    {".ollama/models", "Ollama Models"},
    {".cache/lm-studio/models", "LM Studio Models"},
    {".lmstudio/models", "LM Studio Models"},
};

// Looks only at the last path component, so a dot in a folder name cannot count as an extension.
bool isCrashReportExtension(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // -1 means no dot and 0 a name that only starts with one, so ".ips" is refused.
    // "App.crash.IPS" passes, as the text after its last dot is lowered to "ips".
    if (dot <= 0) return false;
    const QString extension = name.mid(dot + 1).toLower();
    return extension == u"ips" || extension == u"crash" || extension == u"hang" || extension == u"diag" ||
           extension == u"spin";
}

// False also when no identity could be read, so a path that has vanished counts as no kind at all.
bool hasKind(const QString& path, mode_t kind) {
    const auto identity = FileIdentity::read(path);
    return identity && identity->kind == kind;
}

void addCrashReports(Discovery& discovery) {
    for (const QString& child : discovery.children(QStringLiteral("Library/Logs/DiagnosticReports"))) {
        if (!old(child, kCrashReportDays)) continue;
        if (!isCrashReportExtension(child)) continue;
        // A folder named like a report, such as "x.crash", passes the name test and is dropped
        // here.
        if (!hasKind(child, S_IFREG)) continue;
        discovery.add(FileURL{child}, QStringLiteral("Crash Report · ") + child.mid(child.lastIndexOf(u'/') + 1),
                      CleanGroup::system, CleanSafety::safe, std::nullopt, QStringLiteral("Crash Reports"));
    }
}

// Local snapshots are named by the backup tool; nothing is read from the
// disk for them.
void addSnapshots(Discovery& discovery) {
    const SystemCommand::Output output = SystemCommand::run(
        QStringLiteral("/usr/bin/tmutil"), {QStringLiteral("listlocalsnapshots"), QStringLiteral("/")},
        kSnapshotListingSeconds);
    // On a non-zero status the text is not parsed, so a failed run lists no snapshots rather than
    // some of them.
    if (output.status != 0) return;
    for (const QString& line : output.text.split(u'\n', Qt::SkipEmptyParts)) {
        // Drops heading lines, which are not snapshot names.
        if (!line.startsWith(QStringLiteral("com.apple.TimeMachine."))) continue;
        // The path is only the name behind a "/", giving each snapshot its own key; no file lies
        // there. The rule is therefore marked managed.
        discovery.rules.append(CleanRule{u'/' + line, line, CleanGroup::system, CleanSafety::managed, std::nullopt,
                                         QStringLiteral("Local Time Machine Snapshots"), CleanRule::File{}});
    }
}

}  // namespace

void systemAndManaged(Discovery& discovery) {
    const QList<SystemLogFile> logs = CleanSystemLogs::scan();
    if (!logs.isEmpty()) {
        // All logs share one rule, which carries the list itself; its path is just the folder they
        // are shown under.
        discovery.rules.append(CleanRule{CleanSystemLogs::rootOf(logs), QStringLiteral("System Logs"), CleanGroup::system,
                                         CleanSafety::safe, std::nullopt, std::nullopt, CleanRule::SystemLogs{logs}});
    }

    addCrashReports(discovery);

    const std::optional<QString> linuxCache = linuxFolder(platform::StandardFolder::cache);
    for (const TitledPlace& place : kPreviewCaches) {
        discovery.add(QString::fromUtf8(place.path), QString::fromUtf8(place.title), CleanGroup::system,
                      CleanSafety::review);
        // Needs both a Linux name and a Linux cache folder. The icon cache has no such name, so it
        // is offered at its macOS path alone.
        if (place.cacheOnLinux && linuxCache)
            discovery.add(FileURL{*linuxCache + u'/' + QString::fromUtf8(place.cacheOnLinux)},
                          QString::fromUtf8(place.title), CleanGroup::system, CleanSafety::review);
    }
    for (const TitledPlace& place : kSystemFolders) {
        discovery.add(FileURL{platform::systemPath(QString::fromUtf8(place.path))}, QString::fromUtf8(place.title),
                      CleanGroup::system, CleanSafety::managed);
    }

    const QString cloudDrive = home() + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs");
    // This rule bypasses Discovery::add, so the folder's presence is tested here first.
    if (hasKind(cloudDrive, S_IFDIR)) {
        discovery.rules.append(CleanRule{cloudDrive, QStringLiteral("iCloud Drive downloads"), CleanGroup::managed,
                                         CleanSafety::managed, std::nullopt, std::nullopt, CleanRule::File{}});
    }

    addSnapshots(discovery);

    for (const TitledPlace& place : kOtherToolsPlaces) {
        discovery.add(QString::fromUtf8(place.path), QString::fromUtf8(place.title), CleanGroup::managed,
                      CleanSafety::managed);
    }
}

}  // namespace CleanScanner::Probes
