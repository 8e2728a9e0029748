#include "clean/engine/clean_scan.h"
#include "clean/engine/system_logs.h"

#include "platform/application_bundles.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/proc_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

// A whole scan of a home shaped like a Linux user's, its cache folder moved
// by the environment: every place is found once, under its catalogue row.
class LinuxHomeScan : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
        environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("xdg/cache"))));
        environment.unset("XDG_CONFIG_HOME");
        environment.unset("XDG_DATA_HOME");
    }
    void TearDown() override { platform::testing::setSystemRoot(QString()); }

    // A folder holding one file of `bytes` allocated bytes.
    QString fill(const QString& relative, std::int64_t bytes = 4096) {
        testsupport::writeAllocatedFile(home.file(relative) + QStringLiteral("/data"), bytes);
        return home.file(relative);
    }

    // The report's candidates by path; each path must come once.
    static QHash<QString, CleanCandidate> byPath(const CleanReport& report) {
        QHash<QString, CleanCandidate> candidates;
        for (const CleanCandidate& candidate : report.candidates) {
            EXPECT_FALSE(candidates.contains(candidate.rule.url)) << qPrintable(candidate.rule.url);
            candidates.insert(candidate.rule.url, candidate);
        }
        return candidates;
    }

    // The candidates of a scan made while the processes written under `proc`
    // run.
    static QHash<QString, CleanCandidate> scanWhileRunning(const QString& proc, bool includeInstallers = false) {
        platform::testing::setProcessTableRoot(proc);
        const QList<CleanActiveApp> active = CleanActiveApp::current();
        platform::testing::setProcessTableRoot(QString());
        return byPath(CleanScanner::scan(active, includeInstallers));
    }

    // No candidate is one of `kept`, lies inside one or holds one.
    static void expectNoneKept(const QHash<QString, CleanCandidate>& found, const QStringList& kept) {
        for (const QString& path : found.keys()) {
            for (const QString& folder : kept)
                EXPECT_FALSE(path == folder || path.startsWith(folder + u'/') || folder.startsWith(path + u'/'))
                    << qPrintable(path);
        }
    }

    // `relative` offered as a safe app cache under `title`, with its size,
    // held by the running application `owner` (none when null) and ticked
    // for removal only when none holds it.
    void expectAppCache(const QHash<QString, CleanCandidate>& found, const char* relative, const char* title,
                        const char* owner) const {
        const CleanCandidate* candidate = offered(found, relative, title, CleanGroup::app, CleanSafety::safe);
        if (!candidate) return;
        EXPECT_GT(candidate->bytes, 0) << relative;
        EXPECT_EQ(candidate->owner ? candidate->owner->id : QString(), QString::fromUtf8(owner)) << relative;
        EXPECT_EQ(candidate->selectable(CleanRemoval::trash), !owner) << relative;
    }

    // The candidate offered at `relative` under the row of that title,
    // group and safety; none, after a failure, when it is not offered.
    const CleanCandidate* offered(const QHash<QString, CleanCandidate>& found, const char* relative,
                                  const char* title, CleanGroup group, CleanSafety safety) const {
        const auto at = found.constFind(home.file(QString::fromUtf8(relative)));
        if (at == found.constEnd()) {
            ADD_FAILURE() << "not offered: " << relative;
            return nullptr;
        }
        EXPECT_EQ(at->rule.title, QString::fromUtf8(title)) << relative;
        EXPECT_EQ(at->rule.group, group) << relative;
        EXPECT_EQ(at->rule.safety, safety) << relative;
        return &*at;
    }

    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
};

TEST_F(LinuxHomeScan, OffersEachLinuxPlaceOnceUnderItsRow) {
    struct Expected {
        const char* path;
        const char* title;
        CleanGroup group;
        CleanSafety safety;
    };
    const Expected expected[] = {
        {".config/google-chrome/Default/Cache", "Google Chrome Cache", CleanGroup::app, CleanSafety::safe},
        {".config/google-chrome/Profile 1/Code Cache", "Google Chrome Code Cache", CleanGroup::app,
         CleanSafety::safe},
        {"xdg/cache/google-chrome/Default/Cache", "Google Chrome Cache", CleanGroup::app, CleanSafety::safe},
        {"xdg/cache/google-chrome/Profile 1/Cache", "Google Chrome Cache", CleanGroup::app, CleanSafety::safe},
        {"xdg/cache/chromium/Default/Cache", "Chromium Cache", CleanGroup::app, CleanSafety::safe},
        {"xdg/cache/BraveSoftware/Brave-Browser/Default/GPUCache", "Brave GPUCache", CleanGroup::app,
         CleanSafety::safe},
        {"xdg/cache/mozilla/firefox/x1.default-release/cache2", "Firefox cache2", CleanGroup::app, CleanSafety::safe},
        {".config/Code/Cache", "Visual Studio Code Cache", CleanGroup::app, CleanSafety::safe},
        {".config/Slack/Code Cache", "Slack Code Cache", CleanGroup::app, CleanSafety::safe},
        {".config/discord/GPUCache", "discord GPU Cache", CleanGroup::app, CleanSafety::safe},
        {".var/app/org.gimp.GIMP/cache", "org.gimp.GIMP", CleanGroup::app, CleanSafety::review},
        {"xdg/cache/go-build", "Go Build Cache", CleanGroup::developer, CleanSafety::safe},
        {"xdg/cache/yarn", "Yarn Cache", CleanGroup::developer, CleanSafety::safe},
        {"xdg/cache/composer", "Composer Cache", CleanGroup::developer, CleanSafety::safe},
        {"xdg/cache/pypoetry/cache", "Poetry Cache", CleanGroup::developer, CleanSafety::review},
        {".local/share/pnpm/store", "pnpm Store", CleanGroup::developer, CleanSafety::review},
        {".cache/pip", "pip Cache", CleanGroup::developer, CleanSafety::safe},
        {"Downloads/tool_1.0_amd64.deb", "tool_1.0_amd64.deb", CleanGroup::installers, CleanSafety::review},
        {"Downloads/Tool.AppImage", "Tool.AppImage", CleanGroup::installers, CleanSafety::review},
    };
    for (const Expected& place : expected) {
        const QString path = QString::fromUtf8(place.path);
        if (path.startsWith(QStringLiteral("Downloads/")))
            testsupport::writeAllocatedFile(home.file(path), 8192);
        else
            fill(path);
    }
    // The default cache folder is not where this user's caches are.
    fill(QStringLiteral(".cache/google-chrome/Default/Cache"));
    const QString oldLog = home.root() + QStringLiteral("/system/var/log/syslog.3.gz");
    testsupport::writeAllocatedFile(oldLog, 4096);
    testsupport::setTimes(oldLog, QDateTime::currentSecsSinceEpoch() - 10 * 86400);

    const QHash<QString, CleanCandidate> found = byPath(CleanScanner::scan({}, true));

    for (const Expected& place : expected) {
        if (const CleanCandidate* candidate = offered(found, place.path, place.title, place.group, place.safety)) {
            EXPECT_GT(candidate->bytes, 0) << place.path;
            EXPECT_FALSE(candidate->owner) << place.path;
        }
    }
    EXPECT_FALSE(found.contains(home.file(QStringLiteral(".cache/google-chrome/Default/Cache"))));
    const QString deb = home.file(QStringLiteral("Downloads/tool_1.0_amd64.deb"));
    EXPECT_EQ(found.value(deb).bytes, testsupport::allocatedSize(deb));

    const QString logs = home.root() + QStringLiteral("/system/var/log");
    ASSERT_TRUE(found.contains(logs));
    EXPECT_EQ(found.value(logs).rule.title, QStringLiteral("System Logs"));
    EXPECT_EQ(found.value(logs).bytes, testsupport::allocatedSize(oldLog));
}

TEST_F(LinuxHomeScan, ARunningBrowserOwnsItsLinuxCaches) {
    const QString cache = fill(QStringLiteral("xdg/cache/google-chrome/Default/Cache"));
    const QString code = fill(QStringLiteral(".config/Code/Cache"));

    const CleanReport report = CleanScanner::scan(
        {CleanActiveApp{QStringLiteral("google-chrome"), QStringLiteral("Google Chrome")},
         CleanActiveApp{QStringLiteral("code"), QStringLiteral("code")}},
        false);

    ASSERT_EQ(report.candidates.size(), 2);
    for (const CleanCandidate& candidate : report.candidates) {
        ASSERT_TRUE(candidate.owner) << qPrintable(candidate.rule.url);
        EXPECT_EQ(candidate.owner->id, candidate.rule.url == cache ? QStringLiteral("google-chrome")
                                                                   : QStringLiteral("code"));
    }
}

// The places that the applications themselves document for Linux, as a
// Debian home lays out Steam: ~/.steam/debian-installation, with the data
// folder's Steam and ~/.steam/steam and ~/.steam/root linking to it.
TEST_F(LinuxHomeScan, OffersTheApplicationsDocumentedPlacesOnceUnderTheirRows) {
    struct Expected {
        const char* path;
        const char* title;
        CleanGroup group;
        CleanSafety safety;
        const char* owner;  // the running Linux program that holds it
    };
    const Expected expected[] = {
        {".steam/debian-installation/appcache", "Steam App Cache", CleanGroup::app, CleanSafety::safe, "steam"},
        {".steam/debian-installation/steamapps/shadercache", "Steam Shader Cache", CleanGroup::app, CleanSafety::safe,
         "steam"},
        {".config/Code/CachedData", "Visual Studio Code Cached Data", CleanGroup::app, CleanSafety::safe, "code"},
        {"xdg/cache/spotify", "Spotify Cache", CleanGroup::app, CleanSafety::review, "spotify"},
        {"xdg/cache/zed", "Zed Cache", CleanGroup::app, CleanSafety::review, "zed-editor"},
        {"xdg/cache/ghostty", "Ghostty Cache", CleanGroup::app, CleanSafety::safe, "ghostty"},
        {"xdg/cache/thunderbird", "Thunderbird Cache", CleanGroup::app, CleanSafety::safe, "thunderbird"},
        {"xdg/cache/thumbnails", "Quick Look Thumbnails", CleanGroup::system, CleanSafety::review, nullptr},
        {".config/Code/User/workspaceStorage/1a2b", "VS Code Orphaned Workspaces", CleanGroup::developer,
         CleanSafety::review, "code"},
        {".config/Cursor/User/workspaceStorage/3c4d", "Cursor Orphaned Workspaces", CleanGroup::developer,
         CleanSafety::review, "cursor"},
    };
    for (const Expected& place : expected) fill(QString::fromUtf8(place.path));
    const QString steam = home.file(QStringLiteral(".steam/debian-installation"));
    for (const char* link : {".local/share/Steam", ".steam/steam", ".steam/root"})
        testsupport::makeSymlink(steam, home.file(QString::fromUtf8(link)));
    // The editors' storage of projects that are gone, escapes and all, and
    // of one that is still there.
    const QByteArray goneFolder = QUrl::toPercentEncoding(home.file(QStringLiteral("gone app")), "/");
    testsupport::writeFile(home.file(QStringLiteral(".config/Code/User/workspaceStorage/1a2b/workspace.json")),
                           "{\"folder\":\"file://" + goneFolder + "\"}");
    const QByteArray goneWorkspace = home.file(QStringLiteral("gone.code-workspace")).toUtf8();
    testsupport::writeFile(home.file(QStringLiteral(".config/Cursor/User/workspaceStorage/3c4d/workspace.json")),
                           "{\"workspace\":\"file://" + goneWorkspace + "\"}");
    const QString kept = fill(QStringLiteral(".config/Code/User/workspaceStorage/5e6f"));
    testsupport::writeFile(kept + QStringLiteral("/workspace.json"),
                           "{\"folder\":\"file://" + home.file(QStringLiteral("xdg")).toUtf8() + "\"}");

    QList<CleanActiveApp> active;
    for (const char* program : {"steam", "code", "cursor", "spotify", "zed-editor", "ghostty", "thunderbird"})
        active.append(CleanActiveApp{QString::fromUtf8(program), QString::fromUtf8(program)});
    const QHash<QString, CleanCandidate> found = byPath(CleanScanner::scan(active, false));

    // Never counted a second time through a link.
    for (const QString& path : found.keys()) {
        for (const char* link : {".local/share/Steam", ".steam/steam", ".steam/root"})
            EXPECT_FALSE(path.startsWith(home.file(QString::fromUtf8(link)))) << qPrintable(path);
    }
    for (const Expected& place : expected) {
        if (const CleanCandidate* candidate = offered(found, place.path, place.title, place.group, place.safety)) {
            const QString owner = candidate->owner ? candidate->owner->id : QString();
            EXPECT_EQ(owner, QString::fromUtf8(place.owner)) << place.path;
        }
    }
    EXPECT_FALSE(found.contains(kept));
}

// Each of Steam's installs: Valve's in the data folder, Debian's with
// ~/.steam/steam and ~/.steam/root linking to it, Flathub's in the home it
// gives its sandbox and the snap's in the folder its revisions share. Each
// library's shader caches and each install's appcache are offered under
// their rows, never the games, their prefixes, the workshop's downloads or
// the accounts' data, nor a folder that holds them; the Flatpak's own cache
// folder holds none of Steam's appcache and goes by its id.
TEST_F(LinuxHomeScan, SteamsCachesAreTakenFromEachInstall) {
    const QStringList installs{QStringLiteral(".local/share/Steam"), QStringLiteral(".steam/debian-installation"),
                               QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam"),
                               QStringLiteral("snap/steam/common/.local/share/Steam")};
    QStringList kept;
    for (const QString& install : installs) {
        fill(install + QStringLiteral("/steamapps/shadercache/730/fozpipelinesv6"));
        fill(install + QStringLiteral("/appcache/httpcache"), 8192);
        for (const char* inside : {"/steamapps/common/Game", "/steamapps/compatdata/730", "/steamapps/workshop/content",
                                   "/userdata/1234"})
            kept.append(fill(install + QString::fromUtf8(inside)));
    }
    for (const char* link : {".steam/steam", ".steam/root"})
        testsupport::makeSymlink(home.file(installs.at(1)), home.file(QString::fromUtf8(link)));
    fill(QStringLiteral(".var/app/com.valvesoftware.Steam/cache/fontconfig"));

    const QHash<QString, CleanCandidate> found =
        byPath(CleanScanner::scan({CleanActiveApp{QStringLiteral("steam"), QStringLiteral("steam")}}, false));

    for (const QString& install : installs) {
        SCOPED_TRACE(qPrintable(install));
        struct Expected {
            const char* folder;
            const char* title;
            const char* data;
        };
        const Expected places[] = {{"/steamapps/shadercache", "Steam Shader Cache", "/730/fozpipelinesv6/data"},
                                   {"/appcache", "Steam App Cache", "/httpcache/data"}};
        for (const Expected& place : places) {
            const QByteArray path = (install + QString::fromUtf8(place.folder)).toUtf8();
            if (const CleanCandidate* candidate =
                    offered(found, path.constData(), place.title, CleanGroup::app, CleanSafety::safe)) {
                EXPECT_EQ(candidate->bytes,
                          testsupport::allocatedSize(home.file(QString::fromUtf8(path + place.data))));
                ASSERT_TRUE(candidate->owner);
                EXPECT_EQ(candidate->owner->id, QStringLiteral("steam"));
            }
        }
    }
    offered(found, ".var/app/com.valvesoftware.Steam/cache", "com.valvesoftware.Steam", CleanGroup::app,
            CleanSafety::review);
    for (const QString& path : found.keys()) {
        for (const char* link : {".steam/steam", ".steam/root"})
            EXPECT_FALSE(path.startsWith(home.file(QString::fromUtf8(link)))) << qPrintable(path);
    }
    expectNoneKept(found, kept);
}

// A snap keeps in its own cache folder, ~/snap/NAME/common/.cache, what the
// application keeps in the platform's: each place there is offered under its
// row and held by the running application, and nothing outside that folder,
// such as the snap Firefox's profile.
TEST_F(LinuxHomeScan, OffersTheCachesSnapsKeepInTheirOwnCacheFolder) {
    struct Expected {
        const char* path;
        const char* title;
        CleanSafety safety;
        const char* owner;
    };
    const Expected expected[] = {
        {"snap/firefox/common/.cache/mozilla/firefox/ab12.default/cache2", "Firefox cache2", CleanSafety::safe,
         "firefox"},
        {"snap/firefox/common/.cache/mozilla/firefox/ab12.default/startupCache", "Firefox startupCache",
         CleanSafety::safe, "firefox"},
        {"snap/firefox/common/.cache/mozilla/firefox/ab12.default/thumbnails", "Firefox thumbnails",
         CleanSafety::safe, "firefox"},
        {"snap/chromium/common/.cache/chromium/Default/Cache", "Chromium Cache", CleanSafety::safe, "chromium"},
        {"snap/spotify/common/.cache/spotify", "Spotify Cache", CleanSafety::review, "spotify"},
        {"snap/zed/common/.cache/zed", "Zed Cache", CleanSafety::review, "zed-editor"},
        {"snap/ghostty/common/.cache/ghostty", "Ghostty Cache", CleanSafety::safe, "ghostty"},
        {"snap/thunderbird/common/.cache/thunderbird", "Thunderbird Cache", CleanSafety::safe, "thunderbird"},
    };
    for (const Expected& place : expected) fill(QString::fromUtf8(place.path));
    // The profile, the snap's data and its other folders stay.
    const QStringList kept{
        fill(QStringLiteral("snap/firefox/common/.mozilla/firefox/ab12.default/cache2")),
        fill(QStringLiteral("snap/firefox/common/.mozilla/firefox/ab12.default/startupCache")),
        fill(QStringLiteral("snap/firefox/4090/.cache/mozilla/firefox/ab12.default/cache2")),
        fill(QStringLiteral("snap/chromium/common/chromium/Default/Local Storage")),
    };
    testsupport::makeSymlink(home.file(QStringLiteral("snap/firefox/4090")),
                             home.file(QStringLiteral("snap/firefox/current")));

    QList<CleanActiveApp> active;
    for (const char* program : {"firefox", "chromium", "spotify", "zed-editor", "ghostty", "thunderbird"})
        active.append(CleanActiveApp{QString::fromUtf8(program), QString::fromUtf8(program)});
    const QHash<QString, CleanCandidate> found = byPath(CleanScanner::scan(active, false));

    for (const Expected& place : expected) {
        if (const CleanCandidate* candidate =
                offered(found, place.path, place.title, CleanGroup::app, place.safety)) {
            EXPECT_GT(candidate->bytes, 0) << place.path;
            ASSERT_TRUE(candidate->owner) << place.path;
            EXPECT_EQ(candidate->owner->id, QString::fromUtf8(place.owner)) << place.path;
        }
    }
    expectNoneKept(found, kept);
}

// An Electron application installed as a Flatpak keeps its folder in
// ~/.var/app/ID/config, as a snap in the .config of the revision that
// ~/snap/NAME/current leads to: the cache folders its row names are offered
// there under the row, held by the running application, the snap's by the
// revision's own path; never the data beside them, another revision, nor a
// revision the link would find outside the snap's folder. A Chromium
// browser's Flatpak keeps its profile there too, and Chromium's snap in the
// folder its revisions share: only the browser's cache folders are taken,
// and the snap's `chrome` is Chromium, not Google Chrome. A Flatpak VS
// Code's storage of a project that is gone is offered as ~/.config's is.
TEST_F(LinuxHomeScan, ElectronCachesAreTakenFromTheConfigFolderOfEachSandbox) {
    struct Expected {
        const char* path;
        const char* title;
        const char* owner;  // null for none
    };
    const Expected expected[] = {
        {".var/app/com.discordapp.Discord/config/discord/Cache", "discord Cache", "com.discordapp.Discord"},
        {".var/app/com.discordapp.Discord/config/discord/Code Cache", "discord Code Cache", "com.discordapp.Discord"},
        {".var/app/com.discordapp.Discord/config/discord/GPUCache", "discord GPU Cache", "com.discordapp.Discord"},
        {"snap/discord/212/.config/discord/Cache", "discord Cache", "com.discordapp.Discord"},
        {"snap/discord/212/.config/discord/Code Cache", "discord Code Cache", "com.discordapp.Discord"},
        {"snap/discord/212/.config/discord/GPUCache", "discord GPU Cache", "com.discordapp.Discord"},
        {".var/app/com.visualstudio.code/config/Code/Cache", "Visual Studio Code Cache", "code"},
        {".var/app/com.visualstudio.code/config/Code/CachedData", "Visual Studio Code Cached Data", "code"},
        {".var/app/com.visualstudio.code/config/Code/GPUCache", "Visual Studio Code GPU Cache", "code"},
        {".var/app/com.slack.Slack/config/Slack/Service Worker/CacheStorage", "Slack Service Worker Cache", "slack"},
        {".var/app/com.google.Chrome/config/google-chrome/Default/GPUCache", "Google Chrome GPUCache", nullptr},
        {".var/app/com.google.Chrome/config/google-chrome/Profile 2/Cache", "Google Chrome Cache", nullptr},
        {".var/app/com.google.Chrome/config/google-chrome/component_crx_cache", "Google Chrome component_crx_cache",
         nullptr},
        {".var/app/org.chromium.Chromium/config/chromium/Default/GPUCache", "Chromium GPUCache", "chromium"},
        {".var/app/org.chromium.Chromium/config/chromium/GrShaderCache", "Chromium GrShaderCache", "chromium"},
        {"snap/chromium/common/chromium/Default/Cache", "Chromium Cache", "chromium"},
        {"snap/chromium/common/chromium/Default/GPUCache", "Chromium GPUCache", "chromium"},
        {"snap/chromium/common/chromium/Crashpad/completed", "Chromium Crashpad/completed", "chromium"},
    };
    for (const Expected& place : expected) fill(QString::fromUtf8(place.path));
    QStringList kept;
    for (const char* folder :
         {".var/app/com.discordapp.Discord/config/discord/Local Storage/leveldb",
          ".var/app/com.discordapp.Discord/config/discord/IndexedDB/https_discord.com_0.indexeddb.leveldb",
          "snap/discord/212/.config/discord/Local Storage", "snap/discord/212/.config/discord/IndexedDB",
          "snap/discord/198/.config/discord/Cache", "snap/discord/198/.config/discord/GPUCache",
          "snap/discord/common/.config/discord/Cache", ".var/app/com.visualstudio.code/config/Code/User/globalStorage",
          ".var/app/com.visualstudio.code/config/Code/Local Storage", "elsewhere/9/.config/Slack/Cache",
          ".var/app/com.google.Chrome/config/google-chrome/Default/Local Storage/leveldb",
          ".var/app/com.google.Chrome/config/google-chrome/Default/IndexedDB",
          ".var/app/com.google.Chrome/config/google-chrome/Default/Service Worker/CacheStorage",
          ".var/app/com.google.Chrome/config/google-chrome/Default/Extensions/abcdef",
          ".var/app/org.chromium.Chromium/config/chromium/Default/Service Worker/ScriptCache",
          ".var/app/org.chromium.Chromium/config/chromium/Service Worker/CacheStorage",
          "snap/chromium/common/chromium/Default/Local Storage", "snap/chromium/common/chromium/Default/IndexedDB",
          "snap/chromium/common/chromium/Profile/Cache"})
        kept.append(fill(QString::fromUtf8(folder)));
    for (const char* file : {".var/app/com.discordapp.Discord/config/discord/settings.json",
                             ".var/app/com.visualstudio.code/config/Code/User/settings.json",
                             ".var/app/com.google.Chrome/config/google-chrome/Default/Cookies",
                             ".var/app/com.google.Chrome/config/google-chrome/Default/History",
                             ".var/app/com.google.Chrome/config/google-chrome/Default/Login Data",
                             ".var/app/org.chromium.Chromium/config/chromium/Local State",
                             "snap/chromium/common/chromium/Default/Cookies",
                             "snap/chromium/common/chromium/Default/Login Data"}) {
        testsupport::writeAllocatedFile(home.file(QString::fromUtf8(file)), 4096);
        kept.append(home.file(QString::fromUtf8(file)));
    }
    testsupport::makeSymlink(QStringLiteral("212"), home.file(QStringLiteral("snap/discord/current")));
    testsupport::makeSymlink(QStringLiteral("../../elsewhere/9"), home.file(QStringLiteral("snap/slack/current")));
    kept.append(home.file(QStringLiteral("snap/discord/current")));
    // The Flatpak VS Code's storage of a project that is gone, and of one
    // that is still there.
    const QString storage = QStringLiteral(".var/app/com.visualstudio.code/config/Code/User/workspaceStorage/");
    const QString gone = fill(storage + QStringLiteral("7a8b"));
    const QByteArray goneFolder = QUrl::toPercentEncoding(home.file(QStringLiteral("gone project")), "/");
    testsupport::writeFile(gone + QStringLiteral("/workspace.json"), "{\"folder\":\"file://" + goneFolder + "\"}");
    kept.append(fill(storage + QStringLiteral("9c0d")));
    testsupport::writeFile(kept.last() + QStringLiteral("/workspace.json"),
                           "{\"folder\":\"file://" + home.file(QStringLiteral("snap")).toUtf8() + "\"}");

    // The applications run: Discord as a Flatpak, VS Code and Slack from a
    // terminal, Chromium as a snap, Google Chrome not at all.
    const QString proc = home.root() + QStringLiteral("/proc");
    const auto process = [&](int pid, int parent, const QString& program, const QByteArray& environ) {
        testsupport::writeFixtureProcess(proc, pid, parent, program, environ);
    };
    process(10, 1, QStringLiteral("/app/discord/Discord"), QByteArrayLiteral("FLATPAK_ID=com.discordapp.Discord\0"));
    process(20, 1, QStringLiteral("/usr/share/code/code"), QByteArrayLiteral("PATH=/bin\0"));
    process(30, 1, QStringLiteral("/usr/lib/slack/slack"), QByteArrayLiteral("PATH=/bin\0"));
    const QString snapChrome = QStringLiteral("/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    process(40, 1, snapChrome, QByteArrayLiteral("PATH=/bin\0"));
    process(41, 40, snapChrome, QByteArrayLiteral("PATH=/bin\0"));
    const QHash<QString, CleanCandidate> found = scanWhileRunning(proc);

    for (const Expected& place : expected) expectAppCache(found, place.path, place.title, place.owner);
    if (const CleanCandidate* workspace =
            offered(found, ".var/app/com.visualstudio.code/config/Code/User/workspaceStorage/7a8b",
                    "VS Code Orphaned Workspaces", CleanGroup::developer, CleanSafety::review)) {
        ASSERT_TRUE(workspace->owner);
        EXPECT_EQ(workspace->owner->id, QStringLiteral("code"));
    }
    expectNoneKept(found, kept);
}

// Brave, Vivaldi and Opera as Flatpaks or snaps, and Edge Beta as the
// branch of Edge's Flatpak that keeps its own folder, keep their profiles in
// the config folder of their sandbox, Brave's snap also in the folder it is
// told to use in place of one: each row's cache folders are offered there
// under the row's title, held by whichever of the browser's installs runs;
// never the profile's own data, another revision of a snap, nor a folder of
// a browser that has no such install.
TEST_F(LinuxHomeScan, EachChromiumBrowserIsLookedForInItsFlatpakAndItsSnap) {
    struct Expected {
        const char* path;
        const char* title;
        const char* owners[2];  // in each round below; null for none
    };
    const Expected expected[] = {
        {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/GPUCache", "Brave GPUCache",
         {"brave", "com.brave.Browser"}},
        {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Profile 1/Code Cache", "Brave Code Cache",
         {"brave", "com.brave.Browser"}},
        {"snap/brave/212/.config/BraveSoftware/Brave-Browser/Default/GPUCache", "Brave GPUCache",
         {"brave", "com.brave.Browser"}},
        {"snap/brave/common/BraveSoftware/Brave-Browser/Default/Code Cache", "Brave Code Cache",
         {"brave", "com.brave.Browser"}},
        {".var/app/com.vivaldi.Vivaldi/config/vivaldi/Default/GPUCache", "Vivaldi GPUCache",
         {nullptr, "com.vivaldi.Vivaldi"}},
        {"snap/vivaldi/31/.config/vivaldi/Default/Cache", "Vivaldi Cache", {nullptr, "com.vivaldi.Vivaldi"}},
        {".var/app/com.opera.Opera/config/opera/Default/GPUCache", "Opera GPUCache", {"com.opera.Opera", "opera"}},
        {"snap/opera/400/.config/opera/GrShaderCache", "Opera GrShaderCache", {"com.opera.Opera", "opera"}},
        {".var/app/com.microsoft.Edge/config/microsoft-edge-beta/Default/GPUCache", "Microsoft Edge Beta GPUCache",
         {nullptr, nullptr}},
        {".var/app/com.microsoft.Edge/config/microsoft-edge/Default/GPUCache", "Microsoft Edge GPUCache",
         {nullptr, nullptr}},
    };
    for (const Expected& place : expected) fill(QString::fromUtf8(place.path));
    QStringList kept;
    const auto keepFolder = [&](const QString& relative) { kept.append(fill(relative)); };
    const auto keepFile = [&](const QString& relative) {
        testsupport::writeAllocatedFile(home.file(relative), 4096);
        kept.append(home.file(relative));
    };
    for (const char* profile :
         {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default",
          "snap/brave/212/.config/BraveSoftware/Brave-Browser/Default",
          "snap/brave/common/BraveSoftware/Brave-Browser/Default",
          ".var/app/com.vivaldi.Vivaldi/config/vivaldi/Default", "snap/vivaldi/31/.config/vivaldi/Default",
          ".var/app/com.opera.Opera/config/opera/Default", "snap/opera/400/.config/opera",
          ".var/app/com.microsoft.Edge/config/microsoft-edge-beta/Default"}) {
        const QString folder = QString::fromUtf8(profile) + u'/';
        for (const char* data : {"Local Storage/leveldb", "IndexedDB/https_example.org_0.indexeddb.leveldb",
                                 "Extensions/abcdef", "Service Worker/CacheStorage"})
            keepFolder(folder + QString::fromUtf8(data));
        for (const char* data : {"Cookies", "History", "Login Data", "Bookmarks", "Preferences"})
            keepFile(folder + QString::fromUtf8(data));
    }
    // Brave's row names two cache folders only; a revision the link does not
    // lead to, and a Flatpak that Chrome Canary does not have, stay too.
    keepFolder(QStringLiteral(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Cache"));
    keepFolder(QStringLiteral("snap/brave/198/.config/BraveSoftware/Brave-Browser/Default/GPUCache"));
    keepFolder(QStringLiteral(".var/app/com.google.Chrome/config/google-chrome-canary/Default/GPUCache"));
    testsupport::makeSymlink(QStringLiteral("212"), home.file(QStringLiteral("snap/brave/current")));
    testsupport::makeSymlink(QStringLiteral("31"), home.file(QStringLiteral("snap/vivaldi/current")));
    testsupport::makeSymlink(QStringLiteral("400"), home.file(QStringLiteral("snap/opera/current")));

    // Each browser runs from one sandbox in the first round and from the
    // other in the second; Vivaldi first not at all, Edge never.
    const auto flatpak = [](const char* id) { return QByteArrayLiteral("FLATPAK_ID=") + id + '\0'; };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString proc = home.root() + QStringLiteral("/proc") + QString::number(round);
        const auto process = [&](int pid, const char* program, const QByteArray& environ = {}) {
            testsupport::writeFixtureProcess(proc, pid, 1, QString::fromUtf8(program), environ);
        };
        if (round == 0) {
            process(10, "/app/opera/opera", flatpak("com.opera.Opera"));
            process(20, "/snap/brave/212/opt/brave.com/brave/brave");
        } else {
            process(10, "/snap/opera/400/usr/lib/x86_64-linux-gnu/opera/opera");
            process(20, "/app/brave/brave", flatpak("com.brave.Browser"));
            process(30, "/app/vivaldi/vivaldi-bin", flatpak("com.vivaldi.Vivaldi"));
        }
        const QHash<QString, CleanCandidate> found = scanWhileRunning(proc);

        for (const Expected& place : expected) expectAppCache(found, place.path, place.title, place.owners[round]);
        expectNoneKept(found, kept);
    }
}

// An AppImage in Downloads that this user runs is the running application
// itself, whether its runtime names it in APPIMAGE for the program in its
// mount or it is the program; one that is not running is an installer file
// like any other, even while a program it started still carries its name.
TEST_F(LinuxHomeScan, ARunningAppImageIsInUseByItself) {
    const QString downloads = home.file(QStringLiteral("Downloads"));
    const QString mounted = downloads + QStringLiteral("/Editor-2.1-x86_64.AppImage");
    const QString direct = downloads + QStringLiteral("/Tool.appimage");
    const QString idle = downloads + QStringLiteral("/Old-1.0.AppImage");
    for (const QString& image : {mounted, direct, idle}) testsupport::writeAllocatedFile(image, 8192);
    const QString proc = home.root() + QStringLiteral("/proc");
    const auto process = [&](int pid, const QString& program, const QByteArray& environ) {
        testsupport::writeFixtureProcess(proc, pid, 1, program, environ);
    };
    // The runtime starts the program from a mount of the image.
    process(40, QStringLiteral("/tmp/.mount_EditorAb12/usr/bin/editor"),
            QByteArrayLiteral("HOME=/h\0APPIMAGE=") + QFile::encodeName(mounted) +
                QByteArrayLiteral("\0APPDIR=/tmp/.mount_EditorAb12\0"));
    process(41, direct, QByteArrayLiteral("HOME=/h\0"));
    process(42, QStringLiteral("/usr/bin/sleep"), QByteArrayLiteral("OLD_APPIMAGE=") + QFile::encodeName(idle) + '\0');
    // A server started from the old image's terminal, which has quit since.
    process(43, QStringLiteral("/usr/bin/python3"),
            QByteArrayLiteral("APPIMAGE=") + QFile::encodeName(idle) + QByteArrayLiteral("\0APPDIR=/tmp/.mount_OldCd34\0"));
    const QHash<QString, CleanCandidate> found = scanWhileRunning(proc, true);

    for (const QString& image : {mounted, direct}) {
        SCOPED_TRACE(qPrintable(image));
        ASSERT_TRUE(found.contains(image));
        const CleanCandidate& held = found.value(image);
        ASSERT_TRUE(held.owner);
        EXPECT_EQ(held.owner->name, image.mid(image.lastIndexOf(u'/') + 1));
        EXPECT_FALSE(held.selectable(CleanRemoval::trash));
        EXPECT_FALSE(held.selectable(CleanRemoval::permanent));
    }
    ASSERT_TRUE(found.contains(idle));
    EXPECT_FALSE(found.value(idle).owner);
    EXPECT_TRUE(found.value(idle).selectable(CleanRemoval::trash));
}

}  // namespace
