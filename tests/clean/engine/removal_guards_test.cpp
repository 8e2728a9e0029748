/*
 * Checks the questions asked before a cleanup removes something: whether a path is protected,
 * whether a running tool is using it, whether an application is installed, and how much space is
 * free. Paths go through isProtected, which weighs built-in patterns, the user's whitelist and the
 * exclusions passed in, while names from runningProcessNames feed busyTool. Many tests point HOME
 * or the XDG variables at a temporary home, which must happen before the guards are called because
 * the answers follow the environment. The last test covers the message that sums up a finished
 * removal.
 */
#include "clean/engine/clean_removal.h"
#include "clean/engine/clean_scanner.h"
#include "clean/engine/linux_folders.h"
#include "clean/engine/removal_guards.h"

#include "platform/system_root.h"
#include "platform/tool_processes.h"
#include "tests/clean/engine/removal_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_printers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

TEST(CleanRemovalGuards, ProtectedPatternsAreTheHomePathAndTheFixedTableThenTheirLinuxTwins) {
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_DATA_HOME"};
    // With both variables unset the Linux places fall back to .cache and .local/share in the home,
    // whatever the machine running the tests has set.
    environment.unset("XDG_CACHE_HOME");
    environment.unset("XDG_DATA_HOME");
    const QStringList patterns = CleanScanner::protectedPatterns();
    // The count and the positions checked below pin the order of the list: an entry added or moved
    // in the table shifts them and has to be matched here.
    ASSERT_EQ(patterns.size(), 40);
    EXPECT_EQ(patterns.first(), home.file(QStringLiteral("Library/Caches/com.apple.FontRegistry*")));
    EXPECT_EQ(patterns[11], home.file(QStringLiteral(".yarn/berry/cache")));
    EXPECT_EQ(patterns[26], home.file(QStringLiteral("Library/Mobile Documents*")));
    EXPECT_EQ(patterns.last(), home.file(QStringLiteral(".local/share/JetBrains*")));

    // A Poetry cache offered on Linux keeps its virtual environments, as it
    // does on a Mac; a cache folder moved out of the home has no twins.
    EXPECT_TRUE(CleanScanner::isProtected(home.file(QStringLiteral(".cache/pypoetry/virtualenvs-x")), {}));
    EXPECT_TRUE(CleanScanner::isProtected(home.file(QStringLiteral(".cache/JetBrains/IdeaIC")), {}));
    EXPECT_FALSE(CleanScanner::isProtected(home.file(QStringLiteral(".cache/pypoetry/artifacts")), {}));
    environment.set("XDG_CACHE_HOME", "/var/tmp/elsewhere");
    // The cache folder now lies outside the home, so its twins drop out: 40 patterns become 28,
    // while those under the data folder remain.
    EXPECT_EQ(CleanScanner::protectedPatterns().size(), 28);
}

TEST(CleanRemovalGuards, AnItemIsProtectedWhenItMatchesLiesInsideOrHoldsAProtectedPlace) {
    TempHome home;
    // The whitelist is read from this file in the home; its "~/" has to be expanded before it can
    // match an absolute path.
    testsupport::writeFile(home.file(QStringLiteral(".config/tirn/whitelist")), "~/Projects/keep\n");
    const QStringList exclusions{QStringLiteral("/srv/data/*.log")};
    struct Case {
        QString path;
        bool protectedItem;
    };
    // Protection works in both directions, for what lies inside a protected place and for a folder
    // that holds one, since removing the folder would take the place with it. It goes by whole
    // path components: kitty protects kitty/sub but not kittyx, and Projects/keep does not cover
    // Projects/keeper.
    const Case cases[] = {
        {home.file(QStringLiteral("Library/Caches/JetBrains2024")), true},  // a wildcard of the engine's own
        {home.file(QStringLiteral("Library/Caches/kitty/sub")), true},      // inside a protected place
        {home.file(QStringLiteral("Library/Caches")), true},                // holds protected places
        {home.file(QStringLiteral("Library/Caches/kittyx")), false},
        {home.file(QStringLiteral("Projects/keep/build")), true},  // inside a whitelisted folder
        {home.file(QStringLiteral("Projects")), true},             // holds a whitelisted path
        {home.file(QStringLiteral("Projects/keeper")), false},
        {home.file(QStringLiteral("Library/Caches/./kitty/../kitty")), true},  // judged in standard form
        {QStringLiteral("/srv/data/a.log"), true},                             // an exclusion
        {home.file(QStringLiteral("Library/Caches/com.example.app")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanScanner::isProtected(c.path, exclusions), c.protectedItem) << qPrintable(c.path);
}

TEST(CleanRemovalGuards, ABusyToolIsTheFirstRunningProcessOfTheFirstCoveringRow) {
    TempHome home;
    struct Case {
        QString relative;
        QSet<QString> running;
        std::optional<QString> tool;
    };
    // With rustc and cargo both running, the answer is cargo. That order must come from the table,
    // as the set of running names has none. A folder that merely starts with the same text,
    // go/pkg/modx, is not covered, and python3 does not stand for pip.
    const Case cases[] = {
        {QStringLiteral("Library/Caches/go-build"), {QStringLiteral("go")}, QStringLiteral("go")},
        {QStringLiteral("go/pkg/mod/cache"), {QStringLiteral("go")}, QStringLiteral("go")},
        {QStringLiteral("go/pkg/modx"), {QStringLiteral("go")}, std::nullopt},
        {QStringLiteral(".cargo/registry"), {QStringLiteral("rustc"), QStringLiteral("cargo")}, QStringLiteral("cargo")},
        {QStringLiteral(".cache/pip/wheels"), {QStringLiteral("pip3")}, QStringLiteral("pip3")},
        {QStringLiteral("Library/Caches/pip"), {QStringLiteral("python3")}, std::nullopt},
        {QStringLiteral(".gradle/wrapper"), {QStringLiteral("java")}, QStringLiteral("java")},
        {QStringLiteral("Library/Caches/Yarn"), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CleanActiveApp> busy = CleanScanner::busyTool(home.file(c.relative), c.running);
        // Stops the test on a mismatch, so the code below can read the expected tool whenever a
        // busy one was found.
        ASSERT_EQ(busy.has_value(), c.tool.has_value()) << qPrintable(c.relative);
        if (busy) {
            // The identifier is the process name with "process:" in front, for example
            // "process:go", while the display name is the bare "go".
            EXPECT_EQ(*busy, (CleanActiveApp{QStringLiteral("process:") + *c.tool, *c.tool}));
        }
    }
}

TEST(CleanRemovalGuards, ToolsAreBusyInTheirLinuxCachesWhereverTheEnvironmentPutsThem) {
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_DATA_HOME"};
    environment.unset("XDG_CACHE_HOME");
    environment.unset("XDG_DATA_HOME");
    const QSet<QString> running{QStringLiteral("go"), QStringLiteral("pnpm")};
    EXPECT_EQ(CleanScanner::busyTool(home.file(QStringLiteral(".cache/go-build/00")), running)->name,
              QStringLiteral("go"));
    EXPECT_EQ(CleanScanner::busyTool(home.file(QStringLiteral(".local/share/pnpm/store/v3")), running)->name,
              QStringLiteral("pnpm"));
    // This is Yarn's cache, but only go and pnpm are running, so it is free to clean.
    EXPECT_FALSE(CleanScanner::busyTool(home.file(QStringLiteral(".cache/yarn")), running));

    // Moving the cache folder moves the guard with it: cache/go-build is now busy, and the old
    // .cache/go-build no longer counts although go is still running.
    environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("cache"))));
    EXPECT_EQ(CleanScanner::busyTool(home.file(QStringLiteral("cache/go-build")), running)->name,
              QStringLiteral("go"));
    EXPECT_FALSE(CleanScanner::busyTool(home.file(QStringLiteral(".cache/go-build")), running));
}

TEST(CleanRemovalGuards, APlaceNamedThroughTheHomesLinkIsProtectedAsThroughTheResolvedHome) {
    TempHome home;
    const QString link = home.root() + QStringLiteral("/link");
    // The same folder now has two spellings, the real path and the one through the link, and a
    // guard that compared text alone would miss one of them.
    testsupport::makeSymlink(home.path(), link);
    testsupport::ScopedEnvironment environment{"HOME"};
    // HOME is the link, as on a system whose /home leads elsewhere; the
    // whitelist names pip's cache as a shell writes "$HOME/.cache/pip".
    environment.set("HOME", QFile::encodeName(link + u'/'));
    // Everything below relies on the engine resolving HOME to the real folder despite the link and
    // the trailing slash, so the test stops here if it does not.
    ASSERT_EQ(CleanScanner::home(), home.path());
    testsupport::writeFile(home.file(QStringLiteral(".config/tirn/whitelist")),
                           (link + QStringLiteral("/.cache/pip\n~/Projects/keep\n")).toUtf8());
    struct Case {
        QString path;
        QStringList exclusions;
        bool protectedItem;
    };
    // The link's spelling is tried in the path, in the whitelist and in the exclusions, also with
    // a doubled slash, a trailing slash and a wildcard. The "x/.npm" exclusion begins with the
    // same text as the link but names another folder, so it must protect nothing.
    const Case cases[] = {
        {home.file(QStringLiteral(".cache/pip")), {}, true},
        {home.file(QStringLiteral(".cache/pip/wheels")), {}, true},
        {home.file(QStringLiteral(".cache")), {}, true},
        {home.file(QStringLiteral(".cache/pipx")), {}, false},
        {link + QStringLiteral("/.cache/pip"), {}, true},
        {link + QStringLiteral("/Projects/keep/build"), {}, true},  // "~/" read against the link's spelling
        {home.file(QStringLiteral(".npm/_cacache")), {link + QStringLiteral("/.npm")}, true},
        {home.file(QStringLiteral(".npm/_cacache")), {link + QStringLiteral("//.npm/")}, true},
        {home.file(QStringLiteral("Downloads/a.deb")), {link + QStringLiteral("/Downloads/*.deb")}, true},
        {link + QStringLiteral("/.npm/_cacache"), {home.file(QStringLiteral(".npm"))}, true},
        {home.file(QStringLiteral(".npm/_cacache")), {link + QStringLiteral("x/.npm")}, false},
        {home.file(QStringLiteral(".npm/_cacache")), {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanScanner::isProtected(c.path, c.exclusions), c.protectedItem)
            << qPrintable(c.path) << " with " << qPrintable(c.exclusions.join(u' '));
}

TEST(CleanRemovalGuards, EveryLinuxPlaceOfACatalogueFolderIsBusyAsThatFolderIs) {
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_DATA_HOME"};
    // Unusual folder names, so a guard that assumed .cache or .local/share instead of reading the
    // environment would fail.
    environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral(".xdgcache"))));
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.file(QStringLiteral(".xdgdata"))));
    const QStringList tools{"go",  "cargo", "rustc", "java",       "pnpm",           "npm",         "npx",
                            "yarn", "bun",  "pod",   "xcodebuild", "swift-frontend", "swift-build", "swift-package",
                            "pip", "pip3"};
    const QList<CleanScanner::LinuxTwin> twins = CleanScanner::developerLinuxTwins();
    // Without a lower bound, an empty list would let the loop below pass without checking
    // anything.
    ASSERT_GE(twins.size(), 6);
    for (const CleanScanner::LinuxTwin& twin : twins) {
        for (const QString& tool : tools) {
            // One tool at a time, so that a match early in the table cannot hide a missing one.
            // The result may also be no tool at all, and the Linux place has to agree with that
            // too.
            const std::optional<CleanActiveApp> onMac = CleanScanner::busyTool(home.file(twin.macFolder), {tool});
            EXPECT_EQ(CleanScanner::busyTool(twin.onLinux, {tool}), onMac) << qPrintable(twin.onLinux) << " " << qPrintable(tool);
            // A folder inside the twin is held by the same tool as the twin itself.
            EXPECT_EQ(CleanScanner::busyTool(twin.onLinux + QStringLiteral("/v3"), {tool}), onMac);
        }
    }

    // The places that once went unguarded, pnpm's cache (offered by its own
    // probe, not the table) among them, and places no tool holds.
    struct Case {
        const char* relative;
        QSet<QString> running;
        std::optional<QString> tool;
    };
    // Running all sixteen tools at once shows that the composer and pipx folders are free because
    // no row covers them, not because the right tool was left out.
    const QSet<QString> everyTool(tools.begin(), tools.end());
    const Case cases[] = {
        {".xdgcache/pip", {QStringLiteral("pip")}, QStringLiteral("pip")},
        {".xdgcache/pip/http", {QStringLiteral("pip3")}, QStringLiteral("pip3")},
        {".xdgcache/pnpm/metadata-v1.3", {QStringLiteral("pnpm")}, QStringLiteral("pnpm")},
        {".xdgdata/pnpm/store/v3", {QStringLiteral("pnpm")}, QStringLiteral("pnpm")},
        {".xdgcache/go-build", {QStringLiteral("go")}, QStringLiteral("go")},
        {".xdgcache/yarn", {QStringLiteral("yarn")}, QStringLiteral("yarn")},
        {".xdgcache/pip", {QStringLiteral("python3")}, std::nullopt},
        {".xdgcache/composer", everyTool, std::nullopt},
        {".xdgcache/pipx", everyTool, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CleanActiveApp> busy =
            CleanScanner::busyTool(home.file(QString::fromUtf8(c.relative)), c.running);
        // Only the name is compared here. An absent result and an absent expectation are equal,
        // which covers the rows no tool holds.
        EXPECT_EQ(busy ? std::optional(busy->name) : std::nullopt, c.tool) << c.relative;
    }
}

TEST(CleanRemovalGuards, ProcessNamesAreTheLastPathComponentsOfPsLinesWhateverItsStatus) {
    // The text after the last slash is kept even where the slash is not part of a path, so
    // "kworker/0:1" gives "0:1". The blank line adds no name.
    EXPECT_EQ(CleanScanner::processNamesFromPs(
                  QStringLiteral("/usr/local/go/bin/go\nnode\n\n/Applications/Xcode.app/Contents/MacOS/Xcode\n"
                                 "kworker/0:1\nswift-frontend\n")),
              (QSet<QString>{QStringLiteral("go"), QStringLiteral("node"), QStringLiteral("Xcode"),
                             QStringLiteral("0:1"), QStringLiteral("swift-frontend")}));

    removaltest::FakeTools tools;
    // A status of 1 must not discard the output, since losing the names would make busy tools look
    // idle. The second line also shows that a name with a space stays whole.
    tools.answer(QStringLiteral("/bin/ps"), "cargo\npartial output", 1);
    const QSet<QString> names = CleanScanner::runningProcessNames();
    // Looks for single names rather than comparing the whole set, which leaves room for other
    // processes in it.
    EXPECT_TRUE(names.contains(QStringLiteral("cargo")));
    EXPECT_TRUE(names.contains(QStringLiteral("partial output")));
    const QList<platform::ProcessRequest> requests = tools.requestsTo(QStringLiteral("/bin/ps"));
    ASSERT_EQ(requests.size(), 1);
    // Limits the listing to the current user's processes and asks for the command column with an
    // empty heading, so no title line is taken for a process name.
    EXPECT_EQ(requests[0].arguments, (QStringList{QStringLiteral("-x"), QStringLiteral("-U"),
                                                  QString::number(::getuid()), QStringLiteral("-o"),
                                                  QStringLiteral("comm=")}));
    EXPECT_EQ(requests[0].timeout, 3.0);
}

// /proc/PID/cmdline: each argument ended by a NUL.
QByteArray arguments(std::initializer_list<const char*> words) {
    QByteArray text;
    // QByteArray stores its length, so the NUL bytes inside the text survive instead of ending it.
    for (const char* word : words) text += QByteArray(word) + '\0';
    return text;
}

TEST(CleanRemovalGuards, ToolsRunByNodeAreNamedByTheirScriptOrTheirTitle) {
    struct Case {
        QByteArray comm;
        QByteArray cmdline;
        const char* tool;
    };
    // For node and nodejs, arguments that start with a dash are passed over and the next one is
    // taken as the script, named by its last component: "--inspect /usr/local/bin/yarn" gives
    // yarn. A title such as "npm run dev" is cut to its first word. Other programs keep their own
    // name, so corepack is not reported as the pnpm it was asked to run.
    const Case cases[] = {
        {"node\n", arguments({"node", "/usr/bin/npm", "install"}), "npm"},
        {"nodejs\n", arguments({"nodejs", "--max-old-space-size=4096", "/opt/pnpm/bin/pnpm.cjs"}), "pnpm.cjs"},
        {"node\n", arguments({"node", "--inspect", "/usr/local/bin/yarn"}), "yarn"},
        {"node\n", arguments({"node", "-e"}), "node"},  // no script: stays node
        {"npm run dev\n", arguments({"npm run dev"}), "npm"},  // npm 7 and later set their title
        {"corepack\n", arguments({"corepack", "pnpm", "i"}), "corepack"},
        {"go\n", arguments({"/usr/local/go/bin/go", "build"}), "go"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::toolName(c.comm, c.cmdline), QLatin1String(c.tool)) << c.tool;
}

TEST(CleanRemovalGuards, ARunningNpmKeepsItsCacheWhateverItsProcessIsCalled) {
    // Real processes are needed here, so without node on the search path the test is skipped
    // rather than failed.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) GTEST_SKIP() << "node (Debian package nodejs, installed by scripts/setup) is missing";
    TempHome home;
    // npm 6 runs as "node .../npm"; npm 7 and later retitle the process.
    testsupport::writeFile(home.file(QStringLiteral("bin/npm")), "setTimeout(() => {}, 60000);\n");
    testsupport::writeFile(home.file(QStringLiteral("bin/title.js")),
                           "process.title = 'pnpm run dev'; setTimeout(() => {}, 60000);\n");
    QProcess npm6, pnpm;
    npm6.start(node, {home.file(QStringLiteral("bin/npm"))});
    pnpm.start(node, {home.file(QStringLiteral("bin/title.js"))});
    ASSERT_TRUE(npm6.waitForStarted());
    ASSERT_TRUE(pnpm.waitForStarted());
    QSet<QString> names;
    // Being started does not mean node has already set its title, so the names are read again
    // until both appear. After 100 tries with 50 ms between them, about 5 seconds, the assertions
    // below decide.
    for (int attempt = 0; attempt < 100; ++attempt) {
        names = CleanScanner::runningProcessNames();
        if (names.contains(QStringLiteral("npm")) && names.contains(QStringLiteral("pnpm"))) break;
        QThread::msleep(50);
    }
    // Both processes are ended before the assertions, because a failed ASSERT leaves the test at
    // once.
    npm6.kill();
    pnpm.kill();
    npm6.waitForFinished();
    pnpm.waitForFinished();

    // The names come from the live process list, so this ties the two halves together: what
    // runningProcessNames reports has to be what busyTool looks for.
    const std::optional<CleanActiveApp> npm =
        CleanScanner::busyTool(home.file(QStringLiteral(".npm/_prebuilds")), names);
    ASSERT_TRUE(npm);
    EXPECT_EQ(npm->name, QStringLiteral("npm"));
    const std::optional<CleanActiveApp> store = CleanScanner::busyTool(home.file(QStringLiteral(".pnpm-store/v3")), names);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->name, QStringLiteral("pnpm"));
}

TEST(CleanRemovalGuards, AnInstalledApplicationIsFoundByItsIdentifierInAnyLetterCase) {
    TempHome home;
    const QString system = home.root() + QStringLiteral("/system");
    // Applications are looked up below this folder, so those installed on the machine cannot
    // affect the result.
    platform::testing::setSystemRoot(system);
    removaltest::makeApp(system + QStringLiteral("/Applications/Tool.app"), QStringLiteral("com.Example.Tool"));

    EXPECT_EQ(CleanScanner::installedApplication(QStringLiteral("com.example.tool")),
              system + QStringLiteral("/Applications/Tool.app"));
    // Only the full identifier matches; a leading part of it is not enough.
    EXPECT_EQ(CleanScanner::installedApplication(QStringLiteral("com.example")), std::nullopt);
    // The checks above use EXPECT, which carries on after a failure, so this call is reached
    // either way and later tests do not inherit the folder.
    platform::testing::setSystemRoot(QString());
}

TEST(CleanRemovalGuards, FreeSpaceIsReadFromTheHomeVolume) {
    TempHome home;
    const std::optional<std::int64_t> free = CleanScanner::freeSpace();
    // The amount changes from one moment to the next, so the test asks only that a value was read
    // and that it is not negative.
    ASSERT_TRUE(free);
    EXPECT_GE(*free, 0);
}

TEST(CleanOutcomeMessage, CountsTheItemsAddsWhatWasReclaimedAndThenEachFailure) {
    struct Case {
        int removed;
        CleanRemoval mode;
        std::optional<std::int64_t> freed;
        QStringList failures;
        QString message;
    };
    // A freed amount of 0 and an unknown one both leave out the "reclaimed" sentence. Only exactly
    // one item is singular, so 0 reads "0 items", and sizes use decimal units: 1200000000 bytes
    // become "1.2 GB". Failures follow on lines of their own, in the order given.
    const Case cases[] = {
        {1, CleanRemoval::permanent, 0, {}, QStringLiteral("1 item deleted.")},
        {3, CleanRemoval::trash, std::nullopt, {}, QStringLiteral("3 items moved to Trash.")},
        {2, CleanRemoval::permanent, 1200000000, {}, QStringLiteral("2 items deleted. 1.2 GB reclaimed.")},
        {0, CleanRemoval::permanent, 1, {}, QStringLiteral("0 items deleted. 1 byte reclaimed.")},
        {0, CleanRemoval::trash, std::nullopt, {}, QStringLiteral("0 items moved to Trash.")},
        {1,
         CleanRemoval::permanent,
         std::nullopt,
         {QStringLiteral("Go Build Cache: go is running."), QStringLiteral("pip Cache: pip is running.")},
         QStringLiteral("1 item deleted.\nGo Build Cache: go is running.\npip Cache: pip is running.")},
    };
    for (const Case& c : cases) {
        CleanOutcome outcome;
        // The number of items comes from the paths in the outcome, so each one inserted here is
        // different: /item/0, /item/1 and so on.
        for (int i = 0; i < c.removed; ++i) outcome.removed.insert(QStringLiteral("/item/%1").arg(i));
        outcome.failures = c.failures;
        outcome.freed = c.freed;
        EXPECT_EQ(outcome.message(c.mode), c.message);
    }
}

}  // namespace
