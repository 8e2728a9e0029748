/*
 * Records the known cache folders of named applications, Apple services and uv as candidates for
 * cleaning. The places are constant tables and a few literal paths; each add function walks its
 * own and hands every row to the discovery record, keeping nothing between calls. A path relative
 * to the home folder is passed as a plain string, while a full path that came from linuxPaths or
 * from listing a folder is wrapped in FileURL. rowOfApplication reads some of the same tables the
 * other way, from a bundle identifier to a title and group, without looking at the disk, so the
 * order of the rows decides its answer.
 */
#include "clean/engine/fixed_cache_entries.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/linux_folders.h"
#include "platform/file_identity.h"
#include "services/storage.h"

#include <array>
#include <optional>

namespace CleanScanner::FixedCacheEntries {

namespace {

// A null cell means the row has no owning application. Passed straight to fromUtf8 it would give
// an optional that holds an empty string, which reads as an owner with an empty identifier.
std::optional<QString> bundleOf(const char* bundle) {
    if (!bundle) return std::nullopt;
    return QString::fromUtf8(bundle);
}

// A path whose identity cannot be read counts as no directory. The comparison is for equality, so
// kind has to hold the file type alone, without permission bits.
bool isDirectory(const QString& path) {
    const std::optional<FileIdentity> identity = FileIdentity::read(path);
    return identity && identity->kind == S_IFDIR;
}

using LinuxPlaces = std::array<LinuxPlace, 4>;

constexpr std::optional<platform::StandardFolder> cacheFolder = platform::StandardFolder::cache;
constexpr std::optional<platform::StandardFolder> configFolder = platform::StandardFolder::config;
constexpr std::optional<platform::StandardFolder> dataFolder = platform::StandardFolder::data;
// No standard folder: the place is given from the home folder itself, as in Steam's
// ".steam/debian-installation/appcache". It has the same optional type as the three above so that
// it fits the same member of LinuxPlace.
constexpr std::optional<platform::StandardFolder> homeFolder = std::nullopt;

// A row holds neither group nor safety, because addOfficeMailCloudAndBrowser gives every row the
// app group and works the safety out from the path.
struct TitledEntry {
    const char* path;
    const char* title;
    const char* bundle;
    LinuxPlace onLinux{};
};

// An application may have several rows, and rowOfApplication takes the first that names a cache
// folder: com.microsoft.Word gives "Word Cache", since its other row ends in tmp. The size is
// written by hand here and in the tables below. One row too many does not compile, but one too few
// leaves a zeroed row, whose null path and title would reach add as empty strings.
constexpr std::array<TitledEntry, 16> kOfficeMailCloudAndBrowser{{
    {"Library/Containers/com.apple.mail/Data/Library/Mail Downloads", "Mail Downloads", "com.apple.mail"},
    {"Library/Containers/com.microsoft.Word/Data/Library/Caches", "Word Cache", "com.microsoft.Word"},
    {"Library/Containers/com.microsoft.Word/Data/tmp", "Word Temporary Files", "com.microsoft.Word"},
    {"Library/Containers/com.microsoft.Excel/Data/Library/Caches", "Excel Cache", "com.microsoft.Excel"},
    {"Library/Containers/com.microsoft.Excel/Data/tmp", "Excel Temporary Files", "com.microsoft.Excel"},
    {"Library/Containers/com.microsoft.Powerpoint/Data/Library/Caches", "PowerPoint Cache", "com.microsoft.Powerpoint"},
    {"Library/Containers/com.microsoft.Powerpoint/Data/tmp", "PowerPoint Temporary Files", "com.microsoft.Powerpoint"},
    {"Library/Containers/com.microsoft.Outlook/Data/Library/Caches", "Outlook Cache", "com.microsoft.Outlook"},
    {"Library/Containers/com.apple.iWork.Pages/Data/Library/Caches", "Pages Cache", "com.apple.iWork.Pages"},
    {"Library/Containers/com.apple.iWork.Numbers/Data/Library/Caches", "Numbers Cache", "com.apple.iWork.Numbers"},
    {"Library/Containers/com.apple.iWork.Keynote/Data/Library/Caches", "Keynote Cache", "com.apple.iWork.Keynote"},
    {"Library/Caches/com.getdropbox.dropbox", "Dropbox Cache", "com.getdropbox.dropbox"},
    {"Library/Caches/com.box.desktop", "Box Cache", "com.box.desktop"},
    {"Library/Caches/net.imput.helium", "Helium Cache", "net.imput.helium"},
    {"Library/Caches/Yandex/YandexBrowser", "Yandex Browser Cache", "ru.yandex.desktop.yandex-browser"},
    {"Library/Caches/Thunderbird", "Thunderbird Cache", "org.mozilla.thunderbird", {cacheFolder, "thunderbird"}},
}};

// Each name serves as both the folder under Library/Caches and the title shown, so changing one to
// read better would also change the folder looked for.
constexpr std::array<const char*, 27> kAppleServiceCaches{
    "com.apple.helpd",
    "com.apple.parsecd",
    "com.apple.AppleMediaServices",
    "com.apple.nsurlsessiond",
    "com.apple.itunescloudd",
    "com.apple.geoanalyticsd",
    "com.apple.tipsd",
    "com.apple.AMPLibraryAgent",
    "com.apple.amsengagementd",
    "com.apple.assistantd",
    "com.apple.storekitagent",
    "com.apple.python",
    "com.apple.Family-Settings.extension",
    "com.apple.FeatureAccessAgent",
    "com.apple.passd",
    "com.apple.translationd",
    "com.apple.duetexpertd",
    "com.apple.managedappdistributionagent",
    "com.apple.dataaccess.dataaccessd",
    "com.apple.AMPDevicesAgent",
    "com.apple.proactive.eventtracker",
    "com.apple.icloudwebd",
    "com.apple.remindd",
    "com.apple.textunderstandingd",
    "com.apple.feedbacklogger",
    "rea",
    "GeoServices",
};

constexpr std::array<const char*, 3> kAppleContainerCaches{
    "com.apple.photoanalysisd",
    "com.apple.mediaanalysisd",
    "com.apple.quicklook.QuickLookUIService",
};

// There is no safety field: addApplicationCachePairs records the folder in Library/Caches as safe
// and the one in the container for review, for every pair.
struct CachePair {
    const char* name;  // both the cache folder's name and the bundle id
    const char* title;
    CleanGroup group;
};

constexpr std::array<CachePair, 4> kApplicationCachePairs{{
    {"com.openai.chat", "ChatGPT Cache", CleanGroup::ai},
    {"com.openai.codex", "Codex Cache", CleanGroup::ai},
    {"com.anthropic.claudefordesktop", "Claude Cache", CleanGroup::ai},
    {"com.spotify.client", "Spotify Cache", CleanGroup::app},
}};

// Unlike the rows of the first table, each row here states its own group and safety, and both
// apply to its Linux places too.
struct OtherEntry {
    const char* path;
    const char* title;
    const char* bundle;
    CleanGroup group;
    CleanSafety safety;
    // Up to four places. A row that fills fewer leaves the rest value-initialised, and
    // addOtherApplicationCaches passes those to linuxPaths as well.
    LinuxPlaces onLinux{};
};

constexpr CleanGroup app = CleanGroup::app;
constexpr CleanGroup ai = CleanGroup::ai;
constexpr CleanSafety safe = CleanSafety::safe;
constexpr CleanSafety review = CleanSafety::review;

// The bundle is the owner, which need not match the folder's name: com.apple.appstoreagent belongs
// to com.apple.AppStore. A row with a null bundle is recorded without an owner and can never be
// the answer of rowOfApplication.
constexpr std::array<OtherEntry, 31> kOtherApplicationCaches{{
    {"Library/Caches/com.apple.AvatarKit", "Avatar Cache", nullptr, app, safe},
    {"Library/Caches/com.apple.podcasts", "Podcasts Cache", "com.apple.podcasts", app, safe},
    {"Library/Caches/com.apple.appstoreagent", "App Store Cache", "com.apple.AppStore", app, review},
    {"Library/Caches/com.apple.amp.itmstransporter", "com.apple.amp.itmstransporter", nullptr, app, review},
    {"Library/Caches/com.apple.iTunesCloud", "iTunes Cloud Cache", nullptr, app, safe},
    {"Library/Caches/com.apple.bird", "iCloud Drive Cache", nullptr, app, review},
    {"Library/Application Support/CrashReporter", "Crash Reports", nullptr, app, safe},
    {"Library/Application Support/Spotify/PersistentCache", "Spotify Cache", "com.spotify.client", app, review,
     {{{cacheFolder, "spotify"}}}},
    {"Library/Application Support/com.raycast.macos/NodeJS", "Raycast Old Node.js Runtime", "com.raycast.macos", app,
     review},
    {"Library/Caches/Zed", "Zed Cache", "dev.zed.Zed", app, review, {{{cacheFolder, "zed"}}}},
    {"Library/Caches/com.mitchellh.ghostty", "Ghostty Cache", "com.mitchellh.ghostty", app, safe,
     {{{cacheFolder, "ghostty"}}}},
    {"Library/Caches/com.google.GoogleDrive", "Google Drive Cache", "com.google.drivefs", app, review},
    {"Library/Caches/com.microsoft.OneDrive", "OneDrive Cache", "com.microsoft.OneDrive", app, review},
    {"Library/Caches/LarkShell", "Lark Cache", "com.electron.lark", app, safe},
    {"Library/Caches/ru.keepcoder.Telegram", "Telegram Cache", "ru.keepcoder.Telegram", app, review},
    {"Library/Application Support/Adobe/Common/Media Cache Files", "Adobe Media Cache", nullptr, app, review},
    // Valve's package keeps Steam in the data folder, Debian's in
    // ~/.steam/debian-installation; ~/.steam/steam and ~/.steam/root are
    // links to it, never followed. Flathub's Steam and the snap keep theirs
    // in the data folder of the home each is given: ~/.var/app/ID, and the
    // folder all of the snap's revisions share. On Linux each install keeps
    // the shader caches in its library, steamapps/shadercache, beside the
    // games (common), their prefixes (compatdata) and the workshop's
    // downloads, which like the accounts' userdata are never offered.
    {"Library/Application Support/Steam/appcache", "Steam App Cache", "com.valvesoftware.steam", app, safe,
     {{{dataFolder, "Steam/appcache"},
       {homeFolder, ".steam/debian-installation/appcache"},
       {homeFolder, ".var/app/com.valvesoftware.Steam/.local/share/Steam/appcache"},
       {homeFolder, "snap/steam/common/.local/share/Steam/appcache"}}}},
    {"Library/Application Support/Steam/shadercache", "Steam Shader Cache", "com.valvesoftware.steam", app, safe,
     {{{dataFolder, "Steam/steamapps/shadercache"},
       {homeFolder, ".steam/debian-installation/steamapps/shadercache"},
       {homeFolder, ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/shadercache"},
       {homeFolder, "snap/steam/common/.local/share/Steam/steamapps/shadercache"}}}},
    // Looked for in the config folders of VS Code's sandboxes as well.
    {"Library/Application Support/Code/CachedData", "Visual Studio Code Cached Data", "com.microsoft.VSCode", app,
     safe, {{{configFolder, "Code/CachedData"}}}},
    {"Library/Caches/claude-cli-nodejs", "Claude Code Downloads", nullptr, ai, review},
    {"Library/Caches/ChatGPTHelper", "ChatGPT Helper Cache", "com.openai.chat", ai, safe},
    {"Library/Application Support/Claude/Shared Dictionary/cache", "Claude Shared Dictionary Cache",
     "com.anthropic.claudefordesktop", ai, safe},
    {"Library/Application Support/Codex/Shared Dictionary/cache", "Codex Shared Dictionary Cache", "com.openai.codex",
     ai, safe},
    {"Library/Application Support/Codex/Crashpad/pending", "Codex Crash Reports", "com.openai.codex", ai, safe},
    {"Library/Application Support/DoubaoWork/gecko_cache", "DoubaoWork Cache", nullptr, ai, safe},
    {"Library/Application Support/DoubaoWork/sandbox_runtime/downloads", "DoubaoWork Downloads", nullptr, ai, review},
    {"Library/Caches/com.lmstudio.lmstudio", "LM Studio Cache", "com.lmstudio.lmstudio", ai, safe},
    {".qwenworkcn/cache/dws-releases", "QwenWork Downloads", nullptr, ai, review},
    {".cache/github-copilot/project-context", "GitHub Copilot Project Context", nullptr, ai, review},
    {".cache/github-copilot/project-index", "GitHub Copilot Project Index", nullptr, ai, safe},
    {".cache/opencode", "OpenCode Cache", nullptr, ai, review},
}};

// Whether a row's place is a cache folder of its application's own, one in
// ~/Library/Caches or in its container's Library/Caches: the kind of folder
// a Flatpak's cache folder is. A row naming a folder of the application's
// data, such as Steam's appcache, does not describe what a Flatpak keeps
// there.
bool namesCacheFolder(const char* path) {
    // "Library/Caches/Zed" passes by its beginning and
    // "Library/Containers/com.microsoft.Word/Data/Library/Caches" by its end. "Library/Application
    // Support/Steam/appcache" passes neither test. The slash that closes the prefix keeps
    // Library/Caches itself, and names that merely begin like it, from passing as one
    // application's folder.
    const QString place = QString::fromUtf8(path);
    return place.startsWith(QStringLiteral("Library/Caches/")) || place.endsWith(QStringLiteral("/Library/Caches"));
}

// An archive entry holds a Python installation when it has a real "bin"
// folder and a real folder named python... in "lib".
bool holdsPython(Discovery& discovery, const QString& entry) {
    // The test of "bin" comes first because it reads a single path; "lib" is listed only for
    // entries that pass it.
    if (!isDirectory(entry + QStringLiteral("/bin"))) return false;
    for (const QString& item : discovery.children(FileURL{entry + QStringLiteral("/lib")})) {
        // Both halves are needed: a folder lib/python3.12 counts, but a plain file of that name
        // does not, nor does a folder such as lib/pkgconfig.
        if (Storage::lastPathComponent(item).startsWith(QStringLiteral("python")) && isDirectory(item)) return true;
    }
    return false;
}

}  // namespace

void addOfficeMailCloudAndBrowser(Discovery& discovery, const QStringList& cacheHomes) {
    for (const TitledEntry& entry : kOfficeMailCloudAndBrowser) {
        // The safety rests on the path's text alone, so any row added later whose path contains
        // "Mail Downloads" is left for review too.
        const QString path = QString::fromUtf8(entry.path);
        // Mail attachments are the user's own files, not a cache.
        const CleanSafety safety =
            path.contains(QStringLiteral("Mail Downloads")) ? CleanSafety::review : CleanSafety::safe;
        discovery.add(path, QString::fromUtf8(entry.title), CleanGroup::app, safety, bundleOf(entry.bundle));
        // The Linux places are recorded in addition to the path above, with the same title, safety
        // and owner. The config homes are worked out for each row because they depend on its
        // bundle, while the cache homes are the caller's and serve all rows.
        for (const QString& onLinux :
             linuxPaths(entry.onLinux, cacheHomes, applicationConfigHomes(bundleOf(entry.bundle))))
            discovery.add(FileURL{onLinux}, QString::fromUtf8(entry.title), CleanGroup::app, safety,
                          bundleOf(entry.bundle));
    }
}

void addAppleServiceCaches(Discovery& discovery) {
    for (const char* name : kAppleServiceCaches) {
        // No bundle identifier is passed, though most of these names look like one, so the
        // candidates carry no owning application.
        discovery.add(QStringLiteral("Library/Caches/") + QString::fromUtf8(name), QString::fromUtf8(name),
                      CleanGroup::app, CleanSafety::safe);
    }
}

void addAppleContainerCaches(Discovery& discovery) {
    for (const char* raw : kAppleContainerCaches) {
        const QString name = QString::fromUtf8(raw);
        // One service has a title of its own; the others are shown by name, as in
        // "com.apple.photoanalysisd Cache".
        const QString title = name == QStringLiteral("com.apple.mediaanalysisd")
                                  ? QStringLiteral("Photos media analysis cache")
                                  : name + QStringLiteral(" Cache");
        // The name appears twice, first as the container and then as the folder inside its
        // Library/Caches. Only that inner folder is recorded, so anything else in the container's
        // Library/Caches stays out of the candidate.
        discovery.add(QStringLiteral("Library/Containers/") + name + QStringLiteral("/Data/Library/Caches/") + name,
                      title, CleanGroup::app, CleanSafety::safe);
    }
}

void addUvArchiveEntries(Discovery& discovery) {
    for (const QString& entry : discovery.children(QStringLiteral(".cache/uv/archive-v0"))) {
        if (!holdsPython(discovery, entry)) continue;
        // The two empty values stand for no owning application and no source label. In place of an
        // owner to check, the UvCache rule makes validate() refuse the entry while a file inside
        // it is open, or when the list of open files could not be had.
        discovery.add(FileURL{entry}, Storage::lastPathComponent(entry) + QStringLiteral(" Cache"), CleanGroup::app,
                      CleanSafety::safe, std::nullopt, std::nullopt, CleanRule::UvCache{});
    }
}

void addUvCache(Discovery& discovery) {
    // With the same rule on the whole folder, one open file anywhere below .cache/uv holds all of
    // it back, while the archive entries recorded on their own are each judged by their own files.
    discovery.add(QStringLiteral(".cache/uv"), QStringLiteral("uv Cache"), CleanGroup::app, CleanSafety::safe,
                  std::nullopt, std::nullopt, CleanRule::UvCache{});
}

void addSafariCaches(Discovery& discovery) {
    const QString title = QStringLiteral("Safari WebKit Cache");
    const QString bundle = QStringLiteral("com.apple.Safari");
    discovery.add(QStringLiteral("Library/Caches/com.apple.Safari/WebKitCache"), title, CleanGroup::app,
                  CleanSafety::safe, bundle);
    // This is the container's whole inner cache folder, not just a WebKitCache inside it, and it
    // is left for review. Both entries share one title, so only the path and the safety tell them
    // apart.
    discovery.add(QStringLiteral("Library/Containers/com.apple.Safari/Data/Library/Caches/com.apple.Safari"), title,
                  CleanGroup::app, CleanSafety::review, bundle);
}

void addApplicationCachePairs(Discovery& discovery) {
    for (const CachePair& pair : kApplicationCachePairs) {
        const QString name = QString::fromUtf8(pair.name);
        const QString title = QString::fromUtf8(pair.title);
        // The name is folder and owner at once: com.spotify.client gives
        // Library/Caches/com.spotify.client, owned by com.spotify.client.
        discovery.add(QStringLiteral("Library/Caches/") + name, title, pair.group, CleanSafety::safe, name);
        // What an application keeps in its container is left for review.
        discovery.add(QStringLiteral("Library/Containers/") + name + QStringLiteral("/Data/Library/Caches/") + name,
                      title, pair.group, CleanSafety::review, name);
    }
}

void addOtherApplicationCaches(Discovery& discovery, const QStringList& cacheHomes) {
    for (const OtherEntry& entry : kOtherApplicationCaches) {
        discovery.add(QString::fromUtf8(entry.path), QString::fromUtf8(entry.title), entry.group, entry.safety,
                      bundleOf(entry.bundle));
        // Worked out once for each row, since it depends on the bundle and not on the place.
        const QStringList configHomes = applicationConfigHomes(bundleOf(entry.bundle));
        // One row can give several candidates with the same title: Steam's two rows each fill all
        // four places, one for each way of installing it.
        for (const LinuxPlace& place : entry.onLinux) {
            for (const QString& onLinux : linuxPaths(place, cacheHomes, configHomes))
                discovery.add(FileURL{onLinux}, QString::fromUtf8(entry.title), entry.group, entry.safety,
                              bundleOf(entry.bundle));
        }
    }
}

std::optional<TitledRow> rowOfApplication(const QString& bundleID) {
    // A null bundle matches nothing. Ignoring case lets "com.valvesoftware.Steam" meet the table's
    // "com.valvesoftware.steam". QLatin1String reads one byte as one character, so the identifiers
    // in the tables have to stay plain ASCII.
    const auto names = [&bundleID](const char* bundle) {
        return bundle && bundleID.compare(QLatin1String(bundle), Qt::CaseInsensitive) == 0;
    };
    for (const TitledEntry& entry : kOfficeMailCloudAndBrowser) {
        // Both conditions must hold in the same row. A row that names the application but not a
        // cache folder is passed over, and the search goes on.
        if (names(entry.bundle) && namesCacheFolder(entry.path))
            return TitledRow{QString::fromUtf8(entry.title), CleanGroup::app};
    }
    // A pair's first folder is the application's folder in ~/Library/Caches.
    for (const CachePair& pair : kApplicationCachePairs) {
        if (names(pair.name)) return TitledRow{QString::fromUtf8(pair.title), pair.group};
    }
    // Searched last, so a pair wins over a row here: com.openai.chat gives "ChatGPT Cache" and
    // never reaches "ChatGPT Helper Cache".
    for (const OtherEntry& entry : kOtherApplicationCaches) {
        if (names(entry.bundle) && namesCacheFolder(entry.path))
            return TitledRow{QString::fromUtf8(entry.title), entry.group};
    }
    return std::nullopt;
}

}  // namespace CleanScanner::FixedCacheEntries
