#include "clean/engine/removal_guards.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/linux_folders.h"

#include "platform/machine_readings.h"
#include "platform/tool_processes.h"
#include "services/applications.h"
#include "services/storage.h"
#include "services/system_command.h"
#include "services/whitelist.h"

#include <QDir>

#include <unistd.h>

#include <array>
#include <initializer_list>

namespace CleanScanner {

namespace {

// Places that look like caches but hold what the user or a tool would
// have to rebuild at great cost, or that the system itself keeps in use.
constexpr std::array<const char*, 27> kProtectedRelativePatterns{
    "Library/Caches/com.apple.FontRegistry*",
    "Library/Caches/com.apple.spotlight*",
    "Library/Caches/com.apple.Spotlight*",
    "Library/Caches/CloudKit*",
    "Library/Caches/kitty",
    "Library/Caches/pypoetry/virtualenvs*",
    "Library/Caches/org.R-project.R/R/renv",
    "Library/Caches/pnpm/dlx*",
    "Library/Caches/llama.cpp",
    "Library/Caches/Buzz",
    "Library/Caches/Homebrew/api",
    ".yarn/berry/cache",
    ".m2/repository",
    "Library/Caches/ms-playwright*",
    "Library/Caches/camoufox*",
    "Library/Caches/Cypress*",
    ".gradle/caches",
    ".gradle/daemon",
    ".ollama/models",
    "Library/Caches/com.nssurge.surge-mac",
    "Library/Application Support/com.nssurge.surge-mac",
    "Library/Caches/JetBrains*",
    "Library/Caches/com.jetbrains.toolbox*",
    "Library/Caches/tealdeer/tldr-pages",
    "Library/Application Support/JetBrains*",
    "Library/Caches/com.apple.finder",
    "Library/Mobile Documents*",
};

// The same places where their tools keep them on Linux, under the
// platform's folders. The places that only macOS has need no twin.
struct LinuxProtectedPattern {
    platform::StandardFolder base;
    const char* pattern;
};

constexpr std::array<LinuxProtectedPattern, 13> kLinuxProtectedPatterns{{
    {platform::StandardFolder::cache, "kitty"},
    {platform::StandardFolder::cache, "pypoetry/virtualenvs*"},
    {platform::StandardFolder::cache, "R/renv"},
    {platform::StandardFolder::cache, "pnpm/dlx*"},
    {platform::StandardFolder::cache, "llama.cpp"},
    {platform::StandardFolder::cache, "Buzz"},
    {platform::StandardFolder::cache, "Homebrew/api"},
    {platform::StandardFolder::cache, "ms-playwright*"},
    {platform::StandardFolder::cache, "camoufox*"},
    {platform::StandardFolder::cache, "Cypress*"},
    {platform::StandardFolder::cache, "JetBrains*"},
    {platform::StandardFolder::cache, "tealdeer/tldr-pages"},
    {platform::StandardFolder::data, "JetBrains*"},
}};

// A cache under the home folder and the tools that write into it while
// they run.
struct CacheProcesses {
    const char* folder;
    std::initializer_list<const char*> processes;
};

const std::array<CacheProcesses, 15>& cacheProcesses() {
    static const std::array<CacheProcesses, 15> rows{{
        {"Library/Caches/go-build", {"go"}},
        {"go/pkg/mod", {"go"}},
        {".cargo/registry", {"cargo", "rustc"}},
        {".gradle", {"java"}},
        {"Library/Caches/pnpm", {"pnpm"}},
        {".pnpm-store", {"pnpm"}},
        {"Library/pnpm/store", {"pnpm"}},
        {".npm", {"npm", "npx"}},
        {"Library/Caches/Yarn", {"yarn"}},
        {".bun", {"bun"}},
        {"Library/Developer/Xcode/DerivedData", {"xcodebuild", "swift-frontend"}},
        {"Library/Caches/org.swift.swiftpm", {"swift-build", "swift-package"}},
        {"Library/Caches/CocoaPods", {"pod"}},
        {"Library/Caches/pip", {"pip", "pip3"}},
        {".cache/pip", {"pip", "pip3"}},
    }};
    return rows;
}

std::optional<CleanActiveApp> runningTool(const QString& path, const QString& folder,
                                          std::initializer_list<const char*> processes, const QSet<QString>& running) {
    if (path != folder && !path.startsWith(folder + u'/')) return std::nullopt;
    for (const char* process : processes) {
        const QString name = QLatin1String(process);
        if (running.contains(name)) return CleanActiveApp{QStringLiteral("process:") + name, name};
    }
    return std::nullopt;
}

}  // namespace

QStringList protectedPatterns() {
    const QString base = home() + u'/';
    QStringList patterns;
    patterns.reserve(static_cast<qsizetype>(kProtectedRelativePatterns.size()));
    for (const char* relative : kProtectedRelativePatterns) patterns.append(base + QLatin1String(relative));
    const std::optional<QString> cache = linuxFolder(platform::StandardFolder::cache);
    const std::optional<QString> data = linuxFolder(platform::StandardFolder::data);
    for (const LinuxProtectedPattern& twin : kLinuxProtectedPatterns) {
        const std::optional<QString>& folder = twin.base == platform::StandardFolder::cache ? cache : data;
        if (!folder) continue;
        const QString pattern = *folder + u'/' + QLatin1String(twin.pattern);
        if (!patterns.contains(pattern)) patterns.append(pattern);
    }
    return patterns;
}

bool isProtected(const QString& url, const QStringList& exclusions) {
    return isProtectedBySpelled(url, TirnWhitelist::withLinkSpellings(exclusions));
}

bool isProtectedBySpelled(const QString& url, const QStringList& spelledExclusions) {
    const QString path = QDir::cleanPath(url);
    return TirnWhitelist::protects(path, protectedPatterns()) ||
           TirnWhitelist::protects(path, TirnWhitelist::patterns()) ||
           TirnWhitelist::protects(path, spelledExclusions);
}

std::optional<CleanActiveApp> busyTool(const QString& url, const QSet<QString>& running) {
    const QString path = QDir::cleanPath(url);
    const QString base = home() + u'/';
    // A row's tool works in the same cache where Linux keeps it: the Linux
    // place of every catalogue folder inside the row's folder, taken from
    // the catalogue itself so that no row is left without its place.
    const QList<LinuxTwin> twins = developerLinuxTwins();
    for (const CacheProcesses& row : cacheProcesses()) {
        const QString folder = QLatin1String(row.folder);
        if (auto tool = runningTool(path, base + folder, row.processes, running)) return tool;
        for (const LinuxTwin& twin : twins) {
            if (twin.macFolder != folder && !twin.macFolder.startsWith(folder + u'/')) continue;
            if (auto tool = runningTool(path, twin.onLinux, row.processes, running)) return tool;
        }
    }
    return std::nullopt;
}

QSet<QString> processNamesFromPs(const QString& output) {
    QSet<QString> names;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) names.insert(Storage::lastPathComponent(line));
    return names;
}

QSet<QString> runningProcessNames() {
    // The status is not looked at: whatever ps managed to print still names
    // processes that run.
    const SystemCommand::Output output =
        SystemCommand::run(QStringLiteral("/bin/ps"),
                           {QStringLiteral("-x"), QStringLiteral("-U"), QString::number(::getuid()),
                            QStringLiteral("-o"), QStringLiteral("comm=")},
                           3.0);
    // Tools run by node (npm, npx, pnpm, yarn, corepack) are all "node" to
    // ps; the platform names them by the script they run.
    return processNamesFromPs(output.text) + platform::userToolNames();
}

std::optional<QString> installedApplication(const QString& bundleID) {
    for (const AppRecord& app : Storage::applications()) {
        if (app.bundleID && app.bundleID->compare(bundleID, Qt::CaseInsensitive) == 0) return app.url;
    }
    return std::nullopt;
}

std::optional<std::int64_t> freeSpace() {
    const std::optional<platform::VolumeCapacity> capacity = platform::volumeCapacity(home());
    if (!capacity) return std::nullopt;
    return capacity->available;
}

}  // namespace CleanScanner
