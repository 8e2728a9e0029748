/*
 * Finds what development tools leave behind and adds each find to a Discovery record with a title,
 * a safety level and, where one applies, the owning application. Fixed tables name the known
 * places; other steps list a folder and judge its entries by name, age, simulator state or whether
 * a project still exists. Where a place has a Linux counterpart, both are offered. The same tables
 * feed developerLinuxTwins, so the probe and the pairs of macOS and Linux folders stay in step.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/editor_workspace.h"
#include "platform/file_name.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/linux_folders.h"
#include "clean/engine/simulator_devices.h"
#include "services/storage.h"
#include "services/storage_listing.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace CleanScanner::Probes {

namespace {

const QString kXcodeBundle = QStringLiteral("com.apple.dt.Xcode");

// One fixed folder, offered as a whole. `path` is relative to the home folder and serves both as
// the place to offer and as the key in developerLinuxTwins.
struct DeveloperCache {
    const char* path;
    const char* title;
    CleanSafety safety;
    // A row that names no place keeps this default. The Linux copy is added only when linuxPath
    // returns a path for it.
    LinuxPlace onLinux{};
};

constexpr CleanSafety safe = CleanSafety::safe;
constexpr CleanSafety review = CleanSafety::review;
constexpr platform::StandardFolder cacheFolder = platform::StandardFolder::cache;
constexpr platform::StandardFolder dataFolder = platform::StandardFolder::data;

// The size must grow with the rows: one row too many does not compile, while one too few leaves an
// entry with a null path. Two rows can lead to one folder, as pip's do where the Linux cache
// folder is ~/.cache; CleanDiscoveryPlan::merge then keeps the earlier.
constexpr std::array<DeveloperCache, 44> kDeveloperCaches{{
    {"Library/Caches/Homebrew/downloads", "Homebrew Downloads", review, {cacheFolder, "Homebrew/downloads"}},
    {"Library/Caches/org.swift.swiftpm", "SwiftPM Cache", review},
    {"Library/Caches/com.apple.dt.Xcode", "Xcode Cache", safe},
    {"Library/Caches/go-build", "Go Build Cache", safe, {cacheFolder, "go-build"}},
    {"Library/Caches/pip", "pip Cache", safe, {cacheFolder, "pip"}},
    {"Library/Caches/uv", "uv Cache", review},
    {"Library/Developer/CoreSimulator/Caches", "CoreSimulator Caches", review},
    {"Library/Caches/pypoetry/artifacts", "Poetry Artifacts", review, {cacheFolder, "pypoetry/artifacts"}},
    {"Library/Caches/pypoetry/cache", "Poetry Cache", review, {cacheFolder, "pypoetry/cache"}},
    {".bun/install/cache", "Bun Cache", review},
    {".cache/typescript", "TypeScript Cache", safe},
    {".cache/prettier", "Prettier Cache", safe},
    {".cache/electron", "Electron Downloads", review},
    {"Library/Caches/Yarn", "Yarn Cache", safe, {cacheFolder, "yarn"}},
    {"Library/Caches/CocoaPods", "CocoaPods Cache", safe},
    {"Library/Caches/Google/AndroidStudio", "Android Studio Cache", review},
    {".npm/_cacache", "npm Cache", review},
    {".npm/_logs", "npm Logs", safe},
    {".npm/_prebuilds", "npm Prebuilds", safe},
    {".cache/node/corepack", "Corepack Cache", safe},
    {".cache/prisma", "Prisma Cache", safe},
    {".cache/gh", "GitHub CLI Cache", safe},
    {".cache/pip", "pip Cache", safe},
    {".pnpm-store", "pnpm Store", review},
    {"Library/pnpm/store", "pnpm Store", review, {dataFolder, "pnpm/store"}},
    {".cargo/registry/src", "Cargo Crate Sources", review},
    {".cargo/registry/cache", "Cargo Downloads", safe},
    {".docker/buildx/cache", "Docker Buildx Cache", review},
    {".rustup/downloads", "Rustup Downloads", safe},
    {".rustup/tmp", "Rustup Temporary Files", safe},
    {"Library/Caches/node-gyp", "node-gyp Cache", safe, {cacheFolder, "node-gyp"}},
    {".node-gyp", "node-gyp Headers", review},
    {"Library/Caches/deno", "Deno Cache", review},
    {".cache/deno", "Deno Cache", review},
    {"Library/Caches/composer", "Composer Cache", safe, {cacheFolder, "composer"}},
    {".composer/cache", "Composer Cache", safe},
    {"Library/Caches/org.carthage.CarthageKit", "Carthage Cache", safe},
    {".dartServer", "Dart Analysis Server Cache", safe},
    {"Library/Caches/com.github.nicklockwood.SwiftFormat", "SwiftFormat Cache", safe},
    {".android/cache", "Android Cache", safe},
    {"Library/Developer/Xcode/DeviceLogs", "iOS Device Logs", review},
    {"Library/Developer/Xcode/iOS DeviceSupport", "Xcode Device Support", review},
    {"Library/Developer/Xcode/Products", "Xcode Products", review},
    {"Library/Developer/Xcode/UserData/IB Support/Simulator Devices", "Interface Builder Simulator Cache", review},
}};

// The device's name becomes the title of each row, so `type` is what tells its assets, caches and
// logs apart. Several paths may share one type.
struct SimulatorData {
    const char* path;  // inside the device folder
    const char* type;
};

constexpr std::array<SimulatorData, 6> kSimulatorData{{
    {"data/private/var/MobileAsset/AssetsV2", "Simulator system assets"},
    {"data/Library/Application Support/PRBPosterExtensionDataStore", "Simulator caches"},
    {"data/Library/Caches", "Simulator caches"},
    {"data/var/db/diagnostics", "Simulator logs"},
    {"data/var/db/uuidtext", "Simulator logs"},
    {"data/Library/Logs", "Simulator logs"},
}};

// `bundle` serves twice: it finds the editor's Linux config folders and it marks the offered rows
// as belonging to that editor.
struct Editor {
    const char* folder;  // under ~/Library/Application Support
    const char* bundle;
    const char* title;
    // Under the Linux config folder, and under those of the editor's
    // Flatpak and snap (applicationConfigHomes).
    const char* linuxFolder;
};

constexpr std::array<Editor, 2> kEditors{{
    {"Code", "com.microsoft.VSCode", "VS Code Orphaned Workspaces", "Code"},
    {"Cursor", "com.todesktop.230313mzl4w4u92", "Cursor Orphaned Workspaces", "Cursor"},
}};

// Seconds in a week: 7 * 24 * 3600.
constexpr double kDerivedDataAge = 604800;
// The largest workspace.json that is read, in bytes: 131071 passes and 131072 does not.
constexpr qint64 kWorkspaceFileLimit = 131071;

// pnpm's cache is offered by its entries, not as one row of the table.
constexpr const char* kPnpmCache = "Library/Caches/pnpm";
constexpr LinuxPlace kPnpmCacheOnLinux{cacheFolder, "pnpm"};

// Handles the macOS and the Linux cache folder alike, and offers each entry for review under its
// own name.
void addPnpmCache(Discovery& discovery) {
    QStringList roots{home() + u'/' + QLatin1String(kPnpmCache)};
    if (const std::optional<QString> onLinux = linuxPath(kPnpmCacheOnLinux)) roots.append(*onLinux);
    for (const QString& root : roots) {
        for (const QString& entry : discovery.children(FileURL{root})) {
            const QString name = Storage::lastPathComponent(entry);
            // The prefix test leaves out "dlx" as well as a name such as "dlx-1234". Offering the
            // cache folder as one row would take these along.
            if (name.startsWith(QStringLiteral("dlx"))) continue;
            discovery.add(FileURL{entry}, QStringLiteral("pnpm Cache · ") + name, CleanGroup::developer,
                          CleanSafety::review, std::nullopt, QStringLiteral("pnpm Cache"));
        }
    }
}

void addDeveloperCaches(Discovery& discovery) {
    for (const DeveloperCache& cache : kDeveloperCaches) {
        const QString path = QString::fromUtf8(cache.path);
        // The owner is read from the path and not from a column, so a new row with "Xcode" in its
        // path gets the bundle by itself. The test minds case; the CoreSimulator row has no such
        // part and gets none.
        const std::optional<QString> bundle =
            path.contains(QStringLiteral("Xcode")) ? std::optional(kXcodeBundle) : std::nullopt;
        discovery.add(path, QString::fromUtf8(cache.title), CleanGroup::developer, cache.safety, bundle);
        if (const std::optional<QString> onLinux = linuxPath(cache.onLinux))
            discovery.add(FileURL{*onLinux}, QString::fromUtf8(cache.title), CleanGroup::developer, cache.safety, bundle);
    }
}

// Android Studio keeps one cache folder per release on Linux
// (AndroidStudio2024.1 and so on), each the counterpart of the one on macOS.
void addAndroidStudioCaches(Discovery& discovery) {
    // The release is part of the folder's name, so the parent is listed and matched by prefix:
    // AndroidStudio2024.1 is taken, another Google folder is passed over.
    const std::optional<QString> google = linuxPath({cacheFolder, "Google"});
    if (!google) return;
    for (const QString& entry : discovery.children(FileURL{*google})) {
        if (!Storage::lastPathComponent(entry).startsWith(QStringLiteral("AndroidStudio"))) continue;
        discovery.add(FileURL{entry}, QStringLiteral("Android Studio Cache"), CleanGroup::developer,
                      CleanSafety::review);
    }
}

// Build products of projects not built for a week are safe to remove;
// anything newer, or of unknown age, is left for review.
void addDerivedData(Discovery& discovery) {
    // With a cutoff of now minus 604800 seconds, a folder changed 8 days ago (691200) is safe and
    // one changed 6 days ago (518400) is for review.
    const double cutoff = Storage::wallClockNow() - kDerivedDataAge;
    for (const QString& entry : discovery.children(QStringLiteral("Library/Developer/Xcode/DerivedData"))) {
        // The time is that of the entry itself, not of the files deeper inside. A failed lstat
        // leaves `stale` false, which is how an unknown age ends up in review.
        struct stat st {};
        const bool stale =
            ::lstat(platform::fileNameBytes(entry).constData(), &st) == 0 && Storage::modificationTime(st) < cutoff;
        discovery.add(FileURL{entry}, Storage::lastPathComponent(entry), CleanGroup::developer,
                      stale ? CleanSafety::safe : CleanSafety::review, kXcodeBundle,
                      QStringLiteral("Xcode Derived Data"));
    }
}

// Only a shut-down device's data is offered: a running simulator is using it.
void addSimulatorData(Discovery& discovery) {
    for (const QString& device : discovery.children(QStringLiteral("Library/Developer/CoreSimulator/Devices"))) {
        // No name means the device is not in the accepted state or its plist could not be used;
        // either way the whole device is skipped.
        const std::optional<QString> name = simulatorName(device);
        if (!name) continue;
        for (const SimulatorData& data : kSimulatorData) {
            // The rule carries the device folder besides the data path, because the state that
            // makes the data safe to offer is kept in that folder's device.plist.
            discovery.add(FileURL{device + u'/' + QString::fromUtf8(data.path)}, *name, CleanGroup::developer,
                          CleanSafety::safe, std::nullopt, QString::fromUtf8(data.type), CleanRule::Simulator{device});
        }
    }
}

// The whole of a small regular file, read without following a link and
// without waiting on a pipe put in its place; none when it is larger than
// `limit` bytes or cannot be read.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    const int fd =
        ::open(platform::fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qint64 filled = 0;
    struct stat st {};
    // The type is taken from the open descriptor, so it belongs to the very file that is read,
    // even if the path has been replaced since. A pipe opens without waiting and is turned away
    // here.
    bool readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // One read may return less than was asked for, so the loop goes on until the end of the file
    // or a full buffer.
    while (readable && filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        // A signal that interrupts the read is no failure, so the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        // An error discards the bytes read so far, while a result of 0 is the normal end and
        // leaves `readable` true. Half a file is never returned.
        if (got < 0) readable = false;
        if (got <= 0) break;
        filled += got;
    }
    ::close(fd);
    // One byte more than the limit shows the file grew after it was looked at.
    if (!readable || filled > limit) return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

}  // namespace

std::optional<QString> workspaceTarget(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // One value that is not a string rejects the object, even under a key that is not used here. A
    // layout this code does not know therefore never leads to a workspace being offered.
    for (const QJsonValue& value : object) {
        if (!value.isString()) return std::nullopt;
    }
    QJsonValue target = object.value(QStringLiteral("folder"));
    // "workspace" is consulted only when "folder" is missing. A "folder" that is present but
    // unusable ends in none, without a second try.
    if (target.isUndefined()) target = object.value(QStringLiteral("workspace"));
    if (target.isUndefined()) return std::nullopt;
    const QUrl url(target.toString(), QUrl::StrictMode);
    // A project opened over a remote scheme has no local path to check, so its storage is never
    // taken for orphaned.
    if (!url.isValid() || url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

namespace {

// Whether nothing is at `path`. Only a plain "no such item" counts: a place
// that cannot be looked at may still hold the project.
bool isGone(const QString& path) {
    // stat follows links, so a link whose target was deleted counts as gone. ENOTDIR means that a
    // parent of the path is now a file, so nothing can be there either.
    struct stat st {};
    if (::stat(platform::fileNameBytes(path).constData(), &st) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

// The storage an editor keeps for a project that no longer exists under the
// home folder.
bool isOrphanedWorkspace(const QString& workspace) {
    const QString file = workspace + QStringLiteral("/workspace.json");
    struct stat st {};
    // Size and type are checked before the file is opened, and readSmallFile checks both again on
    // the opened file, which may have changed in between. Every doubt on the way returns false, so
    // the storage is kept.
    if (::lstat(platform::fileNameBytes(file).constData(), &st) != 0) return false;
    if (st.st_size > kWorkspaceFileLimit || !S_ISREG(st.st_mode)) return false;
    const std::optional<QByteArray> contents = readSmallFile(file, kWorkspaceFileLimit);
    if (!contents) return false;
    const std::optional<QString> target = workspaceTarget(*contents);
    // Outside the home folder a project on a drive that is not mounted would look just like a
    // deleted one. The slash keeps /home/u2 from counting as inside /home/u.
    if (!target || !target->startsWith(home() + u'/')) return false;
    return isGone(*target);
}

// Both the macOS folder and each Linux config folder are listed for an editor. Its title also
// serves as the type, since the entries' own names do not say which project they belonged to.
void addOrphanedWorkspaces(Discovery& discovery) {
    const QString storage = QStringLiteral("/User/workspaceStorage");
    for (const Editor& editor : kEditors) {
        QStringList folders{home() + QStringLiteral("/Library/Application Support/") +
                            QString::fromUtf8(editor.folder) + storage};
        for (const QString& config : applicationConfigHomes(QString::fromUtf8(editor.bundle)))
            folders.append(config + u'/' + QString::fromUtf8(editor.linuxFolder) + storage);
        const QString title = QString::fromUtf8(editor.title);
        for (const QString& folder : folders) {
            for (const QString& workspace : discovery.children(FileURL{folder})) {
                if (!isOrphanedWorkspace(workspace)) continue;
                discovery.add(FileURL{workspace}, title, CleanGroup::developer, CleanSafety::review,
                              QString::fromUtf8(editor.bundle), title);
            }
        }
    }
}

}  // namespace

// The steps share one record, and CleanDiscoveryPlan::merge keeps the first rule for a path, so
// this order decides which title and safety a folder gets when two steps find it.
void developer(Discovery& discovery) {
    addPnpmCache(discovery);
    addDeveloperCaches(discovery);
    addAndroidStudioCaches(discovery);
    addDerivedData(discovery);
    addSimulatorData(discovery);
    addOrphanedWorkspaces(discovery);
}

}  // namespace CleanScanner::Probes

namespace CleanScanner {

// Pairs each macOS folder, relative to the home folder, with its Linux path. It walks the tables
// the probe uses, so a new row with a Linux place appears here without further work; a place for
// which linuxPath returns nothing is left out.
QList<LinuxTwin> developerLinuxTwins() {
    QList<LinuxTwin> twins;
    const auto add = [&twins](const char* folder, const LinuxPlace& place) {
        if (const std::optional<QString> onLinux = linuxPath(place))
            twins.append({QString::fromUtf8(folder), *onLinux});
    };
    add(Probes::kPnpmCache, Probes::kPnpmCacheOnLinux);
    for (const Probes::DeveloperCache& cache : Probes::kDeveloperCaches) add(cache.path, cache.onLinux);
    return twins;
}

}  // namespace CleanScanner
