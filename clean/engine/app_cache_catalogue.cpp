#include "platform/file_name.h"
#include "clean/engine/clean_probes.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/fixed_cache_entries.h"
#include "clean/engine/linux_folders.h"
#include "clean/engine/orphaned_data.h"
#include "clean/engine/path_names.h"
#include "platform/file_identity.h"
#include "services/storage.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace CleanScanner::Probes {

namespace {

struct Browser {
    const char* folder;  // under both ~/Library/Application Support and ~/Library/Caches
    const char* title;
    const char* bundle;
    // Under both the config and the cache folder on Linux, where the browser
    // is made for Linux; the channel's own name (Chrome's data folder takes
    // the channel as a suffix). Also under the config folders of its Flatpak
    // and snap (applicationConfigHomes).
    const char* linuxFolder;
    // Under ~/snap, where the browser's snap keeps its profile for all its
    // revisions, beside or in place of a config folder: Chromium's snap
    // moves its profile there, Brave's points its config home there.
    const char* snapProfile;
};

constexpr std::array<Browser, 11> kChromiumBrowsers{{
    {"Google/Chrome", "Google Chrome", "com.google.Chrome", "google-chrome", nullptr},
    {"Google/Chrome Canary", "Chrome Canary", "com.google.Chrome.canary", "google-chrome-canary", nullptr},
    {"Microsoft Edge", "Microsoft Edge", "com.microsoft.edgemac", "microsoft-edge", nullptr},
    {"Microsoft Edge Beta", "Microsoft Edge Beta", "com.microsoft.edgemac.Beta", "microsoft-edge-beta", nullptr},
    {"BraveSoftware/Brave-Browser", "Brave", "com.brave.Browser", "BraveSoftware/Brave-Browser",
     "brave/common/BraveSoftware/Brave-Browser"},
    {"Vivaldi", "Vivaldi", "com.vivaldi.Vivaldi", "vivaldi", nullptr},
    {"Dia/User Data", "Dia", "company.thebrowser.dia", nullptr, nullptr},
    {"BrowserOS", "BrowserOS", "com.browseros.browseros", nullptr, nullptr},
    {"Opera Software/Opera Stable", "Opera", "com.operasoftware.Opera", "opera", nullptr},
    {"Arc/User Data", "Arc", "company.thebrowser.Browser", nullptr, nullptr},
    {"Chromium", "Chromium", "org.chromium.Chromium", "chromium", "chromium/common/chromium"},
}};

bool isChromiumBrowser(const QString& bundle) {
    return std::any_of(kChromiumBrowsers.cbegin(), kChromiumBrowsers.cend(),
                       [&](const Browser& browser) { return bundle == QString::fromUtf8(browser.bundle); });
}

const QStringList& chromiumCacheFolders() {
    static const QStringList folders{
        QStringLiteral("Cache"),
        QStringLiteral("Code Cache"),
        QStringLiteral("GPUCache"),
        QStringLiteral("DawnGraphiteCache"),
        QStringLiteral("DawnWebGPUCache"),
        QStringLiteral("DawnCache"),
        QStringLiteral("GrShaderCache"),
        QStringLiteral("ShaderCache"),
        QStringLiteral("GraphiteDawnCache"),
        QStringLiteral("GPUPersistentCache"),
        QStringLiteral("component_crx_cache"),
        QStringLiteral("extensions_crx_cache"),
        QStringLiteral("Crashpad/completed"),
    };
    return folders;
}

const QStringList& braveCacheFolders() {
    static const QStringList folders{QStringLiteral("Code Cache"), QStringLiteral("GPUCache")};
    return folders;
}

bool isExtensionCache(const QString& folder) {
    return folder == QStringLiteral("component_crx_cache") || folder == QStringLiteral("extensions_crx_cache");
}

const QString kServiceWorkerCache = QStringLiteral("Service Worker/CacheStorage");

// How an Electron application's cache folder is named in its title.
QString cacheDisplayName(const QString& folder) {
    static const QHash<QString, QString> names{
        {QStringLiteral("Cache"), QStringLiteral("Cache")},
        {QStringLiteral("Code Cache"), QStringLiteral("Code Cache")},
        {QStringLiteral("GPUCache"), QStringLiteral("GPU Cache")},
        {QStringLiteral("GraphiteDawnCache"), QStringLiteral("Graphite Dawn Cache")},
        {QStringLiteral("DawnGraphiteCache"), QStringLiteral("Dawn Cache")},
        {QStringLiteral("DawnWebGPUCache"), QStringLiteral("WebGPU Cache")},
        {kServiceWorkerCache, QStringLiteral("Service Worker Cache")},
    };
    return names.value(folder, folder);
}

struct ElectronApp {
    const char* folder;  // under ~/Library/Application Support
    const char* title;
    const char* bundle;
    CleanGroup group;
    // Under the Linux config folder, for the applications made for Linux
    // (Electron keeps its data in the config folder there), and under the
    // config folders of their Flatpak and snap (applicationConfigHomes).
    const char* linuxFolder;
};

constexpr std::array<ElectronApp, 17> kElectronApps{{
    {"Code", "Visual Studio Code", "com.microsoft.VSCode", CleanGroup::app, "Code"},
    {"Cursor", "Cursor", "com.todesktop.230313mzl4w4u92", CleanGroup::ai, "Cursor"},
    {"Slack", "Slack", "com.tinyspeck.slackmacgap", CleanGroup::app, "Slack"},
    {"discord", "discord", "com.hnc.Discord", CleanGroup::app, "discord"},
    {"Asana", "Asana", "com.electron.asana", CleanGroup::app, nullptr},
    {"Notion", "Notion", "notion.id", CleanGroup::app, nullptr},
    {"com.openai.chat", "ChatGPT", "com.openai.chat", CleanGroup::ai, nullptr},
    {"Claude", "Claude", "com.anthropic.claudefordesktop", CleanGroup::ai, nullptr},
    {"Codex", "Codex", "com.openai.codex", CleanGroup::ai, nullptr},
    {"Antigravity", "Antigravity", "com.google.antigravity", CleanGroup::ai, "Antigravity"},
    {"obsidian", "Obsidian", "md.obsidian", CleanGroup::app, "obsidian"},
    {"Logseq", "Logseq", "com.logseq.logseq", CleanGroup::app, "Logseq"},
    {"vesktop/sessionData", "Vesktop", "dev.vencord.vesktop", CleanGroup::app, "vesktop/sessionData"},
    {"LM Studio", "LM Studio", "ai.elementlabs.lmstudio", CleanGroup::ai, "LM Studio"},
    {"Figma", "Figma", "com.figma.Desktop", CleanGroup::app, nullptr},
    {"Linear", "Linear", "com.linear", CleanGroup::app, nullptr},
    {"Chromium", "Chromium", "org.chromium.Chromium", CleanGroup::app, "chromium"},
}};

const QString kFirefoxBundle = QStringLiteral("org.mozilla.firefox");

// Patterns are compiled once, up front, so that matching never writes to
// the shared object.
QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options = {}) {
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

const QRegularExpression& profilePattern() {
    // Digits as the platform's matcher knows them: any decimal digit.
    static const QRegularExpression pattern =
        compiled(QStringLiteral("^Profile \\d+$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& bundleIdentifierShape() {
    static const QRegularExpression pattern =
        compiled(QStringLiteral("^(?:com|org|net|io|dev|app|ai|co|me)\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern;
}

const QRegularExpression& rotatedLogPattern() {
    static const QRegularExpression pattern =
        compiled(QStringLiteral("\\.log[.-](?:[0-9]|old)|\\.log\\.(?:gz|bz2|xz)$"));
    return pattern;
}

constexpr double kRotatedLogDays = 7;

bool isProfile(const QString& name) {
    return name == QStringLiteral("Default") || profilePattern().match(platform::displayFileName(name)).hasMatch();
}

bool isDirectory(const QString& path) {
    const std::optional<FileIdentity> identity = FileIdentity::read(path);
    return identity && identity->kind == S_IFDIR;
}

// An old log that a log rotation left behind: a real file, untouched for a
// week, named like app.log.1, app.log-old or app.log.gz.
bool isRotatedLog(const QString& path) {
    const std::optional<FileIdentity> identity = FileIdentity::read(path);
    if (!identity || identity->kind != S_IFREG) return false;
    if (!old(path, kRotatedLogDays)) return false;
    return rotatedLogPattern().match(platform::displayFileName(Storage::lastPathComponent(path)).toLower()).hasMatch();
}

void addChromiumBrowsers(Discovery& discovery, const QStringList& cacheHomes) {
    const QString homeFolder = home();
    for (const Browser& browser : kChromiumBrowsers) {
        const QString folder = QString::fromUtf8(browser.folder);
        const QString title = QString::fromUtf8(browser.title);
        const QString bundle = QString::fromUtf8(browser.bundle);
        QStringList roots{homeFolder + QStringLiteral("/Library/Application Support/") + folder,
                          homeFolder + QStringLiteral("/Library/Caches/") + folder};
        // The profile lies in the config folder, in those the browser's
        // Flatpak and snap are given, or in the folder its snap keeps for
        // all revisions; from each, as from the home's own, only the cache
        // folders are taken, never the user's data beside them.
        if (browser.linuxFolder) {
            const QString onLinux = QString::fromUtf8(browser.linuxFolder);
            for (const QString& config : applicationConfigHomes(bundle)) roots.append(config + u'/' + onLinux);
            if (browser.snapProfile)
                roots.append(homeFolder + QStringLiteral("/snap/") + QString::fromUtf8(browser.snapProfile));
            for (const QString& cacheHome : cacheHomes) roots.append(cacheHome + u'/' + onLinux);
        }
        const QStringList& cacheFolders =
            bundle == QStringLiteral("com.brave.Browser") ? braveCacheFolders() : chromiumCacheFolders();
        for (const QString& root : roots) {
            QStringList targets{root};
            for (const QString& entry : discovery.children(FileURL{root})) {
                if (isProfile(Storage::lastPathComponent(entry))) targets.append(entry);
            }
            for (const QString& target : targets) {
                for (const QString& cache : cacheFolders) {
                    discovery.add(FileURL{target + u'/' + cache}, title + u' ' + cache, CleanGroup::app,
                                  CleanSafety::safe, bundle);
                }
            }
        }
    }
}

// Every entry of a Firefox profiles folder is taken as a profile, whatever
// its name.
void addFirefoxProfiles(Discovery& discovery, const FileURL& profiles, const QStringList& cacheFolders) {
    for (const QString& profile : discovery.children(profiles)) {
        for (const QString& cache : cacheFolders) {
            discovery.add(FileURL{profile + u'/' + cache}, QStringLiteral("Firefox ") + cache, CleanGroup::app,
                          CleanSafety::safe, kFirefoxBundle);
        }
    }
}

void addElectronApps(Discovery& discovery) {
    for (const ElectronApp& electron : kElectronApps) {
        QStringList cacheFolders;
        for (const QString& cache : chromiumCacheFolders()) {
            if (electron.group == CleanGroup::ai || !isExtensionCache(cache)) cacheFolders.append(cache);
        }
        cacheFolders.append(kServiceWorkerCache);
        const QString bundle = QString::fromUtf8(electron.bundle);
        QStringList folders{home() + QStringLiteral("/Library/Application Support/") +
                            QString::fromUtf8(electron.folder)};
        // As a Flatpak or a snap the application keeps the same folder in the
        // config folder its sandbox gives it; only the cache folders are
        // taken from there, as from the home's own. A browser's sandboxed
        // profile is its browser row's alone, which takes only the browser's
        // cache folders.
        if (electron.linuxFolder) {
            const std::optional<QString> sandboxed = isChromiumBrowser(bundle) ? std::nullopt : std::optional(bundle);
            for (const QString& config : applicationConfigHomes(sandboxed))
                folders.append(config + u'/' + QString::fromUtf8(electron.linuxFolder));
        }
        const QString title = QString::fromUtf8(electron.title);
        for (const QString& folder : folders) {
            for (const QString& cache : cacheFolders) {
                discovery.add(FileURL{folder + u'/' + cache}, title + u' ' + cacheDisplayName(cache), electron.group,
                              CleanSafety::safe, bundle);
            }
        }
    }
}

bool holdsApplication(Discovery& discovery, const QString& folder) {
    for (const QString& entry : discovery.children(FileURL{folder})) {
        if (pathExtension(entry).toLower() == QStringLiteral("app")) return true;
    }
    return false;
}

bool holdsRecordedRule(const Discovery& discovery, const QString& folder) {
    const QString prefix = folder + u'/';
    for (const CleanRule& rule : discovery.rules) {
        if (rule.url.startsWith(prefix)) return true;
    }
    return false;
}

// The folders of ~/Library/Caches named like a bundle identifier that no
// earlier step covered: left for review, since their owners are unknown.
void addBundleNamedCaches(Discovery& discovery) {
    for (const QString& entry : discovery.children(QStringLiteral("Library/Caches"))) {
        const QString name = Storage::lastPathComponent(entry);
        // The developer catalogue offers the Swift package cache for review.
        if (name == QStringLiteral("org.swift.swiftpm")) continue;
        if (!bundleIdentifierShape().match(platform::displayFileName(name)).hasMatch()) continue;
        if (protectedIdentifier(name)) continue;
        if (name.toLower().startsWith(QStringLiteral("com.apple."))) continue;
        if (holdsRecordedRule(discovery, entry)) continue;
        // An application kept in a cache folder is the user's, not a cache.
        if (holdsApplication(discovery, entry)) continue;
        discovery.add(FileURL{entry}, name, CleanGroup::app, CleanSafety::review, name);
    }
}

// The cache folders of Flatpak applications, ~/.var/app/ID/cache: the
// Linux form of a cache folder named after its application's identifier,
// passed through the same tests. One whose id is that of a catalogued
// application is that application's cache and is shown under its row's
// title and group, when that row names the application's cache folder;
// being the whole cache folder, it stays for review.
void addFlatpakCaches(Discovery& discovery) {
    for (const QString& entry : discovery.children(QStringLiteral(".var/app"))) {
        const QString name = Storage::lastPathComponent(entry);
        if (!bundleIdentifierShape().match(name).hasMatch()) continue;
        if (protectedIdentifier(name)) continue;
        if (name.toLower().startsWith(QStringLiteral("com.apple."))) continue;
        const QString cache = entry + QStringLiteral("/cache");
        if (holdsRecordedRule(discovery, cache)) continue;
        if (holdsApplication(discovery, cache)) continue;
        const std::optional<FixedCacheEntries::TitledRow> row = FixedCacheEntries::rowOfApplication(name);
        discovery.add(FileURL{cache}, row ? row->title : name, row ? row->group : CleanGroup::app,
                      CleanSafety::review, name);
    }
}

void addRotatedLog(Discovery& discovery, const QString& path) {
    discovery.add(FileURL{path}, Storage::lastPathComponent(path), CleanGroup::app, CleanSafety::safe);
}

// Rotated logs directly in ~/Library/Logs and one level below. The crash
// reports are the diagnostics catalogue's.
void addRotatedLogs(Discovery& discovery) {
    for (const QString& entry : discovery.children(QStringLiteral("Library/Logs"))) {
        if (Storage::lastPathComponent(entry) == QStringLiteral("DiagnosticReports")) continue;
        if (isRotatedLog(entry)) addRotatedLog(discovery, entry);
        if (!isDirectory(entry)) continue;
        for (const QString& inner : discovery.children(FileURL{entry})) {
            if (isRotatedLog(inner)) addRotatedLog(discovery, inner);
        }
    }
}

}  // namespace

// The order of the steps matters: `add` refuses what lies below a path
// recorded earlier, and the bundle-named pass skips folders that hold a rule
// of an earlier step.
void appCaches(Discovery& discovery) {
    // A snap keeps in its own cache folder what the application keeps in
    // the platform's, under the same names.
    const QStringList cacheHomes = applicationCacheHomes(discovery);
    addChromiumBrowsers(discovery, cacheHomes);
    // On Linux the profiles stay in ~/.mozilla/firefox and their caches move
    // to the cache folder under the same profile names.
    const QStringList profileCaches{QStringLiteral("cache2"), QStringLiteral("startupCache"),
                                    QStringLiteral("shader-cache")};
    addFirefoxProfiles(discovery, FileURL{home() + QStringLiteral("/Library/Application Support/Firefox/Profiles")},
                       profileCaches);
    addFirefoxProfiles(discovery, FileURL{home() + QStringLiteral("/.mozilla/firefox")}, profileCaches);
    FixedCacheEntries::addOfficeMailCloudAndBrowser(discovery, cacheHomes);
    const QStringList localCaches{QStringLiteral("cache2"), QStringLiteral("startupCache"),
                                  QStringLiteral("thumbnails")};
    addFirefoxProfiles(discovery, FileURL{home() + QStringLiteral("/Library/Caches/Firefox/Profiles")}, localCaches);
    for (const QString& cacheHome : cacheHomes)
        addFirefoxProfiles(discovery, FileURL{cacheHome + QStringLiteral("/mozilla/firefox")}, localCaches);
    addElectronApps(discovery);
    FixedCacheEntries::addAppleServiceCaches(discovery);
    FixedCacheEntries::addAppleContainerCaches(discovery);
    FixedCacheEntries::addUvArchiveEntries(discovery);
    FixedCacheEntries::addUvCache(discovery);
    FixedCacheEntries::addSafariCaches(discovery);
    FixedCacheEntries::addApplicationCachePairs(discovery);
    FixedCacheEntries::addOtherApplicationCaches(discovery, cacheHomes);
    addBundleNamedCaches(discovery);
    addFlatpakCaches(discovery);
    addRotatedLogs(discovery);
}

}  // namespace CleanScanner::Probes
