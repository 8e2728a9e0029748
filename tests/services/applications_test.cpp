/*
 * Builds application bundles and Library folders in a temporary tree, then checks how apps are
 * listed, which data places are credited to an app and how their sizes add up. The fixture points
 * the system root into that tree, so the system-wide and the per-user application folders are both
 * under the test's control. Listing tests write bundles and read them back through
 * Storage::applications. The data-place tests mostly skip that step and make records by hand,
 * since those rules need only the url, the identifier and the other installed apps. Sizes are
 * compared with what the file system really allocated. The root and the walk faults are
 * process-wide, so the fixture resets both after each test.
 */
#include "services/applications.h"

#include "platform/cancellation.h"
#include "platform/directory_walk.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_printers.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

namespace {

using platform::PlistValue;
using testsupport::plistDict;

PlistValue str(const QString& text) { return PlistValue{text}; }

class ApplicationsTest : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so `system` is ready here although it is
    // declared further down.
    ApplicationsTest() { platform::testing::setSystemRoot(system); }
    // Both overrides outlive the test object unless undone, and a fault left in place would make
    // folders unreadable for the next test.
    ~ApplicationsTest() override {
        platform::testing::setSystemRoot(QString());
        platform::testing::clearWalkFaults();
    }

    QString library(const QString& relative) const { return home.file(QStringLiteral("Library/") + relative); }

    // An application bundle folder with an information dictionary holding
    // `info` (none: no Info.plist at all).
    static void makeApp(const QString& path, std::optional<PlistValue> info, bool binary = false) {
        // The inner folder is made in every case, so a bundle without Info.plist still exists as a
        // folder on disk.
        testsupport::makeFolder(path + QStringLiteral("/Contents/MacOS"));
        if (info)
            testsupport::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                   binary ? testsupport::encodeBinaryPlist(*info) : testsupport::encodeXmlPlist(*info));
    }

    // Leaves the version out, so it suits tests that look only at the identifier and the name.
    static PlistValue info(const QString& identifier, const QString& name) {
        return plistDict(
            {{QStringLiteral("CFBundleIdentifier"), str(identifier)}, {QStringLiteral("CFBundleName"), str(name)}});
    }

    // A record as the listing would make it, for the data-place rules.
    static AppRecord record(const QString& url, std::optional<QString> bundleID) {
        // The name comes from the url and not from an information dictionary, and no bundle needs
        // to exist. Fields not set here, such as the version and the identity, keep their
        // defaults.
        AppRecord app;
        app.url = url;
        app.name = Storage::lastPathComponent(url);
        app.bundleID = std::move(bundleID);
        app.location = QStringLiteral("Applications");
        return app;
    }

    // Cuts off the Library prefix by length without checking it, so it is meant for places under
    // the temporary Library only. The order is kept, because several tests compare it.
    QStringList placePaths(const QList<Storage::AppDataPlace>& places) const {
        QStringList paths;
        const QString prefix = home.file(QStringLiteral("Library/"));
        for (const auto& place : places) paths << place.url.mid(prefix.size());
        return paths;
    }

    testsupport::TempHome home;
    // Built from `home`, so it must stay declared after it.
    QString system = home.root() + QStringLiteral("/system");
};

TEST_F(ApplicationsTest, ListsEveryRootSortedByName) {
    const QString apps = system + QStringLiteral("/Applications");
    makeApp(apps + QStringLiteral("/Zed.app"),
            plistDict({{QStringLiteral("CFBundleIdentifier"), str(QStringLiteral("dev.zed.Zed"))},
                       {QStringLiteral("CFBundleName"), str(QStringLiteral("Zed"))},
                       {QStringLiteral("CFBundleShortVersionString"), str(QStringLiteral("0.150.4"))}}));
    // The display name takes precedence over CFBundleName, so this app sorts as "Terminal". It is
    // also the one binary property list in the test, which covers the second format, and it lies
    // one folder down, which is still within reach of the listing.
    makeApp(apps + QStringLiteral("/Utilities/Term.app"),
            plistDict({{QStringLiteral("CFBundleDisplayName"), str(QStringLiteral("Terminal"))},
                       {QStringLiteral("CFBundleName"), str(QStringLiteral("Term"))}}),
            /*binary=*/true);
    // The extension counts in any case, and without a dictionary the name falls back to the file
    // name less its extension, "Plain".
    makeApp(apps + QStringLiteral("/Plain.APP"), std::nullopt);
    // Both values are integers where strings are expected. The name falls back to "Numbered" and
    // the version to the dash, and the app is still listed.
    makeApp(apps + QStringLiteral("/Numbered.app"),
            plistDict({{QStringLiteral("CFBundleName"), PlistValue{std::int64_t{5}}},
                       {QStringLiteral("CFBundleShortVersionString"), PlistValue{std::int64_t{2}}}}));
    // Not applications: two folders down, a link, hidden, a plain file, a
    // folder without the extension.
    makeApp(apps + QStringLiteral("/Deep/Nested/Too.app"),
            info(QStringLiteral("com.example.too"), QStringLiteral("Too")));
    testsupport::makeSymlink(apps + QStringLiteral("/Zed.app"), apps + QStringLiteral("/Linked.app"));
    makeApp(apps + QStringLiteral("/.Hidden.app"),
            info(QStringLiteral("com.example.hidden"), QStringLiteral("Hidden")));
    makeApp(apps + QStringLiteral("/Utilities/.Secret.app"), std::nullopt);
    testsupport::writeFile(apps + QStringLiteral("/Fake.app"), "not a bundle");
    // Inner.app is only one folder down, like Term.app in Utilities, yet it must not appear: a
    // folder with an extension of its own is not searched for apps.
    testsupport::makeFolder(apps + QStringLiteral("/Folder.bundle/Inner.app"));

    // The file name is lower case but the dictionary says "Notes", so this app ties with the
    // system's Notes below and tests the order of equal names.
    makeApp(home.file(QStringLiteral("Applications/notes.app")),
            info(QStringLiteral("com.example.notes"), QStringLiteral("Notes")));
    makeApp(system + QStringLiteral("/System/Applications/Notes.app"),
            info(QStringLiteral("com.apple.Notes"), QStringLiteral("Notes")));

    const QList<AppRecord> listed = Storage::applications();
    QStringList names;
    QStringList locations;
    for (const auto& app : listed) {
        names << app.name;
        locations << app.location;
    }
    // Of the two apps named Notes, the user's copy comes before the system's. The locations
    // checked next show which is which, as the names alone cannot.
    EXPECT_EQ(names, (QStringList{"Notes", "Notes", "Numbered", "Plain", "Terminal", "Zed"}));
    EXPECT_EQ(locations,
              (QStringList{"User", "System", "Applications", "Applications", "Applications", "Applications"}));
    // Stops the test before the fixed indexes below could read past the end of a shorter list.
    ASSERT_EQ(listed.size(), 6);

    const AppRecord& terminal = listed[4];
    EXPECT_EQ(terminal.url, apps + QStringLiteral("/Utilities/Term.app"));
    EXPECT_FALSE(terminal.bundleID);
    EXPECT_EQ(terminal.version, QStringLiteral("–"));
    // Read afresh from the bundle's path, so the record must carry the identity of the folder
    // itself.
    EXPECT_EQ(terminal.identity, FileIdentity::read(terminal.url));

    const AppRecord& zed = listed[5];
    EXPECT_EQ(zed.bundleID, QStringLiteral("dev.zed.Zed"));
    EXPECT_EQ(zed.version, QStringLiteral("0.150.4"));
    EXPECT_EQ(listed[2].version, QStringLiteral("–")) << "a version that is no string";
    EXPECT_EQ(listed[0].bundleID, QStringLiteral("com.example.notes"));

    // No metadata index on this platform; the creation date where the file
    // system keeps one.
    for (const auto& app : listed) {
        EXPECT_FALSE(app.lastUsed) << app.name.toStdString();
        // The date may be absent, as not every file system keeps one. When present it must lie
        // within ten minutes of now, since the bundles were made moments ago.
        if (app.installed) {
            EXPECT_LT(std::abs(app.installed->secsTo(QDateTime::currentDateTimeUtc())), 600) << app.name.toStdString();
        }
    }
}

TEST_F(ApplicationsTest, UnreadableOrMissingRootsAddNothing) {
    makeApp(system + QStringLiteral("/Applications/Shared.app"),
            info(QStringLiteral("com.example.shared"), QStringLiteral("Shared")));
    makeApp(home.file(QStringLiteral("Applications/Mine.app")),
            info(QStringLiteral("com.example.mine"), QStringLiteral("Mine")));
    const std::string blocked = (system + QStringLiteral("/Applications")).toStdString();
    // Only the exact path fails, so the home's own folder is still read. The path is captured by
    // value because the fault stays installed until the fixture's destructor, after this test's
    // locals are gone.
    platform::testing::setWalkFaults({[blocked](std::string_view path) { return path == blocked ? EACCES : 0; }, {}});

    const auto listed = Storage::applications();
    ASSERT_EQ(listed.size(), 1) << "no /System/Applications, an unreadable /Applications";
    EXPECT_EQ(listed[0].name, QStringLiteral("Mine"));
}

TEST_F(ApplicationsTest, ReverseDomainShape) {
    // The accepted shape is two or more parts joined by dots, none of them empty, made of ASCII
    // letters, digits, hyphens and underscores. Identifiers become parts of file paths, so a slash
    // as in "com/x.y" has to be refused.
    for (const char* good : {"com.example.app", "org.my-tool_2", "A.B"})
        EXPECT_TRUE(Storage::isReverseDNS(QString::fromUtf8(good))) << good;
    for (const char* bad :
         {"com", "com..app", ".com.app", "com.app.", "com.exämple", "My App", "com.my app", "", "com/x.y"})
        EXPECT_FALSE(Storage::isReverseDNS(QString::fromUtf8(bad))) << bad;
}

// One app with every kind of data place, next to near misses that must be left out. The 18 folders
// and 9 files made below hold four near misses, which leaves the 23 places expected.
TEST_F(ApplicationsTest, DataPlacesFollowTheTableAndTheMatchedFolders) {
    const QString id = QStringLiteral("com.example.app");
    // The last folder is a near miss: "com.example.apple" begins with the identifier
    // "com.example.app" but goes on with a letter, not a dot, so it belongs to some other app.
    for (const char* place :
         {"Caches/com.example.app", "Caches/com.example.app.ShipIt", "Logs/com.example.app",
          "HTTPStorages/com.example.app", "Saved Application State/com.example.app.savedState",
          "Preferences/com.example.app", "Application Support/com.example.app", "Containers/com.example.app",
          "WebKit/com.example.app", "Application Scripts/com.example.app", "Autosave Information/com.example.app",
          "Application Support/Example", "Caches/Example", "Logs/Example", "Saved Application State/Example.savedState",
          "Group Containers/TEAMID.com.example.app", "Group Containers/group.com.example.app.shared",
          "Group Containers/com.example.apple"})
        testsupport::makeFolder(library(QString::fromUtf8(place)));
    // Three of these must not match. "com.example.application.plist" continues the identifier
    // without a dot, and the two .txt files have the right start but the wrong extension.
    for (const char* file :
         {"Preferences/com.example.app.plist", "HTTPStorages/com.example.app.binarycookies",
          "Cookies/com.example.app.binarycookies", "Preferences/ByHost/com.example.app.0123-4567.plist",
          "Preferences/ByHost/com.example.application.plist", "Preferences/ByHost/com.example.app.txt",
          "LaunchAgents/com.example.app.plist", "LaunchAgents/com.example.app.helper.plist",
          "LaunchAgents/com.example.app.helper.txt"})
        testsupport::writeFile(library(QString::fromUtf8(file)), "x");

    const AppRecord app = record(system + QStringLiteral("/Applications/Example.app"), id);
    // Shares the "com.example" part with the app, but neither identifier is a prefix of the other,
    // so its presence must not put the ownership in doubt.
    const AppRecord other =
        record(system + QStringLiteral("/Applications/Other.app"), QStringLiteral("com.example.other"));
    const auto places = Storage::appDataPaths(app, {app, other});
    QStringList paths = placePaths(places);
    // Has to stop the test on a wrong count, because the sorts below use fixed offsets and would
    // run outside a shorter list. The layout is 14 identifier rows, 4 name rows, 1 ByHost file, 2
    // group containers and 2 launch agents.
    ASSERT_EQ(paths.size(), 23);
    // The matched folders come in the order the disk lists them.
    std::sort(paths.begin() + 19, paths.begin() + 21);
    std::sort(paths.begin() + 21, paths.end());
    EXPECT_EQ(paths, (QStringList{"Caches/com.example.app",
                                  "Caches/com.example.app.ShipIt",
                                  "Logs/com.example.app",
                                  "HTTPStorages/com.example.app",
                                  "Saved Application State/com.example.app.savedState",
                                  "Preferences/com.example.app.plist",
                                  "Preferences/com.example.app",
                                  "Application Support/com.example.app",
                                  "Containers/com.example.app",
                                  "WebKit/com.example.app",
                                  "HTTPStorages/com.example.app.binarycookies",
                                  "Cookies/com.example.app.binarycookies",
                                  "Application Scripts/com.example.app",
                                  "Autosave Information/com.example.app",
                                  "Application Support/Example",
                                  "Caches/Example",
                                  "Logs/Example",
                                  "Saved Application State/Example.savedState",
                                  "Preferences/ByHost/com.example.app.0123-4567.plist",
                                  "Group Containers/TEAMID.com.example.app",
                                  "Group Containers/group.com.example.app.shared",
                                  "LaunchAgents/com.example.app.helper.plist",
                                  "LaunchAgents/com.example.app.plist"}));
    QStringList labels;
    QList<bool> disposable;
    // Read from the unsorted places, while `paths` was partly sorted. The two still line up
    // because the rows within each sorted pair have the same group and the same flag.
    for (const auto& place : places) {
        labels << place.group;
        disposable << place.disposable;
    }
    EXPECT_EQ(labels, (QStringList{"Cache",          "Update cache", "Logs",        "HTTP storage", "Saved state",
                                   "Preferences",    "Preferences",  "App support", "Container",    "WebKit data",
                                   "Cookies",        "Cookies",      "App scripts", "Autosave",     "App support",
                                   "Cache",          "Logs",         "Saved state", "Preferences",  "App group data",
                                   "App group data", "Launch agent", "Launch agent"}));
    // True covers caches, logs, HTTP storage and saved state, whether found by identifier (the
    // first five) or by name (indexes 15 to 17). Cookies stay false even when they lie in
    // HTTPStorages beside a disposable folder, so the flag follows the row and not the parent
    // folder.
    EXPECT_EQ(disposable, (QList<bool>{true,  true,  true,  true, true, false, false, false, false, false, false, false,
                                       false, false, false, true, true, true,  false, false, false, false, false}));
}

// An app gets no places at all when its identifier is missing or malformed, or when another
// installed app could own the same data.
TEST_F(ApplicationsTest, NoPlacesWhenTheOwnerIsInDoubt) {
    // Both folders really exist, so an empty answer below comes from the ownership rules and not
    // from there being nothing to find.
    testsupport::makeFolder(library(QStringLiteral("Caches/com.example.App")));
    testsupport::makeFolder(library(QStringLiteral("Caches/My App")));
    const QString apps = system + QStringLiteral("/Applications/");
    const AppRecord app = record(apps + QStringLiteral("App.app"), QStringLiteral("com.example.App"));
    struct Case {
        const char* name;
        AppRecord subject;
        QList<AppRecord> others;
    };
    // Identifiers are compared without regard to case, so "COM.example.app" at another url counts
    // as a second copy. Nesting counts both ways: "com.example.App.Agent" lies below the subject's
    // identifier and "com.example" lies above it, and either one withholds every place.
    const Case cases[] = {
        {"no identifier", record(apps + QStringLiteral("My App.app"), std::nullopt), {}},
        {"identifier of the wrong shape", record(apps + QStringLiteral("My App.app"), QStringLiteral("My App")), {}},
        {"another copy, other case",
         app,
         {record(QStringLiteral("/elsewhere/App.app"), QStringLiteral("COM.example.app"))}},
        {"a nested helper app",
         app,
         {record(apps + QStringLiteral("Agent.app"), QStringLiteral("com.example.App.Agent"))}},
        {"nested under another app", app, {record(apps + QStringLiteral("Parent.app"), QStringLiteral("com.example"))}},
    };
    for (const Case& c : cases) {
        QList<AppRecord> installed = c.others;
        // The subject goes into the list as well, as it would in a real listing, so each case also
        // shows that an app does not conflict with itself.
        installed.prepend(c.subject);
        EXPECT_TRUE(Storage::appDataPaths(c.subject, installed).isEmpty()) << c.name;
    }
    // The same app listed under its own url is no other app.
    EXPECT_EQ(Storage::appDataPaths(app, {app, app}).size(), 1);
}

TEST_F(ApplicationsTest, NameRowsOnlyForADistinctiveName) {
    // Apart from "com.example.same", no folder here is named after an identifier used below, so
    // any other place found must come from the app's name.
    for (const char* place : {"Caches/X", "Caches/.Hidden", "Caches/com.example.same", "Caches/Notes", "Caches/Solo"})
        testsupport::makeFolder(library(QString::fromUtf8(place)));
    const QString apps = system + QStringLiteral("/Applications/");
    struct Case {
        const char* name;
        AppRecord app;
        QList<AppRecord> others;
        qsizetype places;
    };
    // The identifier used as a name gives 1 and not 2, because both rows lead to the same folder.
    // "Notes" and "notes" count as the same name, so neither app may claim Caches/Notes, while
    // "Solo" is unique and gets its folder.
    const Case cases[] = {
        {"one character", record(apps + QStringLiteral("X.app"), QStringLiteral("com.example.x")), {}, 0},
        {"hidden", record(apps + QStringLiteral(".Hidden.app"), QStringLiteral("com.example.hidden")), {}, 0},
        {"the identifier as name",
         record(apps + QStringLiteral("com.example.same.app"), QStringLiteral("com.example.same")),
         {},
         1},
        {"two apps named Notes",
         record(apps + QStringLiteral("Notes.app"), QStringLiteral("com.example.notes")),
         {record(system + QStringLiteral("/System/Applications/notes.app"), QStringLiteral("com.apple.Notes"))},
         0},
        {"a name of its own", record(apps + QStringLiteral("Solo.app"), QStringLiteral("com.example.solo")), {}, 1},
    };
    for (const Case& c : cases) {
        QList<AppRecord> installed = c.others;
        installed.prepend(c.app);
        EXPECT_EQ(Storage::appDataPaths(c.app, installed).size(), c.places) << c.name;
    }
}

TEST_F(ApplicationsTest, PlacesExistByLstatAndAppearOnceWhateverTheirCase) {
    // The name row "Caches/Com.example.tool" names the same place as the
    // identifier row "Caches/com.example.tool" on a case-insensitive disk.
    testsupport::makeFolder(library(QStringLiteral("Caches/com.example.tool")));
    // On a case-sensitive disk this is a second real folder, and on others it is the one just
    // made. The answer must be the same either way: one Caches row, in the spelling of the
    // identifier row, which comes first.
    testsupport::makeFolder(library(QStringLiteral("Caches/Com.example.tool")));
    // The link leads nowhere, so a check that follows links would call it missing. It must still
    // be reported, because the link itself takes up a place on disk.
    testsupport::makeSymlink(QStringLiteral("/nonexistent/target"), library(QStringLiteral("Logs/com.example.tool")));
    const AppRecord app =
        record(system + QStringLiteral("/Applications/Com.example.tool.app"), QStringLiteral("com.example.tool"));
    EXPECT_EQ(placePaths(Storage::appDataPaths(app, {app})),
              (QStringList{"Caches/com.example.tool", "Logs/com.example.tool"}));
}

// A disposable group alone does not tick an entry. The cache of this identifier is listed
// unticked, while its logs keep the usual tick.
TEST_F(ApplicationsTest, CachesThatHoldDataAreNotPreticked) {
    testsupport::writeAllocatedFile(library(QStringLiteral("Caches/com.spotify.client/offline.bnk")), 64 * 1024);
    testsupport::writeAllocatedFile(library(QStringLiteral("Logs/com.spotify.client/app.log")), 8 * 1024);
    // Points at the Logs folder, which has an entry of its own, so following the link would count
    // app.log twice.
    testsupport::makeSymlink(library(QStringLiteral("Logs/com.spotify.client")),
                             library(QStringLiteral("Application Support/com.spotify.client")));
    const AppRecord app =
        record(system + QStringLiteral("/Applications/Spotify.app"), QStringLiteral("com.spotify.client"));

    const auto entries = Storage::appLeftovers(app, {app});
    ASSERT_EQ(entries.size(), 2) << "a linked place yields no entry";
    EXPECT_EQ(entries[0].group, QStringLiteral("Cache"));
    EXPECT_FALSE(entries[0].preselected);
    // Compared with the allocated size and not with 64 KiB, since the file system decides how many
    // blocks a file takes.
    EXPECT_EQ(entries[0].bytes,
              testsupport::allocatedSize(library(QStringLiteral("Caches/com.spotify.client/offline.bnk"))));
    EXPECT_EQ(entries[1].group, QStringLiteral("Logs"));
    EXPECT_TRUE(entries[1].preselected);
    EXPECT_FALSE(entries[1].partial);
}

TEST_F(ApplicationsTest, FootprintAddsBundleAndPlaces) {
    const QString url = system + QStringLiteral("/Applications/Example.app");
    makeApp(url, info(QStringLiteral("com.example.app"), QStringLiteral("Example")));
    testsupport::writeAllocatedFile(url + QStringLiteral("/Contents/MacOS/Example"), 256 * 1024);
    testsupport::writeAllocatedFile(library(QStringLiteral("Caches/com.example.app/blob")), 128 * 1024);
    testsupport::writeAllocatedFile(library(QStringLiteral("Preferences/com.example.app.plist")), 4 * 1024);
    // Goes through the real listing instead of `record`, so the measured record carries what the
    // listing read from disk.
    const auto listed = Storage::applications();
    ASSERT_EQ(listed.size(), 1);

    const AppFootprint footprint = Storage::appFootprint(listed[0], listed);
    // The two files make up the whole sum, so the folders' own blocks are not counted. Info.plist
    // has to be included because makeApp wrote it.
    EXPECT_EQ(footprint.bundle, testsupport::allocatedSize(url + QStringLiteral("/Contents/MacOS/Example")) +
                                    testsupport::allocatedSize(url + QStringLiteral("/Contents/Info.plist")));
    EXPECT_EQ(footprint.data,
              testsupport::allocatedSize(library(QStringLiteral("Caches/com.example.app/blob"))) +
                  testsupport::allocatedSize(library(QStringLiteral("Preferences/com.example.app.plist"))));
    EXPECT_FALSE(footprint.partial);

    // The Apps page measures up to four at once: each call owns its budgets.
    AppFootprint concurrent[4];
    {
        // The threads join when this vector leaves the inner block, so all four results are
        // complete before they are compared. Without that block the loop below could read them
        // while they are still being written.
        std::vector<std::jthread> threads;
        // Each thread writes to its own element and shares only `listed`, which nothing changes
        // while they run. Budgets shared between calls could show up here as smaller sums or a
        // partial result.
        for (auto& result : concurrent)
            threads.emplace_back([&result, &listed] { result = Storage::appFootprint(listed[0], listed); });
    }
    for (const auto& result : concurrent) {
        EXPECT_EQ(result.bundle, footprint.bundle);
        EXPECT_EQ(result.data, footprint.data);
        EXPECT_FALSE(result.partial);
    }

    // A bundle gone since the listing, or a cancelled job, is a lower bound.
    AppRecord gone = listed[0];
    gone.url = system + QStringLiteral("/Applications/Gone.app");
    const AppFootprint missing = Storage::appFootprint(gone, listed);
    EXPECT_EQ(missing.bundle, 0);
    EXPECT_TRUE(missing.partial);

    // The token reaches appFootprint through the scope and not as an argument. It is cancelled
    // beforehand, so the walk stops before counting anything. This part must stay last, because
    // the scope remains in force until the test ends and would cut short any measurement added
    // after it.
    platform::CancellationToken token;
    token.cancel();
    platform::CancellationScope scope(token);
    const AppFootprint cancelled = Storage::appFootprint(listed[0], listed);
    EXPECT_TRUE(cancelled.partial);
    EXPECT_EQ(cancelled.bundle, 0) << "a cancelled walk counts nothing";
}

}  // namespace
