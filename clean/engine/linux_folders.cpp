#include "clean/engine/linux_folders.h"

#include "clean/engine/clean_scanner.h"
#include "platform/file_store.h"

#include <QDir>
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

QStringList linuxPaths(const LinuxPlace& place, const QStringList& cacheHomes, const QStringList& configHomes) {
    if (!place.path) return {};
    const QStringList* homes = place.base == platform::StandardFolder::cache    ? &cacheHomes
                               : place.base == platform::StandardFolder::config ? &configHomes
                                                                                : nullptr;
    if (!homes) {
        const std::optional<QString> path = linuxPath(place);
        return path ? QStringList{*path} : QStringList{};
    }
    QStringList paths;
    for (const QString& folder : *homes) paths.append(folder + u'/' + QString::fromUtf8(place.path));
    return paths;
}

namespace {

// How an application is known on Linux: its desktop-file ids and executable
// names as its packages install them, the id of its Flatpak, and the name of
// its snap where the snap is confined to its own folders (a classic snap
// uses the home's own folders and needs no name here). A program run from
// that snap is the application whatever the program's own name.
struct LinuxNames {
    QStringList programs;
    QString flatpak;
    QString snap;
};

const QHash<QString, LinuxNames>& namesByBundle() {
    static const QHash<QString, LinuxNames> names{
        {QStringLiteral("com.google.chrome"),
         {{QStringLiteral("google-chrome"), QStringLiteral("chrome")}, QStringLiteral("com.google.Chrome"), {}}},
        {QStringLiteral("com.google.chrome.canary"),
         {{QStringLiteral("google-chrome-canary"), QStringLiteral("chrome")}, {}, {}}},
        {QStringLiteral("com.microsoft.edgemac"),
         {{QStringLiteral("microsoft-edge"), QStringLiteral("msedge")}, QStringLiteral("com.microsoft.Edge"), {}}},
        // Flathub's Edge gives its beta branch the stable one's id; the beta
        // keeps its own folder inside it.
        {QStringLiteral("com.microsoft.edgemac.beta"),
         {{QStringLiteral("microsoft-edge-beta"), QStringLiteral("msedge")}, QStringLiteral("com.microsoft.Edge"), {}}},
        {QStringLiteral("com.brave.browser"),
         {{QStringLiteral("brave-browser"), QStringLiteral("brave")}, QStringLiteral("com.brave.Browser"),
          QStringLiteral("brave")}},
        {QStringLiteral("com.vivaldi.vivaldi"),
         {{QStringLiteral("vivaldi-stable"), QStringLiteral("vivaldi"), QStringLiteral("vivaldi-bin")},
          QStringLiteral("com.vivaldi.Vivaldi"),
          QStringLiteral("vivaldi")}},
        {QStringLiteral("com.operasoftware.opera"),
         {{QStringLiteral("opera")}, QStringLiteral("com.opera.Opera"), QStringLiteral("opera")}},
        // The snap's program is a `chrome`, the name of Google Chrome's; the
        // snap is known by where its program runs from, and by its desktop id
        // when launched from its desktop file.
        {QStringLiteral("org.chromium.chromium"),
         {{QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("chromium_chromium")},
          QStringLiteral("org.chromium.Chromium"),
          QStringLiteral("chromium")}},
        {QStringLiteral("org.mozilla.firefox"),
         {{QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}, {}, {}}},
        {QStringLiteral("com.microsoft.vscode"),
         {{QStringLiteral("code")}, QStringLiteral("com.visualstudio.code"), {}}},
        {QStringLiteral("com.todesktop.230313mzl4w4u92"), {{QStringLiteral("cursor")}, {}, {}}},
        {QStringLiteral("com.tinyspeck.slackmacgap"),
         {{QStringLiteral("slack")}, QStringLiteral("com.slack.Slack"), QStringLiteral("slack")}},
        {QStringLiteral("com.hnc.discord"),
         {{QStringLiteral("discord"), QStringLiteral("Discord")}, QStringLiteral("com.discordapp.Discord"),
          QStringLiteral("discord")}},
        {QStringLiteral("com.google.antigravity"), {{QStringLiteral("antigravity")}, {}, {}}},
        {QStringLiteral("md.obsidian"), {{QStringLiteral("obsidian")}, QStringLiteral("md.obsidian.Obsidian"), {}}},
        {QStringLiteral("com.logseq.logseq"), {{QStringLiteral("logseq")}, QStringLiteral("com.logseq.Logseq"), {}}},
        {QStringLiteral("dev.vencord.vesktop"),
         {{QStringLiteral("vesktop")}, QStringLiteral("dev.vencord.Vesktop"), {}}},
        {QStringLiteral("ai.elementlabs.lmstudio"), {{QStringLiteral("lm-studio")}, {}, {}}},
        {QStringLiteral("com.valvesoftware.steam"), {{QStringLiteral("steam")}, {}, {}}},
        {QStringLiteral("com.spotify.client"), {{QStringLiteral("spotify")}, {}, {}}},
        // Zed's "zed" is only its command-line launcher; the editor runs as
        // zed-editor.
        {QStringLiteral("dev.zed.zed"), {{QStringLiteral("zed-editor")}, QStringLiteral("dev.zed.Zed"), {}}},
        {QStringLiteral("com.mitchellh.ghostty"), {{QStringLiteral("ghostty")}, {}, {}}},
        {QStringLiteral("org.mozilla.thunderbird"), {{QStringLiteral("thunderbird")}, {}, {}}},
    };
    return names;
}

// The names a running instance of the application can go by: its programs,
// its Flatpak's id, which is also its desktop-file id, and its snap's name.
QStringList runningNames(const LinuxNames& names) {
    QStringList all = names.programs;
    if (!names.flatpak.isEmpty()) all.append(names.flatpak);
    if (!names.snap.isEmpty()) all.append(names.snap);
    return all;
}

// The revision folder that ~/snap/NAME/current leads to, by its own path:
// an entry of the snap's folder that is no link. None when the link is
// missing or leads anywhere else, the folder shared by all revisions
// included.
std::optional<QString> currentSnapRevision(const QString& snap) {
    const QString folder = home() + QStringLiteral("/snap/") + snap;
    const QString current = folder + QStringLiteral("/current");
    const QString revision = QDir::cleanPath(platform::fileBehindLinks(current));
    if (revision == current || !revision.startsWith(folder + u'/')) return std::nullopt;
    const QString name = revision.mid(folder.size() + 1);
    if (name.contains(u'/') || name == QStringLiteral("common")) return std::nullopt;
    return revision;
}

}  // namespace

QStringList sandboxConfigHomes(const QString& bundleID) {
    const LinuxNames names = namesByBundle().value(bundleID.toLower());
    QStringList folders;
    if (!names.flatpak.isEmpty())
        folders.append(home() + QStringLiteral("/.var/app/") + names.flatpak + QStringLiteral("/config"));
    if (!names.snap.isEmpty()) {
        if (const std::optional<QString> revision = currentSnapRevision(names.snap))
            folders.append(*revision + QStringLiteral("/.config"));
    }
    return folders;
}

QStringList applicationConfigHomes(const std::optional<QString>& bundleID) {
    QStringList folders;
    if (const std::optional<QString> config = linuxFolder(platform::StandardFolder::config)) folders.append(*config);
    if (bundleID) folders.append(sandboxConfigHomes(*bundleID));
    return folders;
}

QStringList linuxApplicationNames(const QString& bundleID) {
    const auto names = namesByBundle().constFind(bundleID.toLower());
    return names == namesByBundle().constEnd() ? QStringList{} : runningNames(*names);
}

bool isLinuxApplicationName(const QString& name) {
    for (const LinuxNames& names : namesByBundle()) {
        if (runningNames(names).contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
}

QStringList linuxSnapNames() {
    QStringList snaps;
    for (const LinuxNames& names : namesByBundle()) {
        if (!names.snap.isEmpty()) snaps.append(names.snap);
    }
    return snaps;
}

}  // namespace CleanScanner
