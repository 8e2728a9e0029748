#include "clean/engine/clean_probes.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/installer_files.h"
#include "clean/engine/linux_folders.h"
#include "clean/engine/path_names.h"
#include "platform/file_identity.h"
#include "platform/system_root.h"
#include "services/storage.h"

#include <QDir>
#include <QSet>

#include <array>

namespace CleanScanner::Probes {

namespace {

// One folder to list and the source name its installers are shown under.
struct InstallerFolder {
    QString path;
    QString source;
    // The depth against which this folder's own depth is judged: that of
    // the home folder for the home's folders; for the shared folder, its own,
    // since it stands where another user's home would.
    qsizetype baseDepth = 0;
};

struct HomeFolder {
    const char* path;
    const char* source;
};

constexpr std::array<HomeFolder, 8> kHomeFolders{{
    {"Downloads", "Downloads"},
    {"Desktop", "Desktop"},
    {"Documents", "Documents"},
    {"Library/Caches/Homebrew/downloads", "Homebrew"},
    {"Library/Mobile Documents/com~apple~CloudDocs/Downloads", "iCloud"},
    {"Library/Containers/com.apple.mail/Data/Library/Mail Downloads", "Mail"},
    {"Library/Group Containers/6N38VWS5BX.ru.keepcoder.Telegram/appstore", "Telegram"},
    {"Downloads/Telegram Desktop", "Telegram"},
}};

// The same places on Linux: the user's own folders as user-dirs.dirs names
// them, and Homebrew's downloads in the cache folder.
struct LinuxFolder {
    platform::StandardFolder base;
    const char* path;  // inside the base folder; empty for the folder itself
    const char* source;
};

constexpr std::array<LinuxFolder, 5> kLinuxFolders{{
    {platform::StandardFolder::downloads, "", "Downloads"},
    {platform::StandardFolder::desktop, "", "Desktop"},
    {platform::StandardFolder::documents, "", "Documents"},
    {platform::StandardFolder::cache, "Homebrew/downloads", "Homebrew"},
    {platform::StandardFolder::downloads, "Telegram Desktop", "Telegram"},
}};

qsizetype depth(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts).size(); }

bool isInstallerFile(const QString& path) {
    const QString extension = pathExtension(path).toLower();
    if (isInstallerExtension(extension)) return true;
    return extension == QStringLiteral("zip") && zipHoldsInstaller(path);
}

// An AppImage is often the very program the user runs from Downloads: it
// is held by itself, running under its own path (CleanActiveApp::current()),
// and is then in use like a running application's cache.
std::optional<QString> appImageOwner(const QString& path) {
    if (pathExtension(path).toLower() != QStringLiteral("appimage")) return std::nullopt;
    return path;
}

}  // namespace

void installers(Discovery& discovery) {
    const QString homeFolder = home();
    const qsizetype homeDepth = depth(homeFolder);
    QList<InstallerFolder> work;
    QSet<QString> listed;
    for (const HomeFolder& folder : kHomeFolders) {
        const QString path = homeFolder + u'/' + QString::fromUtf8(folder.path);
        work.append({path, QString::fromUtf8(folder.source), homeDepth});
        listed.insert(path);
    }
    for (const LinuxFolder& folder : kLinuxFolders) {
        const std::optional<QString> base = linuxFolder(folder.base);
        if (!base) continue;
        const QString inside = QString::fromUtf8(folder.path);
        const QString path = inside.isEmpty() ? *base : *base + u'/' + inside;
        if (listed.contains(path)) continue;
        work.append({path, QString::fromUtf8(folder.source), homeDepth});
        listed.insert(path);
    }
    const QString shared = QDir::cleanPath(platform::systemPath(QStringLiteral("/Users/Shared")));
    work.append({shared, QStringLiteral("Shared"), depth(shared)});
    listed.insert(shared);

    // The list grows while it is walked: subfolders are appended and listed
    // in their turn.
    for (qsizetype next = 0; next < work.size(); ++next) {
        const InstallerFolder folder = work[next];
        const bool looksIntoSubfolders = depth(folder.path) - folder.baseDepth <= 1;
        for (const QString& entry : discovery.children(FileURL{folder.path})) {
            const std::optional<FileIdentity> identity = FileIdentity::read(entry);
            if (!identity) continue;
            if (identity->kind == S_IFDIR) {
                // A folder with an extension is a bundle (an application, a
                // package), never a place where downloads are kept.
                if (!pathExtension(entry).isEmpty() || !looksIntoSubfolders || listed.contains(entry)) continue;
                work.append({entry, folder.source, folder.baseDepth});
                listed.insert(entry);
            } else if (identity->kind == S_IFREG && isInstallerFile(entry)) {
                discovery.add(FileURL{entry}, Storage::lastPathComponent(entry), CleanGroup::installers,
                              CleanSafety::review, appImageOwner(entry),
                              QStringLiteral("Installers · ") + folder.source, CleanRule::File{});
            }
        }
    }
}

}  // namespace CleanScanner::Probes
