#include "clean/engine/linux_folders.h"

#include "clean/engine/clean_scanner.h"

#include <QHash>

namespace CleanScanner {

std::optional<QString> linuxFolder(platform::StandardFolder kind) { return platform::standardFolderInHome(kind); }

std::optional<QString> linuxPath(const LinuxPlace& place) {
    if (!place.path) return std::nullopt;
    const std::optional<QString> base = place.base ? linuxFolder(*place.base) : std::optional(home());
    if (!base) return std::nullopt;
    return *base + u'/' + QString::fromUtf8(place.path);
}

QStringList applicationCacheHomes(Discovery& discovery) {
    QStringList folders;
    if (const std::optional<QString> cache = linuxFolder(platform::StandardFolder::cache)) folders.append(*cache);
    for (const QString& snap : discovery.children(QStringLiteral("snap")))
        folders.append(snap + QStringLiteral("/common/.cache"));
    return folders;
}

QStringList linuxPaths(const LinuxPlace& place, const QStringList& cacheHomes) {
    if (!place.path) return {};
    if (place.base != platform::StandardFolder::cache) {
        const std::optional<QString> path = linuxPath(place);
        return path ? QStringList{*path} : QStringList{};
    }
    QStringList paths;
    for (const QString& cacheHome : cacheHomes) paths.append(cacheHome + u'/' + QString::fromUtf8(place.path));
    return paths;
}

namespace {

const QHash<QString, QStringList>& namesByBundle() {
    // Each application's desktop-file ids (its package's and its Flatpak's)
    // and the names of its executables, as its Linux packages install them.
    static const QHash<QString, QStringList> names{
        {QStringLiteral("com.google.chrome"), {QStringLiteral("google-chrome"), QStringLiteral("chrome")}},
        {QStringLiteral("com.google.chrome.canary"), {QStringLiteral("google-chrome-canary"), QStringLiteral("chrome")}},
        {QStringLiteral("com.microsoft.edgemac"),
         {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.Edge"), QStringLiteral("msedge")}},
        {QStringLiteral("com.microsoft.edgemac.beta"), {QStringLiteral("microsoft-edge-beta"), QStringLiteral("msedge")}},
        {QStringLiteral("com.brave.browser"), {QStringLiteral("brave-browser"), QStringLiteral("brave")}},
        {QStringLiteral("com.vivaldi.vivaldi"),
         {QStringLiteral("vivaldi-stable"), QStringLiteral("vivaldi"), QStringLiteral("vivaldi-bin")}},
        {QStringLiteral("com.operasoftware.opera"), {QStringLiteral("opera")}},
        {QStringLiteral("org.chromium.chromium"),
         {QStringLiteral("chromium"), QStringLiteral("chromium-browser")}},
        {QStringLiteral("org.mozilla.firefox"),
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
        {QStringLiteral("com.microsoft.vscode"),
         {QStringLiteral("code"), QStringLiteral("com.visualstudio.code")}},
        {QStringLiteral("com.todesktop.230313mzl4w4u92"), {QStringLiteral("cursor")}},
        {QStringLiteral("com.tinyspeck.slackmacgap"), {QStringLiteral("slack"), QStringLiteral("com.slack.Slack")}},
        {QStringLiteral("com.hnc.discord"), {QStringLiteral("discord"), QStringLiteral("com.discordapp.Discord"),
                                               QStringLiteral("Discord")}},
        {QStringLiteral("com.google.antigravity"), {QStringLiteral("antigravity")}},
        {QStringLiteral("md.obsidian"), {QStringLiteral("obsidian"), QStringLiteral("md.obsidian.Obsidian")}},
        {QStringLiteral("com.logseq.logseq"), {QStringLiteral("logseq"), QStringLiteral("com.logseq.Logseq")}},
        {QStringLiteral("dev.vencord.vesktop"), {QStringLiteral("vesktop"), QStringLiteral("dev.vencord.Vesktop")}},
        {QStringLiteral("ai.elementlabs.lmstudio"), {QStringLiteral("lm-studio")}},
        {QStringLiteral("com.valvesoftware.steam"), {QStringLiteral("steam")}},
        {QStringLiteral("com.spotify.client"), {QStringLiteral("spotify")}},
        // Zed's "zed" is only its command-line launcher; the editor runs as
        // zed-editor.
        {QStringLiteral("dev.zed.zed"), {QStringLiteral("zed-editor"), QStringLiteral("dev.zed.Zed")}},
        {QStringLiteral("com.mitchellh.ghostty"), {QStringLiteral("ghostty")}},
        {QStringLiteral("org.mozilla.thunderbird"), {QStringLiteral("thunderbird")}},
    };
    return names;
}

}  // namespace

QStringList linuxApplicationNames(const QString& bundleID) { return namesByBundle().value(bundleID.toLower()); }

bool isLinuxApplicationName(const QString& name) {
    for (const QStringList& names : namesByBundle()) {
        if (names.contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace CleanScanner
