/*
 * Checks which removal rules the application cache probe offers for a home folder that each test
 * fills itself. A test makes folders, logs or links, runs the probe into a Discovery, and compares
 * the rules by path, or by position where their order counts. Beside the items that should be
 * found, tests also place near misses, so that a rule which takes too much fails as well. Two
 * environment variables can move the Linux folders, so they are unset before each test and set
 * again only where that is the subject.
 */
#include "clean/engine/clean_probes.h"

#include "platform/directory_walk.h"
#include "services/storage.h"
#include "tests/clean/engine/catalogue_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

// The probe is given no path, only the list to fill, so everything on disk and in the environment
// has to be in place before this call. A test that needs rules already in the list calls the probe
// itself.
Discovery appCachesScan() {
    Discovery discovery;
    CleanScanner::Probes::appCaches(discovery);
    return discovery;
}

using cataloguetest::byPath;
using cataloguetest::daysAgo;

class AppCacheCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A value set on the machine running the tests would move the Linux cache and settings
        // folders away from .cache and .config in the temporary home.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) environment.unset(name);
    }

    // Returns the absolute path, which is the form that rules carry as their url, so the result
    // can serve as the expected value.
    QString make(const QString& relative) {
        testsupport::makeFolder(home.file(relative));
        return home.file(relative);
    }

    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
};

// Thirteen paths relative to a browser root or profile; the last one has two levels. The counts
// 52, 14, 12 and 26 in the tests below depend on the length of this list.
const QStringList chromiumFolders{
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

TEST_F(AppCacheCatalogueTest, ChromeCachesOfBothRootsAndTheirDefaultProfile) {
    for (const char* root : {"Library/Application Support/Google/Chrome", "Library/Caches/Google/Chrome"}) {
        for (const QString& folder : chromiumFolders) {
            make(QString::fromUtf8(root) + u'/' + folder);
            make(QString::fromUtf8(root) + QStringLiteral("/Default/") + folder);
        }
    }

    const Discovery discovery = appCachesScan();

    // Two roots, each with its own folders and those of its Default profile, give 2 x 2 x 13 = 52
    // rules, so every folder made is offered exactly once.
    ASSERT_EQ(discovery.rules.size(), 52);
    const CleanRule crashpad =
        byPath(discovery).value(home.file(QStringLiteral("Library/Caches/Google/Chrome/Default/Crashpad/completed")));
    // The title is the application's name followed by the folder's relative path, slash included.
    // The profile does not appear in it.
    EXPECT_EQ(crashpad.title, QStringLiteral("Google Chrome Crashpad/completed"));
    EXPECT_EQ(crashpad.group, CleanGroup::app);
    EXPECT_EQ(crashpad.safety, CleanSafety::safe);
    EXPECT_EQ(crashpad.bundleID, QStringLiteral("com.google.Chrome"));
    EXPECT_EQ(crashpad.type, std::nullopt);
    // The application support root comes first, the root before its profiles.
    EXPECT_EQ(discovery.rules.first().url,
              home.file(QStringLiteral("Library/Application Support/Google/Chrome/Cache")));
}

TEST_F(AppCacheCatalogueTest, OnlyDefaultAndNumberedProfilesAreWalkedAndBraveHasTwoFolders) {
    const QString chrome = QStringLiteral("Library/Application Support/Google/Chrome/");
    // All five hold the same Cache folder, so only the profile's name decides. "Profile 12"
    // counts; a name without a number, or with more text after the number, does not.
    for (const char* profile : {"Profile 12", "Profile", "Guest Profile", "System Profile", "Profile 1 copy"})
        make(chrome + QString::fromUtf8(profile) + QStringLiteral("/Cache"));
    const QString brave = QStringLiteral("Library/Caches/BraveSoftware/Brave-Browser/");
    // Five folders are made and three expected: Brave offers Code Cache and GPUCache, but neither
    // Cache nor ShaderCache, although Chrome offers both of those.
    for (const char* folder : {"Cache", "Code Cache", "GPUCache", "Default/GPUCache", "Default/ShaderCache"})
        make(brave + QString::fromUtf8(folder));

    const QHash<QString, CleanRule> rules = byPath(appCachesScan());

    // Comparing whole sets also fails on a path too many. The extra round brackets keep the commas
    // inside the braces from being read as further macro arguments.
    EXPECT_EQ(
        QSet<QString>(rules.keyBegin(), rules.keyEnd()),
        (QSet<QString>{home.file(chrome + QStringLiteral("Profile 12/Cache")),
                       home.file(brave + QStringLiteral("Code Cache")), home.file(brave + QStringLiteral("GPUCache")),
                       home.file(brave + QStringLiteral("Default/GPUCache"))}));
    EXPECT_EQ(rules.value(home.file(brave + QStringLiteral("GPUCache"))).title, QStringLiteral("Brave GPUCache"));
}

TEST_F(AppCacheCatalogueTest, ElectronAppsGetTheirFoldersByGroupWithDisplayNames) {
    for (const char* app : {"Cursor", "Slack"}) {
        // The thirteen shared folders and the service worker storage make fourteen for each
        // application.
        for (const QString& folder : chromiumFolders + QStringList{QStringLiteral("Service Worker/CacheStorage")})
            make(QStringLiteral("Library/Application Support/") + QString::fromUtf8(app) + u'/' + folder);
    }

    const Discovery discovery = appCachesScan();

    QHash<QString, int> perTitleStart;
    QHash<QString, CleanRule> titles;
    for (const CleanRule& rule : discovery.rules) {
        // Takes the text before the first space, so "Slack Dawn Cache" counts for "Slack".
        // Counting here, before the hash below joins equal titles, keeps duplicates visible.
        perTitleStart[rule.title.section(u' ', 0, 0)] += 1;
        titles.insert(rule.title, rule);
    }
    // Cursor gets a rule for all fourteen folders, Slack for twelve of them, which makes the 26 in
    // all. One folder that Slack does without is extensions_crx_cache, checked below.
    EXPECT_EQ(perTitleStart.value(QStringLiteral("Cursor")), 14);
    EXPECT_EQ(perTitleStart.value(QStringLiteral("Slack")), 12);
    EXPECT_EQ(discovery.rules.size(), 26);

    EXPECT_EQ(titles.value(QStringLiteral("Cursor extensions_crx_cache")).group, CleanGroup::ai);
    EXPECT_FALSE(titles.contains(QStringLiteral("Slack extensions_crx_cache")));
    // The title is a display name and need not match the folder: here DawnGraphiteCache is shown
    // as "Dawn Cache", so the url is checked as well.
    const CleanRule dawn = titles.value(QStringLiteral("Slack Dawn Cache"));
    EXPECT_EQ(dawn.url, home.file(QStringLiteral("Library/Application Support/Slack/DawnGraphiteCache")));
    EXPECT_EQ(dawn.group, CleanGroup::app);
    EXPECT_EQ(dawn.bundleID, QStringLiteral("com.tinyspeck.slackmacgap"));
    // Slack's titles are partly reworded ("GPU Cache" for GPUCache) and partly the plain folder
    // name ("ShaderCache"), whereas Cursor keeps "DawnCache" as it is on disk.
    for (const char* title : {"Slack Graphite Dawn Cache", "Slack ShaderCache", "Slack GPU Cache", "Slack WebGPU Cache",
                              "Slack Service Worker Cache", "Slack Crashpad/completed", "Cursor DawnCache"}) {
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    }
}

TEST_F(AppCacheCatalogueTest, FirefoxProfilesOfBothLocations) {
    // The two locations offer different folders: cache2 under Application Support and thumbnails
    // under Caches. The thumbnails made in the first and the shader-cache made in the second must
    // stay out.
    make(QStringLiteral("Library/Application Support/Firefox/Profiles/abc.default/cache2"));
    make(QStringLiteral("Library/Application Support/Firefox/Profiles/abc.default/thumbnails"));
    make(QStringLiteral("Library/Caches/Firefox/Profiles/abc.default/thumbnails"));
    make(QStringLiteral("Library/Caches/Firefox/Profiles/abc.default/shader-cache"));

    const QHash<QString, CleanRule> rules = byPath(appCachesScan());

    EXPECT_EQ(
        QSet<QString>(rules.keyBegin(), rules.keyEnd()),
        (QSet<QString>{home.file(QStringLiteral("Library/Application Support/Firefox/Profiles/abc.default/cache2")),
                       home.file(QStringLiteral("Library/Caches/Firefox/Profiles/abc.default/thumbnails"))}));
    const CleanRule cache =
        rules.value(home.file(QStringLiteral("Library/Application Support/Firefox/Profiles/abc.default/cache2")));
    EXPECT_EQ(cache.title, QStringLiteral("Firefox cache2"));
    EXPECT_EQ(cache.bundleID, QStringLiteral("org.mozilla.firefox"));
}

TEST_F(AppCacheCatalogueTest, FixedEntriesCarryTheirTablesValues) {
    struct Case {
        const char* path;
        const char* title;
        // An empty value is an expectation too: the whole rule is compared, so a row with nullopt
        // fails if the rule carries a bundle id.
        std::optional<QString> bundle;
        CleanGroup group;
        CleanSafety safety;
    };
    // The same title can stand for two places with different safety. The Safari and ChatGPT caches
    // are safe in Library/Caches but left for review inside the application's container, which is
    // why rules are looked up by path and not by title.
    const Case cases[] = {
        {"Library/Containers/com.apple.mail/Data/Library/Mail Downloads", "Mail Downloads",
         QStringLiteral("com.apple.mail"), CleanGroup::app, CleanSafety::review},
        {"Library/Containers/com.microsoft.Word/Data/Library/Caches", "Word Cache",
         QStringLiteral("com.microsoft.Word"), CleanGroup::app, CleanSafety::safe},
        {"Library/Caches/rea", "rea", std::nullopt, CleanGroup::app, CleanSafety::safe},
        {"Library/Containers/com.apple.mediaanalysisd/Data/Library/Caches/com.apple.mediaanalysisd",
         "Photos media analysis cache", std::nullopt, CleanGroup::app, CleanSafety::safe},
        {"Library/Containers/com.apple.photoanalysisd/Data/Library/Caches/com.apple.photoanalysisd",
         "com.apple.photoanalysisd Cache", std::nullopt, CleanGroup::app, CleanSafety::safe},
        {"Library/Caches/com.apple.Safari/WebKitCache", "Safari WebKit Cache", QStringLiteral("com.apple.Safari"),
         CleanGroup::app, CleanSafety::safe},
        {"Library/Containers/com.apple.Safari/Data/Library/Caches/com.apple.Safari", "Safari WebKit Cache",
         QStringLiteral("com.apple.Safari"), CleanGroup::app, CleanSafety::review},
        {"Library/Caches/com.openai.chat", "ChatGPT Cache", QStringLiteral("com.openai.chat"), CleanGroup::ai,
         CleanSafety::safe},
        {"Library/Containers/com.openai.chat/Data/Library/Caches/com.openai.chat", "ChatGPT Cache",
         QStringLiteral("com.openai.chat"), CleanGroup::ai, CleanSafety::review},
        {"Library/Containers/com.spotify.client/Data/Library/Caches/com.spotify.client", "Spotify Cache",
         QStringLiteral("com.spotify.client"), CleanGroup::app, CleanSafety::review},
        {"Library/Caches/com.apple.amp.itmstransporter", "com.apple.amp.itmstransporter", std::nullopt, CleanGroup::app,
         CleanSafety::review},
        {"Library/Caches/com.lmstudio.lmstudio", "LM Studio Cache", QStringLiteral("com.lmstudio.lmstudio"),
         CleanGroup::ai, CleanSafety::safe},
        {".cache/opencode", "OpenCode Cache", std::nullopt, CleanGroup::ai, CleanSafety::review},
        {"Library/Caches/Thunderbird", "Thunderbird Cache", QStringLiteral("org.mozilla.thunderbird"), CleanGroup::app,
         CleanSafety::safe},
    };
    // All rows are made before the one scan, so a row that disturbs another one shows up too.
    for (const Case& c : cases) make(QString::fromUtf8(c.path));

    const Discovery discovery = appCachesScan();

    const QHash<QString, CleanRule> rules = byPath(discovery);
    // The count catches what the lookup by path cannot: a hash holds one rule for each path, so a
    // folder offered twice would go unseen there.
    EXPECT_EQ(discovery.rules.size(), std::size(cases));
    for (const Case& c : cases) {
        // The braces fill the fields by position: url, title, group, safety, bundle id, type and
        // kind. A field added in the middle would shift the values after it.
        const CleanRule expected{home.file(QString::fromUtf8(c.path)),
                                 QString::fromUtf8(c.title),
                                 c.group,
                                 c.safety,
                                 c.bundle,
                                 std::nullopt,
                                 CleanRule::File{}};
        EXPECT_EQ(rules.value(expected.url), expected) << c.path;
    }
}

TEST_F(AppCacheCatalogueTest, UvArchiveEntriesHoldingPythonAndTheWholeUvCache) {
    const QString archive = QStringLiteral(".cache/uv/archive-v0/");
    // An archive entry needs both a bin folder and a Python folder in lib. This is the only one
    // here that has both, so it alone is offered.
    make(archive + QStringLiteral("good/bin"));
    make(archive + QStringLiteral("good/lib/python3.12"));
    make(archive + QStringLiteral("linked-bin/lib/python3.12"));
    make(archive + QStringLiteral("elsewhere"));
    // The bin of this entry is a link to a real folder. Its lib would qualify, so the link alone
    // is what rules it out.
    testsupport::makeSymlink(home.file(archive + QStringLiteral("elsewhere")),
                             home.file(archive + QStringLiteral("linked-bin/bin")));
    make(archive + QStringLiteral("file-python/bin"));
    // Here lib/python has a fitting name but is a file, not a folder.
    testsupport::writeFile(home.file(archive + QStringLiteral("file-python/lib/python")));
    make(archive + QStringLiteral("other-lib/bin"));
    // Here bin is a real folder, but lib holds nothing named after Python.
    make(archive + QStringLiteral("other-lib/lib/site-packages"));

    const Discovery discovery = appCachesScan();

    // The single entry comes before the cache that contains it, and both are offered. They carry
    // the UvCache kind in place of File, which the full comparison below checks.
    ASSERT_EQ(discovery.rules.size(), 2);
    EXPECT_EQ(discovery.rules[0],
              (CleanRule{home.file(archive + QStringLiteral("good")), QStringLiteral("good Cache"), CleanGroup::app,
                         CleanSafety::safe, std::nullopt, std::nullopt, CleanRule::UvCache{}}));
    EXPECT_EQ(discovery.rules[1],
              (CleanRule{home.file(QStringLiteral(".cache/uv")), QStringLiteral("uv Cache"), CleanGroup::app,
                         CleanSafety::safe, std::nullopt, std::nullopt, CleanRule::UvCache{}}));
}

TEST_F(AppCacheCatalogueTest, BundleNamedCachesAreLeftForReview) {
    make(QStringLiteral("Library/Caches/com.example.tool/data"));
    // An application bundle inside the cache keeps the folder from being offered, and the
    // upper-case ending shows that letter case does not matter.
    make(QStringLiteral("Library/Caches/com.example.installer/Tool.APP"));
    // None of these names may be offered. They are checked through the count at the end, which
    // leaves room for com.example.tool alone beside the rule added by hand.
    for (const char* name : {"com.apple.Music", "org.swift.swiftpm", "Google", "com.1password.agent",
                             "com.example.ssh-helper", "io.x", "com.example.holder"})
        make(QStringLiteral("Library/Caches/") + QString::fromUtf8(name));
    make(QStringLiteral("Library/Caches/com.example.holder/inner"));

    Discovery discovery;
    // An earlier rule inside a bundle-named folder keeps the folder from
    // being offered as a whole.
    ASSERT_TRUE(discovery.add(QStringLiteral("Library/Caches/com.example.holder/inner"), QStringLiteral("Inner"),
                              CleanGroup::app, CleanSafety::safe));
    CleanScanner::Probes::appCaches(discovery);

    ASSERT_EQ(discovery.rules.size(), 2);
    // With no catalogue row to name it, the folder's own name serves as title and as bundle id,
    // and the safety is review.
    EXPECT_EQ(discovery.rules[1], (CleanRule{home.file(QStringLiteral("Library/Caches/com.example.tool")),
                                             QStringLiteral("com.example.tool"), CleanGroup::app, CleanSafety::review,
                                             QStringLiteral("com.example.tool"), std::nullopt, CleanRule::File{}}));
}

TEST_F(AppCacheCatalogueTest, BundleNamedCacheThatCannotBeListedIsRecordedWithAnIssue) {
    const QString folder = make(QStringLiteral("Library/Caches/com.example.locked"));
    // The fault is set in the directory walk itself; file permissions would not stop a run as root
    // from listing the folder.
    testsupport::failOpening(folder);
    const Discovery discovery = appCachesScan();
    // Cleared before the first assertion, since a failed ASSERT leaves the test at once and the
    // fault could reach later tests.
    platform::testing::clearWalkFaults();

    ASSERT_EQ(discovery.rules.size(), 1);
    // The folder is still offered although its contents could not be looked at; the issue beside
    // the rule tells of it.
    EXPECT_EQ(discovery.rules[0].url, folder);
    ASSERT_EQ(discovery.issues.size(), 1);
    // The issue shortens the home to "~", while the rule's url is the absolute path.
    EXPECT_EQ(discovery.issues[0].path, QStringLiteral("~/Library/Caches/com.example.locked"));
}

TEST_F(AppCacheCatalogueTest, RotatedLogsOlderThanAWeekDirectlyInLogsOrOneLevelBelow) {
    // The names cover a number, a word or a compressed ending after ".log", in any letter case and
    // with text after it, both directly in Logs and one folder below.
    const QStringList found{
        QStringLiteral("Library/Logs/app.log.1"),        QStringLiteral("Library/Logs/App.LOG.2"),
        QStringLiteral("Library/Logs/tool/app.log-old"), QStringLiteral("Library/Logs/tool/x.log.gz"),
        QStringLiteral("Library/Logs/x.log-3.txt"),
    };
    // Each path fails for one reason: no rotation ending, too recent, two folders deep, inside
    // DiagnosticReports, or a further ending after ".gz".
    const QStringList ignored{
        QStringLiteral("Library/Logs/app.log"),           QStringLiteral("Library/Logs/recent.log.1"),
        QStringLiteral("Library/Logs/tool/deep/a.log.1"), QStringLiteral("Library/Logs/DiagnosticReports/a.log.1"),
        QStringLiteral("Library/Logs/x.log.gz.part"),
    };
    for (const QString& path : found + ignored) {
        testsupport::writeFile(home.file(path), "log");
        // The time is set after the write, which would otherwise leave the file with the current
        // time. Eight days is past the week, so age does not explain why most of the ignored files
        // are left out.
        testsupport::setTimes(home.file(path), daysAgo(8));
    }
    // Has to follow the loop, which gave this file eight days too. Six days is within the week,
    // and its name would otherwise fit.
    testsupport::setTimes(home.file(QStringLiteral("Library/Logs/recent.log.1")), daysAgo(6));
    // The link's name fits and its target is one of the logs found, yet the link itself must not
    // be offered.
    testsupport::makeSymlink(home.file(found[0]), home.file(QStringLiteral("Library/Logs/linked.log.1")));
    // A rotated-log name on a folder is not a log file.
    make(QStringLiteral("Library/Logs/folder.log.1"));
    // The folder gets the same eight days, so that its age cannot be why it is left out.
    testsupport::setTimes(home.file(QStringLiteral("Library/Logs/folder.log.1")), daysAgo(8));

    const Discovery discovery = appCachesScan();

    const QHash<QString, CleanRule> rules = byPath(discovery);
    QSet<QString> expected;
    for (const QString& path : found) expected.insert(home.file(path));
    EXPECT_EQ(QSet<QString>(rules.keyBegin(), rules.keyEnd()), expected);
    const CleanRule deep = rules.value(home.file(QStringLiteral("Library/Logs/tool/x.log.gz")));
    // For a log one folder down, the title is the file name alone, without "tool/".
    EXPECT_EQ(deep.title, QStringLiteral("x.log.gz"));
    EXPECT_EQ(deep.safety, CleanSafety::safe);
    EXPECT_EQ(deep.bundleID, std::nullopt);
}

// Each row: the item at its macOS path, and the same application's item at
// its Linux path, which must carry the very same title, group, safety and
// bundle id.
TEST_F(AppCacheCatalogueTest, LinuxFoldersCarryTheirMacRowsValues) {
    struct Row {
        const char* mac;
        const char* onLinux;
    };
    // The folders below a Linux root do not always mirror the macOS ones. Firefox profiles lie
    // directly in the root with no Profiles folder between, and "Opera Software/Opera Stable"
    // becomes "opera". The rows use both .config and .cache, since Application Support matches the
    // first and Caches the second.
    const Row rows[] = {
        {"Library/Application Support/Google/Chrome/Default/Cache", ".config/google-chrome/Default/Cache"},
        {"Library/Caches/Google/Chrome/Profile 2/Code Cache", ".cache/google-chrome/Profile 2/Code Cache"},
        {"Library/Caches/Google/Chrome Canary/GPUCache", ".cache/google-chrome-canary/GPUCache"},
        {"Library/Application Support/Microsoft Edge/Default/GPUCache", ".config/microsoft-edge/Default/GPUCache"},
        {"Library/Caches/Microsoft Edge Beta/Default/Cache", ".cache/microsoft-edge-beta/Default/Cache"},
        {"Library/Application Support/BraveSoftware/Brave-Browser/Default/Code Cache",
         ".config/BraveSoftware/Brave-Browser/Default/Code Cache"},
        {"Library/Caches/Vivaldi/Default/Cache", ".cache/vivaldi/Default/Cache"},
        {"Library/Caches/Opera Software/Opera Stable/Default/Cache", ".cache/opera/Default/Cache"},
        {"Library/Caches/Chromium/Default/Cache", ".cache/chromium/Default/Cache"},
        {"Library/Application Support/Firefox/Profiles/ab12.default/cache2", ".mozilla/firefox/ab12.default/cache2"},
        {"Library/Caches/Firefox/Profiles/ab12.default/thumbnails",
         ".cache/mozilla/firefox/ab12.default/thumbnails"},
        {"Library/Application Support/Code/Cache", ".config/Code/Cache"},
        {"Library/Application Support/Cursor/extensions_crx_cache", ".config/Cursor/extensions_crx_cache"},
        {"Library/Application Support/Slack/Service Worker/CacheStorage", ".config/Slack/Service Worker/CacheStorage"},
        {"Library/Application Support/discord/GPUCache", ".config/discord/GPUCache"},
        {"Library/Application Support/vesktop/sessionData/Code Cache", ".config/vesktop/sessionData/Code Cache"},
        {"Library/Application Support/LM Studio/Cache", ".config/LM Studio/Cache"},
        {"Library/Application Support/Chromium/Service Worker/CacheStorage",
         ".config/chromium/Service Worker/CacheStorage"},
    };
    for (const Row& row : rows) {
        make(QString::fromUtf8(row.mac));
        make(QString::fromUtf8(row.onLinux));
    }

    const QHash<QString, CleanRule> rules = byPath(appCachesScan());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.onLinux);
        // Both paths have to be present before they are compared: value() gives a default rule for
        // an unknown key, and two of those would agree in every field.
        ASSERT_TRUE(rules.contains(home.file(QString::fromUtf8(row.mac))));
        ASSERT_TRUE(rules.contains(home.file(QString::fromUtf8(row.onLinux))));
        const CleanRule mac = rules.value(home.file(QString::fromUtf8(row.mac)));
        const CleanRule onLinux = rules.value(home.file(QString::fromUtf8(row.onLinux)));
        // Only agreement between the two is tested here, so a title changed for both systems alike
        // still passes.
        EXPECT_EQ(onLinux.title, mac.title);
        EXPECT_EQ(onLinux.group, mac.group);
        EXPECT_EQ(onLinux.safety, mac.safety);
        EXPECT_EQ(onLinux.bundleID, mac.bundleID);
        EXPECT_EQ(onLinux.type, mac.type);
    }
    // One group is checked outright, because the loop would also accept two rows that agree on a
    // wrong one.
    EXPECT_EQ(rules.value(home.file(QStringLiteral(".config/Cursor/extensions_crx_cache"))).group, CleanGroup::ai);
}

TEST_F(AppCacheCatalogueTest, AppsWithoutALinuxFolderOfferNothingThere) {
    // Made for macOS only, or not known to keep these caches there on Linux.
    for (const char* folder : {".config/Notion/Cache", ".config/Figma/Cache", ".config/Dia/User Data/Cache",
                               ".config/Claude/Cache", ".cache/google-chrome-unstable/Cache"})
        make(QString::fromUtf8(folder));

    // The folders are named like caches offered elsewhere, so the application's folder is what
    // decides. The canary channel of Chrome has a Linux row above, but google-chrome-unstable gets
    // no rule.
    EXPECT_TRUE(appCachesScan().rules.isEmpty());
}

TEST_F(AppCacheCatalogueTest, LinuxFoldersFollowTheEnvironmentInsideTheHomeOnly) {
    // Both variables point inside the home here, so the probe follows them.
    environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("var/cache"))));
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.file(QStringLiteral("var/config"))));
    const QString cache = make(QStringLiteral("var/cache/google-chrome/Default/Cache"));
    const QString config = make(QStringLiteral("var/config/Code/Cache"));
    // The default folders are not looked at once the variables move them.
    make(QStringLiteral(".cache/google-chrome/Default/Cache"));

    // Not const, because the same variable takes the second scan's result below.
    QHash<QString, CleanRule> rules = byPath(appCachesScan());
    EXPECT_EQ(QSet<QString>(rules.keyBegin(), rules.keyEnd()), (QSet<QString>{cache, config}));
    EXPECT_EQ(rules.value(cache).title, QStringLiteral("Google Chrome Cache"));
    EXPECT_EQ(rules.value(config).title, QStringLiteral("Visual Studio Code Cache"));

    // Outside the home nothing could be removed, so nothing is offered.
    const QString outside = home.root() + QStringLiteral("/elsewhere");
    // The folder exists and has a catalogued name, so only its place outside the home can keep it
    // out.
    testsupport::makeFolder(outside + QStringLiteral("/google-chrome/Default/Cache"));
    environment.set("XDG_CACHE_HOME", QFile::encodeName(outside));
    rules = byPath(appCachesScan());
    // The settings variable still points inside the home, so its rule stays. The cache made under
    // .cache is not offered either: a variable that points outside does not bring the default
    // folder back.
    EXPECT_EQ(QSet<QString>(rules.keyBegin(), rules.keyEnd()), QSet<QString>{config});
}

// A Flatpak whose id is a catalogued application's bundle id, whatever its
// case, is that application and takes the title and group of its row that
// names the application's cache folder; any other is shown by its id.
TEST_F(AppCacheCatalogueTest, FlatpakCachesAreLeftForReviewUnderTheirRowsTitleElseTheirId) {
    // The id differs from the catalogue's com.spotify.client only in the capital C.
    const QString spotify = make(QStringLiteral(".var/app/com.spotify.Client/cache"));
    // Of a Flatpak's folders only cache is offered, so this one beside it must not appear.
    make(QStringLiteral(".var/app/com.spotify.Client/data"));
    const QString chat = make(QStringLiteral(".var/app/com.openai.Chat/cache"));
    const QString gimp = make(QStringLiteral(".var/app/org.gimp.GIMP/cache"));
    // Steam's rows name folders of its install, not the Flatpak's cache.
    const QString steam = make(QStringLiteral(".var/app/com.valvesoftware.Steam/cache"));
    // This name and the three after it must give no rule: one without dots, one under com.apple,
    // one whose cache holds an application bundle, and one with no cache folder.
    make(QStringLiteral(".var/app/NotAnId/cache"));
    make(QStringLiteral(".var/app/com.apple.Thing/cache"));
    make(QStringLiteral(".var/app/org.example.Holder/cache/Tool.app"));
    make(QStringLiteral(".var/app/org.example.NoCache/config"));

    const Discovery discovery = appCachesScan();

    // Seven of the Flatpak folders have a cache, and four of those are offered.
    ASSERT_EQ(discovery.rules.size(), 4);
    struct Expected {
        QString url;
        const char* title;
        CleanGroup group;
        const char* bundle;
    };
    const Expected expected[] = {
        {spotify, "Spotify Cache", CleanGroup::app, "com.spotify.Client"},
        {chat, "ChatGPT Cache", CleanGroup::ai, "com.openai.Chat"},
        {gimp, "org.gimp.GIMP", CleanGroup::app, "org.gimp.GIMP"},
        {steam, "com.valvesoftware.Steam", CleanGroup::app, "com.valvesoftware.Steam"},
    };
    for (const Expected& place : expected) {
        // Searching by url leaves the order of the rules open; only their presence and their
        // values are checked.
        const auto rule = std::find_if(discovery.rules.cbegin(), discovery.rules.cend(),
                                       [&](const CleanRule& r) { return r.url == place.url; });
        // Has to stop the test when nothing was found, because the lines below read through the
        // iterator.
        ASSERT_NE(rule, discovery.rules.cend()) << qPrintable(place.url);
        EXPECT_EQ(rule->title, QString::fromUtf8(place.title));
        EXPECT_EQ(rule->group, place.group);
        // Review holds even for ChatGPT, whose macOS cache in Library/Caches is safe: a Flatpak
        // takes over the row's title and group but not its safety.
        EXPECT_EQ(rule->safety, CleanSafety::review);
        // The bundle id keeps the Flatpak's own spelling, com.spotify.Client, even where the title
        // came from a row that writes it in lower case.
        EXPECT_EQ(rule->bundleID, QString::fromUtf8(place.bundle));
    }
}

}  // namespace
