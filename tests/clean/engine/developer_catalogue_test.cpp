/*
 * Checks which items the developer probe offers for cleaning, with which title, safety level and
 * owner. Tests lay out tool folders in a temporary home, run developerScan() over it and compare
 * the rules it found, either as an ordered list or through byPath, which looks them up by path.
 * Nothing is deleted here. The layout must be complete before the scan, as the probe reads the
 * disk at the moment it is called. The naming of simulators is also tested on its own, through
 * simulatorName.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/simulator_devices.h"

#include "tests/clean/engine/catalogue_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using platform::PlistValue;
using testsupport::plistDict;
using testsupport::TempHome;

// Starts from an empty Discovery on every call, so the rules returned come from this one scan.
Discovery developerScan() {
    Discovery discovery;
    CleanScanner::Probes::developer(discovery);
    return discovery;
}

using cataloguetest::byPath;
using cataloguetest::daysAgo;

PlistValue str(const char* text) { return PlistValue{QString::fromUtf8(text)}; }
// Takes a fixed-width integer so that the value is stored as a number. The simulator cases rely on
// the difference between this and str: a state of 1 counts, the text "1" does not.
PlistValue integer(std::int64_t value) { return PlistValue{value}; }

class DeveloperCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without these variables the probe falls back to the default places under the home
        // folder, such as .cache, and the settings of the machine running the tests have no say.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"}) environment.unset(name);
    }

    // Returns the full path because the rules carry full paths too, so the result can serve
    // directly as a key into the map from byPath.
    QString make(const QString& relative) {
        testsupport::makeFolder(home.file(relative));
        return home.file(relative);
    }

    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_DATA_HOME"};
};

TEST_F(DeveloperCatalogueTest, PnpmEntriesAndTheFixedTable) {
    // The two dlx folders are made only to be passed over: the expected list below has a rule for
    // metadata and none for them.
    for (const char* entry : {"dlx", "dlx-abc", "metadata"}) make(QStringLiteral("Library/Caches/pnpm/") + entry);
    for (const char* path : {"Library/Caches/org.swift.swiftpm", "Library/Caches/com.apple.dt.Xcode",
                             ".cargo/registry/cache", "Library/Developer/Xcode/iOS DeviceSupport"})
        make(QString::fromUtf8(path));

    const Discovery discovery = developerScan();

    // Fills in what the expected rules have in common, the developer group and the plain file
    // validation, so the list below shows only what differs from row to row.
    const auto rule = [&](const char* path, const char* title, CleanSafety safety, std::optional<QString> bundle,
                          std::optional<QString> type = std::nullopt) {
        return CleanRule{home.file(QString::fromUtf8(path)),
                         QString::fromUtf8(title),
                         CleanGroup::developer,
                         safety,
                         bundle,
                         type,
                         CleanRule::File{}};
    };
    const QString xcode = QStringLiteral("com.apple.dt.Xcode");
    // Compares the whole list, so an extra rule, a missing one or a changed order fails. The pnpm
    // entry is titled after its folder and has a type shared with its siblings; the rows of the
    // fixed table have no type.
    EXPECT_EQ(discovery.rules,
              (QList<CleanRule>{
                  rule("Library/Caches/pnpm/metadata", "pnpm Cache · metadata", CleanSafety::review, std::nullopt,
                       QStringLiteral("pnpm Cache")),
                  rule("Library/Caches/org.swift.swiftpm", "SwiftPM Cache", CleanSafety::review, std::nullopt),
                  rule("Library/Caches/com.apple.dt.Xcode", "Xcode Cache", CleanSafety::safe, xcode),
                  rule(".cargo/registry/cache", "Cargo Downloads", CleanSafety::safe, std::nullopt),
                  rule("Library/Developer/Xcode/iOS DeviceSupport", "Xcode Device Support", CleanSafety::review, xcode),
              }));
}

TEST_F(DeveloperCatalogueTest, DerivedDataIsSafeOnlyAfterAWeek) {
    const QString stale = make(QStringLiteral("Library/Developer/Xcode/DerivedData/App-abc"));
    const QString fresh = make(QStringLiteral("Library/Developer/Xcode/DerivedData/Tool-def"));
    // One day to either side of the week: 8 days old is safe to remove, 6 days old is only offered
    // for review. The times are set after the folders are made, since creating them stamps them
    // with the present.
    testsupport::setTimes(stale, daysAgo(8));
    testsupport::setTimes(fresh, daysAgo(6));

    const QHash<QString, CleanRule> rules = byPath(developerScan());

    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.value(stale).safety, CleanSafety::safe);
    EXPECT_EQ(rules.value(fresh).safety, CleanSafety::review);
    for (const CleanRule& rule : rules) {
        // The title is the last part of the path, for example App-abc. The type is what ties the
        // folders together as derived data.
        EXPECT_EQ(rule.title, rule.url.section(u'/', -1));
        EXPECT_EQ(rule.type, QStringLiteral("Xcode Derived Data"));
        EXPECT_EQ(rule.bundleID, QStringLiteral("com.apple.dt.Xcode"));
    }
}

TEST_F(DeveloperCatalogueTest, DataOfShutDownSimulatorsOnly) {
    const QString devices = QStringLiteral("Library/Developer/CoreSimulator/Devices/");
    const QString off = make(devices + QStringLiteral("OFF"));
    const QString booted = make(devices + QStringLiteral("BOOTED"));
    // State 1 is a device that is shut down and state 3 one that is booted. Only the first may
    // have its data offered, as a running simulator is still using its own.
    testsupport::writeFile(off + QStringLiteral("/device.plist"),
                           testsupport::encodeXmlPlist(plistDict({
                               {QStringLiteral("state"), integer(1)},
                               {QStringLiteral("name"), str("iPhone 15")},
                               {QStringLiteral("runtime"), str("com.apple.CoreSimulator.SimRuntime.iOS-17-2")},
                           })));
    testsupport::writeFile(booted + QStringLiteral("/device.plist"), testsupport::encodeBinaryPlist(plistDict({
                                                                         {QStringLiteral("state"), integer(3)},
                                                                         {QStringLiteral("name"), str("iPad")},
                                                                     })));
    // Both devices get the same five folders, so it is the plist that makes the difference between
    // them. data/Documents is there to be left out, being the contents of the device and not a
    // cache or a log.
    for (const QString& device : {off, booted}) {
        for (const char* data : {"data/Library/Caches", "data/var/db/diagnostics", "data/var/db/uuidtext",
                                 "data/Library/Logs", "data/Documents"})
            testsupport::makeFolder(device + u'/' + QString::fromUtf8(data));
    }

    const Discovery discovery = developerScan();

    QStringList paths;
    for (const CleanRule& rule : discovery.rules) {
        // Cuts off the device folder and the slash after it, leaving for example
        // data/Library/Caches. This only makes sense for paths below the shut down device, which
        // the startsWith check at the end of the loop confirms.
        paths << rule.url.mid(off.size() + 1);
        EXPECT_EQ(rule.title, QStringLiteral("iPhone 15 on iOS 17.2"));
        EXPECT_EQ(rule.safety, CleanSafety::safe);
        EXPECT_EQ(rule.bundleID, std::nullopt);
        // The rule carries its device folder along, which ties the data to the simulator whose
        // state decides over it.
        EXPECT_EQ(rule.validation, CleanRule::Validation{CleanRule::Simulator{off}});
        EXPECT_TRUE(rule.url.startsWith(off + u'/'));
    }
    EXPECT_EQ(paths, (QStringList{QStringLiteral("data/Library/Caches"), QStringLiteral("data/var/db/diagnostics"),
                                  QStringLiteral("data/var/db/uuidtext"), QStringLiteral("data/Library/Logs")}));
    // value() gives a default rule when the index is out of range, so a short list fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(discovery.rules.value(0).type, QStringLiteral("Simulator caches"));
    EXPECT_EQ(discovery.rules.value(3).type, QStringLiteral("Simulator logs"));
}

// A name is returned only if the whole file holds up: a regular file under the size limit, a
// dictionary, a numeric state of 1 and a name that is text. The runtime is optional and merely
// adds to the name.
TEST_F(DeveloperCatalogueTest, SimulatorNameNeedsAShutDownNamedDeviceInASmallRealFile) {
    struct Case {
        const char* label;
        QByteArray plist;
        std::optional<QString> name;
    };
    const auto xml = [](std::initializer_list<std::pair<QString, PlistValue>> members) {
        return testsupport::encodeXmlPlist(plistDict(members));
    };
    // The runtime is cut to its last part and its dashes become dots: iOS-17-2 gives "iOS 17.2".
    // The space after the system's name appears for iOS alone, so watchOS-10-0 reads
    // "watchOS.10.0". A runtime of dots leaves no part to show, and the plain name is used.
    const Case cases[] = {
        {"iOS runtime",
         xml({{QStringLiteral("state"), integer(1)},
              {QStringLiteral("name"), str("iPhone 15")},
              {QStringLiteral("runtime"), str("com.apple.CoreSimulator.SimRuntime.iOS-17-2")}}),
         QStringLiteral("iPhone 15 on iOS 17.2")},
        {"watchOS runtime",
         xml({{QStringLiteral("state"), integer(1)},
              {QStringLiteral("name"), str("Watch")},
              {QStringLiteral("runtime"), str("com.apple.CoreSimulator.SimRuntime.watchOS-10-0")}}),
         QStringLiteral("Watch on watchOS.10.0")},
        {"no runtime", xml({{QStringLiteral("state"), integer(1)}, {QStringLiteral("name"), str("iPhone 15")}}),
         QStringLiteral("iPhone 15")},
        {"runtime of dots only",
         xml({{QStringLiteral("state"), integer(1)},
              {QStringLiteral("name"), str("iPhone 15")},
              {QStringLiteral("runtime"), str("..")}}),
         QStringLiteral("iPhone 15")},
        {"booted", xml({{QStringLiteral("state"), integer(3)}, {QStringLiteral("name"), str("iPhone 15")}}),
         std::nullopt},
        {"no state", xml({{QStringLiteral("name"), str("iPhone 15")}}), std::nullopt},
        {"state as text", xml({{QStringLiteral("state"), str("1")}, {QStringLiteral("name"), str("iPhone 15")}}),
         std::nullopt},
        {"name not text", xml({{QStringLiteral("state"), integer(1)}, {QStringLiteral("name"), integer(15)}}),
         std::nullopt},
        {"not a dictionary", testsupport::encodeXmlPlist(PlistValue{platform::PlistArray{integer(1)}}), std::nullopt},
        {"not a property list", "{\"state\": 1", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString device = make(QStringLiteral("Devices/") + QString::fromUtf8(c.label));
        testsupport::writeFile(device + QStringLiteral("/device.plist"), c.plist);
        EXPECT_EQ(CleanScanner::simulatorName(device), c.name) << c.label;
    }

    // This content is accepted when it sits in an ordinary file. A refusal below is therefore due
    // to the link or the size and not to what the file says.
    const QByteArray shutDown =
        xml({{QStringLiteral("state"), integer(1)}, {QStringLiteral("name"), str("iPhone 15")}});
    const QString linked = make(QStringLiteral("Devices/linked"));
    testsupport::writeFile(home.file(QStringLiteral("elsewhere.plist")), shutDown);
    testsupport::makeSymlink(home.file(QStringLiteral("elsewhere.plist")), linked + QStringLiteral("/device.plist"));
    EXPECT_EQ(CleanScanner::simulatorName(linked), std::nullopt);

    // Padding inside the XML keeps it a valid property list of the limit's size.
    const QString large = make(QStringLiteral("Devices/large"));
    QByteArray padded = shutDown;
    // Spaces between XML elements don't change the meaning, so the file stays readable while it
    // grows to exactly 1,000,000 bytes. That size is already refused.
    padded.insert(padded.indexOf("<dict>"), QByteArray(1000000 - shutDown.size(), ' '));
    ASSERT_EQ(padded.size(), 1000000);
    testsupport::writeFile(large + QStringLiteral("/device.plist"), padded);
    EXPECT_EQ(CleanScanner::simulatorName(large), std::nullopt);
    // Takes out one of the added spaces, which leaves 999,999 bytes. The file is now accepted, so
    // the limit itself is the first size that is too large.
    padded.remove(padded.indexOf("<dict>") - 1, 1);
    testsupport::writeFile(large + QStringLiteral("/device.plist"), padded);
    EXPECT_EQ(CleanScanner::simulatorName(large), QStringLiteral("iPhone 15"));

    EXPECT_EQ(CleanScanner::simulatorName(home.file(QStringLiteral("Devices/missing"))), std::nullopt);
}

// A workspace counts as orphaned only when its JSON clearly names a local folder or workspace file
// inside the home and nothing exists there. In any doubtful case the entry is left out.
TEST_F(DeveloperCatalogueTest, EditorWorkspacesOfProjectsGoneFromTheHome) {
    make(QStringLiteral("Projects/live"));
    make(QStringLiteral("Projects/My Project"));
    // Encoded in full because the JSON files hold URLs and not paths. The probe has to decode
    // them, or the live folder "My Project", written as My%20Project, would look as if it were
    // gone.
    const QString homeUrl = QUrl::fromLocalFile(home.path()).toString(QUrl::FullyEncoded);
    struct Case {
        const char* entry;
        QByteArray json;
        bool orphaned;
    };
    // The later rows must not be offered: a path outside the home may be on a volume that isn't
    // mounted, and a remote one can't be checked from here. One value that is not a string, such
    // as the id of 3, is enough to reject the whole file.
    const Case cases[] = {
        {"gone", "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/gone\"}", true},
        {"gone-escaped", "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/Gone%20Too\"}", true},
        {"gone-workspace", "{\"workspace\": \"" + homeUrl.toUtf8() + "/Projects/all.code-workspace\"}", true},
        {"live", "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/live\"}", false},
        {"live-escaped", "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/My%20Project\"}", false},
        {"outside", "{\"folder\": \"file:///opt/gone-project\"}", false},
        {"remote", "{\"folder\": \"vscode-remote://ssh-remote+host" + home.path().toUtf8() + "/Projects/gone\"}",
         false},
        {"no-key", "{\"configuration\": \"" + homeUrl.toUtf8() + "/Projects/gone\"}", false},
        {"not-all-strings", "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/gone\", \"id\": 3}", false},
        {"not-json", "folder=" + homeUrl.toUtf8() + "/Projects/gone", false},
    };
    const QString storage = QStringLiteral("Library/Application Support/Code/User/workspaceStorage/");
    for (const Case& c : cases)
        testsupport::writeFile(home.file(storage + c.entry + QStringLiteral("/workspace.json")), c.json);

    // At the size limit the file is read; one byte over, it is not.
    const QByteArray gone = "{\"folder\": \"" + homeUrl.toUtf8() + "/Projects/gone\"}";
    QByteArray atLimit = gone;
    // Blanks after the closing brace are valid JSON, so the two files differ only in length:
    // 131071 bytes here and 131072 for the one that gets another space.
    atLimit.append(QByteArray(131071 - gone.size(), ' '));
    testsupport::writeFile(home.file(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/"
                                                    "at-limit/workspace.json")),
                           atLimit);
    testsupport::writeFile(home.file(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/"
                                                    "over-limit/workspace.json")),
                           atLimit + ' ');
    // The same content that is accepted elsewhere, reached through a link this time. The entry is
    // missing from the expected set, so a linked workspace.json is not followed.
    testsupport::writeFile(home.file(QStringLiteral("real.json")), gone);
    make(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/linked"));
    testsupport::makeSymlink(home.file(QStringLiteral("real.json")),
                             home.file(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/"
                                                      "linked/workspace.json")));

    const QHash<QString, CleanRule> rules = byPath(developerScan());

    QSet<QString> expected;
    for (const Case& c : cases) {
        if (c.orphaned) expected.insert(home.file(storage + c.entry));
    }
    expected.insert(home.file(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/at-limit")));
    // Comparing the full sets of paths also covers the entries that must be absent: over-limit,
    // linked and the rows of the table not marked as orphaned.
    EXPECT_EQ(QSet<QString>(rules.keyBegin(), rules.keyEnd()), expected);
    const CleanRule code = rules.value(home.file(storage + QStringLiteral("gone")));
    // The title repeats the type here, unlike derived data, where the title is the folder's name.
    // The folder is offered for review and not as safe, since it holds an editor's stored state
    // for a project.
    EXPECT_EQ(code,
              (CleanRule{home.file(storage + QStringLiteral("gone")), QStringLiteral("VS Code Orphaned Workspaces"),
                         CleanGroup::developer, CleanSafety::review, QStringLiteral("com.microsoft.VSCode"),
                         QStringLiteral("VS Code Orphaned Workspaces"), CleanRule::File{}}));
    const CleanRule cursor =
        rules.value(home.file(QStringLiteral("Library/Application Support/Cursor/User/workspaceStorage/at-limit")));
    EXPECT_EQ(cursor.title, QStringLiteral("Cursor Orphaned Workspaces"));
    EXPECT_EQ(cursor.bundleID, QStringLiteral("com.todesktop.230313mzl4w4u92"));
}

// Each tool's cache at its macOS path and at its Linux path: one rule each,
// with the same title, safety and bundle id.
TEST_F(DeveloperCatalogueTest, LinuxCachesOfTheListedToolsCarryTheirMacRowsValues) {
    // Moves the data folder to home/data, so the pnpm store is found there only if the probe reads
    // the variable. The other Linux rows sit under .cache, because the cache variable stays unset.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.file(QStringLiteral("data"))));
    struct Row {
        const char* mac;
        const char* onLinux;
    };
    // The Linux names are not always the same as the macOS ones: Yarn is in lower case, and the
    // Android Studio folder has a version after its name that the probe must accept.
    const Row rows[] = {
        {"Library/Caches/Homebrew/downloads", ".cache/Homebrew/downloads"},
        {"Library/Caches/go-build", ".cache/go-build"},
        {"Library/Caches/pypoetry/artifacts", ".cache/pypoetry/artifacts"},
        {"Library/Caches/pypoetry/cache", ".cache/pypoetry/cache"},
        {"Library/Caches/Yarn", ".cache/yarn"},
        {"Library/Caches/Google/AndroidStudio", ".cache/Google/AndroidStudio2024.1"},
        {"Library/Caches/node-gyp", ".cache/node-gyp"},
        {"Library/Caches/composer", ".cache/composer"},
        {"Library/pnpm/store", "data/pnpm/store"},
        {"Library/Caches/pnpm/metadata", ".cache/pnpm/metadata"},
    };
    for (const Row& row : rows) {
        make(QString::fromUtf8(row.mac));
        make(QString::fromUtf8(row.onLinux));
    }
    // These two must add no rule: dlx folders are skipped on Linux as well, and the Google folder
    // is searched for Android Studio, not for the browser next to it.
    make(QStringLiteral(".cache/pnpm/dlx-1"));
    make(QStringLiteral(".cache/Google/Chrome"));

    const Discovery discovery = developerScan();

    const QHash<QString, CleanRule> rules = byPath(discovery);
    // Ten rows with two paths each make 20 rules. An exact count is what catches a rule for one of
    // the two extra folders, which the loop below would not notice.
    EXPECT_EQ(discovery.rules.size(), 2 * std::ssize(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.onLinux);
        // Checked before the lookups because value() returns a default rule for an unknown path.
        // Two missing paths would give two equal defaults, and most of the comparisons below would
        // pass without having tested anything.
        ASSERT_TRUE(rules.contains(home.file(QString::fromUtf8(row.mac))));
        ASSERT_TRUE(rules.contains(home.file(QString::fromUtf8(row.onLinux))));
        const CleanRule mac = rules.value(home.file(QString::fromUtf8(row.mac)));
        const CleanRule onLinux = rules.value(home.file(QString::fromUtf8(row.onLinux)));
        EXPECT_EQ(onLinux.title, mac.title);
        // Compared with the fixed group and not with the macOS rule, so the pair can't agree on a
        // wrong one.
        EXPECT_EQ(onLinux.group, CleanGroup::developer);
        EXPECT_EQ(onLinux.safety, mac.safety);
        EXPECT_EQ(onLinux.bundleID, mac.bundleID);
        EXPECT_EQ(onLinux.type, mac.type);
    }
}

}  // namespace
