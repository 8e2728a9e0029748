/*
 * Checks the records that pass through a scan: the enum texts, candidates with their size labels
 * and selectability, issues with their JSON form, and the list of running applications. Most tests
 * run a table of cases, so a new rule usually means a new row. The application tests write a fake
 * process table, point the platform layer at it, call CleanActiveApp::current and hand the result
 * to CleanScanner::running, which finds the application that holds a bundle id. That table root is
 * shared state, so it is set just before the read and cleared straight after.
 */
#include "clean/engine/clean_records.h"
#include "clean/engine/clean_scanner.h"

#include "platform/application_bundles.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_printers.h"

#include <QJsonDocument>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

// Each text is checked in both directions, from value to text and back, because a text that
// changed would no longer decode to its value where it had been stored.
TEST(CleanRecords, RawValuesAreTheTextsOnScreenAndInTheSettings) {
    const QStringList groups{
        QStringLiteral("App caches"),      QStringLiteral("Developer caches"), QStringLiteral("AI app caches"),
        QStringLiteral("Installer files"), QStringLiteral("Removed app data"), QStringLiteral("Logs & diagnostics"),
        QStringLiteral("Trash"),           QStringLiteral("Size only")};
    // The sizes must agree before the loop indexes both lists by the same i. The loop then also
    // fixes the order of allCleanGroups.
    ASSERT_EQ(allCleanGroups.size(), static_cast<std::size_t>(groups.size()));
    for (std::size_t i = 0; i < allCleanGroups.size(); ++i) {
        EXPECT_EQ(rawValue(allCleanGroups[i]), groups[static_cast<qsizetype>(i)]);
        EXPECT_EQ(fromRaw<CleanGroup>(groups[static_cast<qsizetype>(i)]), allCleanGroups[i]);
    }
    EXPECT_EQ(rawValue(CleanSafety::safe), QStringLiteral("Safe"));
    EXPECT_EQ(rawValue(CleanSafety::review), QStringLiteral("Review"));
    EXPECT_EQ(rawValue(CleanSafety::managed), QStringLiteral("Manage separately"));
    EXPECT_EQ(fromRaw<CleanSafety>(QStringLiteral("Manage separately")), CleanSafety::managed);
    EXPECT_EQ(allCleanRemovals, (std::array{CleanRemoval::permanent, CleanRemoval::trash}));
    EXPECT_EQ(rawValue(CleanRemoval::permanent), QStringLiteral("permanent"));
    EXPECT_EQ(fromRaw<CleanRemoval>(QStringLiteral("trash")), CleanRemoval::trash);

    // Only the whole text, exactly.
    EXPECT_FALSE(fromRaw<CleanGroup>(QStringLiteral("app caches")));
    // Neither surrounding space nor letter case is forgiven: "Safe " is not "Safe".
    EXPECT_FALSE(fromRaw<CleanSafety>(QStringLiteral("Safe ")));
    // "Trash" is the text of a group; the removal is spelled "trash". The enums' texts are not
    // interchangeable.
    EXPECT_FALSE(fromRaw<CleanRemoval>(QStringLiteral("Trash")));
    EXPECT_FALSE(fromRaw<CleanRemoval>(QString()));
}

TEST(CleanRecords, SizeLabelTellsNothingFoundFromNothingRead) {
    struct Case {
        std::int64_t bytes;
        bool partial;
        const char* label;
    };
    // Units are decimal, so 1,500,000 bytes read as 1.5 MB. A partial measurement is a lower bound
    // and gets a "+", except at zero: partial with 0 bytes means nothing could be read and gives
    // "Unknown", while a complete 0 gives "0 KB".
    const Case cases[] = {
        {1'500'000, false, "1.5 MB"}, {1'500'000, true, "1.5 MB+"}, {0, true, "Unknown"},
        {0, false, "0 KB"},           {999, false, "999 bytes"},    {1, true, "1 byte+"},
    };
    for (const Case& c : cases) {
        CleanCandidate candidate;
        candidate.bytes = c.bytes;
        candidate.partial = c.partial;
        EXPECT_EQ(candidate.sizeLabel(), QString::fromUtf8(c.label)) << c.bytes << ' ' << c.partial;
    }
}

// An item is selectable when it has an identity, has no owner and its safety is not managed. The
// trash group further rules out removal to the Trash. A review item passes like a safe one, so
// safety alone does not hold it back.
TEST(CleanRecords, OnlyIdentifiedUnheldRemovableItemsAreSelectable) {
    struct Case {
        CleanGroup group;
        CleanSafety safety;
        bool identified;
        bool owned;
        bool permanent;
        bool trash;
    };
    // The last row pairs the system group with managed safety and is refused for both removals, so
    // managed safety blocks an item outside the managed group as well.
    const Case cases[] = {
        {CleanGroup::app, CleanSafety::safe, true, false, true, true},
        {CleanGroup::app, CleanSafety::review, true, false, true, true},
        // Already in the Trash: only a permanent removal frees anything.
        {CleanGroup::trash, CleanSafety::review, true, false, true, false},
        {CleanGroup::app, CleanSafety::safe, false, false, false, false},
        {CleanGroup::app, CleanSafety::safe, true, true, false, false},
        {CleanGroup::managed, CleanSafety::managed, true, false, false, false},
        {CleanGroup::system, CleanSafety::managed, true, false, false, false},
    };
    for (const Case& c : cases) {
        CleanCandidate candidate;
        candidate.rule.group = c.group;
        candidate.rule.safety = c.safety;
        // The numbers are arbitrary; what the cases vary is whether an identity is present at all.
        // Left unset, it makes the item unselectable even when its rule is safe.
        if (c.identified) candidate.identity = FileIdentity{1, 2, S_IFDIR};
        if (c.owned) candidate.owner = CleanActiveApp{QStringLiteral("com.x"), QStringLiteral("X")};
        EXPECT_EQ(candidate.selectable(CleanRemoval::permanent), c.permanent) << rawValue(c.group).toStdString();
        EXPECT_EQ(candidate.selectable(CleanRemoval::trash), c.trash) << rawValue(c.group).toStdString();
    }
}

TEST(CleanRecords, DisplayPathAbbreviatesOnlyWhatLiesInsideTheHome) {
    TempHome home;
    const QString h = home.path();
    EXPECT_EQ(CleanScanner::home(), h);
    EXPECT_EQ(CleanScanner::displayPath(h + QStringLiteral("/Library/Caches")), QStringLiteral("~/Library/Caches"));
    // The home folder itself keeps its full path; only what lies below it gets the "~".
    EXPECT_EQ(CleanScanner::displayPath(h), h);
    // Appending without a slash makes a sibling whose name begins like the home's, for example
    // "/x/homea/x" beside "/x/home". It must not be shortened.
    EXPECT_EQ(CleanScanner::displayPath(h + QStringLiteral("a/x")), h + QStringLiteral("a/x"));
    EXPECT_EQ(CleanScanner::displayPath(QStringLiteral("/private/var/log")), QStringLiteral("/private/var/log"));
}

// Two ids match, ignoring case, when they are equal or when one continues the other after a dot.
// Either side may be the longer: "org.other.app.helper" extends the active "org.other.App", and
// "org.other" is extended by it.
TEST(CleanRecords, RunningMatchesAnAppAndItsCompanionEitherWay) {
    const QList<CleanActiveApp> active{
        {QStringLiteral("com.example.Editor.agent"), QStringLiteral("Editor Agent")},
        {QStringLiteral("com.example.editor"), QStringLiteral("Editor")},
        {QStringLiteral("org.other.App"), QStringLiteral("Other")},
    };
    struct Case {
        const char* bundle;
        const char* name;  // null for none
    };
    // The first match in the active list wins, even over an exact one: "com.example.editor" equals
    // the second entry, but the agent listed before it already matches by extension.
    // "org.other.apple" fails because "org.other.App" is followed there by more letters, not by a
    // dot.
    const Case cases[] = {
        {"com.example.editor", "Editor Agent"},  // list order decides
        {"COM.EXAMPLE.EDITOR.AGENT", "Editor Agent"},
        {"org.other.app.helper", "Other"},
        {"org.other", "Other"},
        {"com.example.edit", nullptr},  // a prefix without "." is another app
        {"org.other.apple", nullptr},
        {"net.none", nullptr},
    };
    for (const Case& c : cases) {
        const auto app = CleanScanner::running(QString::fromUtf8(c.bundle), active);
        // A miss is turned into an empty name, so a failing row reports a mismatch instead of
        // reading an empty optional.
        if (c.name)
            EXPECT_EQ(app ? app->name : QString(), QString::fromUtf8(c.name)) << c.bundle;
        else
            EXPECT_FALSE(app) << c.bundle;
    }
    EXPECT_FALSE(CleanScanner::running(QStringLiteral("com.example.editor"), {}));
}

// These pairs share no dotted prefix, so the rule for companions cannot join them; running must
// also know the Linux names that belong to a bundle id.
TEST(CleanActiveAppMatch, LinuxDesktopIdsAndExecutablesNameTheSameApplication) {
    const QList<CleanActiveApp> active{
        {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("com.slack.Slack"), QStringLiteral("Slack")},
        {QStringLiteral("code"), QStringLiteral("code")},
    };
    struct Case {
        const char* bundle;
        const char* name;  // null for none
    };
    // The last row guards against matching on the final part of an id: "com.example.code" ends in
    // the name of the active "code" but has no Linux names of its own, so nothing holds it.
    const Case cases[] = {
        {"com.google.Chrome", "Google Chrome"},
        {"com.tinyspeck.slackmacgap", "Slack"},  // its Flatpak's id
        {"com.microsoft.VSCode", "code"},        // its executable
        {"org.chromium.Chromium", nullptr},      // another browser
        {"com.example.code", nullptr},           // no Linux names
    };
    for (const Case& c : cases) {
        const auto app = CleanScanner::running(QString::fromUtf8(c.bundle), active);
        if (c.name)
            EXPECT_EQ(app ? app->name : QString(), QString::fromUtf8(c.name)) << c.bundle;
        else
            EXPECT_FALSE(app) << c.bundle;
    }
}

TEST(CleanScanIssueRecord, EncodesAbsentErrorFieldsByLeavingThemOut) {
    const CleanScanIssue deadline{QStringLiteral("~/Library/Caches"), QStringLiteral("Measure"),
                                  QStringLiteral("Reading did not finish before the deadline."), std::nullopt,
                                  std::nullopt};
    const QJsonObject plain = deadline.toJson();
    // QJsonObject returns its keys sorted, so the expected lists here and below are alphabetical,
    // not in field order. Absent fields leave no key at all, not a null.
    EXPECT_EQ(plain.keys(), (QStringList{"path", "phase", "reason"}));
    // fromJson yields an optional, and an empty one never equals a record, so this also fails when
    // decoding fails.
    EXPECT_EQ(CleanScanIssue::fromJson(plain), deadline);

    CleanScanIssue platformError = deadline;
    platformError.domain = QStringLiteral("NSPOSIXErrorDomain");
    platformError.code = 13;
    const QJsonObject full = platformError.toJson();
    EXPECT_EQ(full.keys(), (QStringList{"code", "domain", "path", "phase", "reason"}));
    EXPECT_EQ(full.value(QStringLiteral("code")).toInt(), 13);
    EXPECT_EQ(CleanScanIssue::fromJson(full), platformError);
}

TEST(CleanScanIssueRecord, DecodingNeedsTheThreeTextsAndWellTypedExtras) {
    struct Case {
        const char* json;
        bool decodes;
    };
    // A null domain or code reads like an absent one, and unknown keys are ignored. A value of the
    // wrong type rejects the whole record instead of being dropped: "13" is a text and 1.5 is not
    // an integer, so neither passes as a code.
    const Case cases[] = {
        {R"({"path":"p","phase":"Measure","reason":"r"})", true},
        {R"({"path":"p","phase":"Measure","reason":"r","domain":null,"code":null})", true},
        {R"({"path":"p","phase":"Measure","reason":"r","extra":1})", true},
        {R"({"path":"p","phase":"Measure"})", false},
        {R"({"path":1,"phase":"Measure","reason":"r"})", false},
        {R"({"path":"p","phase":"Measure","reason":"r","code":"13"})", false},
        {R"({"path":"p","phase":"Measure","reason":"r","code":1.5})", false},
        {R"({"path":"p","phase":"Measure","reason":"r","domain":7})", false},
    };
    for (const Case& c : cases) {
        // Text that does not parse gives an empty object, which fails to decode. A new row
        // expecting false must therefore be valid JSON, or it passes for the wrong reason.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(c.json)).object();
        EXPECT_EQ(CleanScanIssue::fromJson(object).has_value(), c.decodes) << c.json;
    }
}

// The absolute path goes in and the form shortened with "~" comes out. The errno value supplies
// both the code and, through strerror, the reason.
TEST(CleanScanIssueRecord, AccessIssueCarriesTheDisplayPathAndThePosixError) {
    TempHome home;
    const CleanScanIssue issue =
        CleanScanIssue::access(home.file(QStringLiteral("Library/Caches/x")), QStringLiteral("Measure"), EACCES);
    EXPECT_EQ(issue.path, QStringLiteral("~/Library/Caches/x"));
    EXPECT_EQ(issue.phase, QStringLiteral("Measure"));
    EXPECT_EQ(issue.reason, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(issue.domain, QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(issue.code, EACCES);
}

// A fixture process table: each process a folder with its executable link,
// environment and stat line.
struct FixtureProcess {
    int pid;
    int parent;
    // Only the text of the link target matters to these tests; the program files inside the
    // fixture bundles are never created.
    QString executable;
    // Variables are separated by zero bytes, as in Linux's /proc, so the value must be built in a
    // way that keeps embedded zeros.
    QByteArray environ;
};

void writeProcess(const QString& proc, const FixtureProcess& process) {
    const QString folder = proc + u'/' + QString::number(process.pid);
    testsupport::makeSymlink(process.executable, folder + QStringLiteral("/exe"));
    testsupport::writeFile(folder + QStringLiteral("/environ"), process.environ);
    // Follows the start of a Linux stat line: pid, name in parentheses, state, then the parent's
    // pid as the fourth field. The name is the same for every process, so it cannot tell
    // applications apart.
    testsupport::writeFile(folder + QStringLiteral("/stat"), QByteArray::number(process.pid) + " (name) S " +
                                                                 QByteArray::number(process.parent) + " 1 1 0 -1\n");
}

// The texts go into the XML unescaped, so an identifier or name with "&" or "<" would break the
// property list. A null name still writes the CFBundleName key, with an empty value.
void writeBundle(const QString& bundle, const QString& identifier, const QString& name) {
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                          "<key>CFBundleIdentifier</key><string>%1</string>"
                                          "<key>CFBundleName</key><string>%2</string></dict></plist>\n")
                               .arg(identifier, name)
                               .toUtf8());
}

TEST(CleanActiveAppList, CurrentListsEachRunningApplicationInProcessOrder) {
    TempHome home;
    const QString proc = home.root() + QStringLiteral("/proc");
    const QString apps = home.root() + QStringLiteral("/Applications");
    writeBundle(apps + QStringLiteral("/Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("Notes"));
    // With an empty bundle name, the identifier is expected to serve as the name as well.
    writeBundle(apps + QStringLiteral("/Bare.app"), QStringLiteral("com.example.bare"), QString());
    const QString notes = apps + QStringLiteral("/Notes.app/Contents/MacOS/Notes");
    // Eight processes give five entries. Pid 301 folds into its parent 300 and 701 into 700, since
    // each pair runs the same application. Pid 500 counts only through its FLATPAK_ID, and 600 is
    // left out because it has no bundle, no Flatpak id and no executable name that is recognised.
    const FixtureProcess processes[] = {
        {300, 1, notes, {}},
        {200, 1, notes, {}},    // started twice: listed twice
        {301, 300, notes, {}},  // a helper of the first: not an application of its own
        {400, 1, apps + QStringLiteral("/Bare.app/Contents/MacOS/Bare"), {}},
        {500, 1, QStringLiteral("/usr/bin/sleep"), QByteArrayLiteral("HOME=/x\0FLATPAK_ID=org.example.Viewer\0")},
        {600, 1, QStringLiteral("/usr/bin/true"), QByteArrayLiteral("PATH=/bin\0")},
        // Started from a terminal: known by its executable's name alone, once.
        {700, 1, QStringLiteral("/opt/google/chrome/chrome"), QByteArrayLiteral("PATH=/bin\0")},
        {701, 700, QStringLiteral("/opt/google/chrome/chrome"), QByteArrayLiteral("PATH=/bin\0")},
    };
    for (const FixtureProcess& process : processes) writeProcess(proc, process);

    // The root applies to the whole test process. It is cleared right after the read, before any
    // expectation, so later tests do not see this fixture.
    platform::testing::setProcessTableRoot(proc);
    const QList<CleanActiveApp> active = CleanActiveApp::current();
    platform::testing::setProcessTableRoot(QString());

    const QList<CleanActiveApp> expected{
        {QStringLiteral("com.example.notes"), QStringLiteral("Notes")},
        {QStringLiteral("com.example.notes"), QStringLiteral("Notes")},
        {QStringLiteral("com.example.bare"), QStringLiteral("com.example.bare")},
        {QStringLiteral("org.example.Viewer"), QStringLiteral("org.example.Viewer")},
        {QStringLiteral("chrome"), QStringLiteral("chrome")},
    };
    EXPECT_EQ(active, expected);
    // An application known only by its executable still holds the bundle id's rows: "chrome" is
    // among the Linux names for com.google.Chrome.
    EXPECT_EQ(CleanScanner::running(QStringLiteral("com.google.Chrome"), active)->id, QStringLiteral("chrome"));
}

// Flathub's Chromium runs a `chrome`, as Google Chrome does: a program in a
// Flatpak is that Flatpak's application alone, so Google Chrome's rows stay
// free while only the Flatpak runs, and go to a native `chrome` beside it.
TEST(CleanActiveAppList, AProgramInAFlatpakIsKnownByItsFlatpakAlone) {
    // QByteArrayLiteral takes the length of the whole literal. Built from a plain C string, the
    // array would end at the first zero byte and lose FLATPAK_ID.
    const QByteArray chromium = QByteArrayLiteral("PATH=/app/bin\0FLATPAK_ID=org.chromium.Chromium\0");
    // Pid 71 is a child of 70 in the same Flatpak, so the two count as one application. All three
    // executables are called chrome, yet none may be listed as "chrome".
    const FixtureProcess sandboxed[] = {
        {70, 1, QStringLiteral("/app/chromium/chrome"), chromium},
        {71, 70, QStringLiteral("/app/chromium/chrome"), chromium},
        // A Flatpak of no catalogued application, its program named alike.
        {80, 1, QStringLiteral("/app/bin/chrome"), QByteArrayLiteral("FLATPAK_ID=org.example.Kiosk\0")},
    };
    // Its pid is the lowest of all, yet "chrome" is expected last in the ids: an application known
    // only by its executable comes after those with a Flatpak id.
    const FixtureProcess native{60, 1, QStringLiteral("/opt/google/chrome/chrome"), QByteArrayLiteral("PATH=/bin\0")};
    struct Case {
        const char* name;
        bool nativeRuns;
        QStringList ids;
        QString chromeOwner;  // empty for none
    };
    const Case cases[] = {
        {"the Flatpak alone",
         false,
         {QStringLiteral("org.chromium.Chromium"), QStringLiteral("org.example.Kiosk")},
         {}},
        {"beside Google Chrome",
         true,
         {QStringLiteral("org.chromium.Chromium"), QStringLiteral("org.example.Kiosk"), QStringLiteral("chrome")},
         QStringLiteral("chrome")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new home for each case starts an empty process table, so processes written for one
        // case cannot show up in another.
        TempHome home;
        const QString proc = home.root() + QStringLiteral("/proc");
        for (const FixtureProcess& process : sandboxed) writeProcess(proc, process);
        if (test.nativeRuns) writeProcess(proc, native);

        platform::testing::setProcessTableRoot(proc);
        const QList<CleanActiveApp> active = CleanActiveApp::current();
        platform::testing::setProcessTableRoot(QString());

        QStringList ids;
        for (const CleanActiveApp& app : active) ids.append(app.id);
        EXPECT_EQ(ids, test.ids);
        // No owner becomes an empty string, which lets a case state "none" as an empty chromeOwner
        // and use the same comparison.
        const auto owner = [&](const char* bundle) {
            const std::optional<CleanActiveApp> app = CleanScanner::running(QString::fromUtf8(bundle), active);
            return app ? app->id : QString();
        };
        EXPECT_EQ(owner("com.google.Chrome"), test.chromeOwner);
        // The longer id has to resolve like the one it extends: free while only the Flatpaks run,
        // held by "chrome" once the native program runs.
        EXPECT_EQ(owner("com.google.Chrome.canary"), test.chromeOwner);
        // Chromium's own rows stay held in both cases, so ignoring the program's name does not
        // lose the Flatpak itself.
        EXPECT_EQ(owner("org.chromium.Chromium"), QStringLiteral("org.chromium.Chromium"));
    }
}

}  // namespace

namespace {

// A candidate inside another adds nothing, because the outer size already includes it. This
// matters since Discovery can record both a folder and something inside it when the inner one is
// added first.
TEST(CleanRecords, BytesCountedOnceSkipsWhatLiesInsideAnotherCandidate) {
    struct Case {
        const char* name;
        // A vector keeps the order of the items and allows the same path twice; both are things
        // the cases vary.
        std::vector<std::pair<const char*, std::int64_t>> items;
        std::int64_t bytes;
    };
    // In "deeper", 7 and 5 both lie below "/h/a", so only its 10 counts. For the names that start
    // alike nothing is nested, giving 10 + 7 + 1 = 18. The root case gives 1, not 10: the outer
    // candidate's own figure is used even when it is smaller than what lies inside.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"apart", {{"/h/.cache/pip", 3}, {"/h/.npm/_cacache", 2}}, 5},
        {"inside, outer first",
         {{"/h/Library/Caches/Homebrew/downloads", 100}, {"/h/Library/Caches/Homebrew/downloads/x.dmg", 40}},
         100},
        {"inside, inner first",
         {{"/h/Library/Caches/Homebrew/downloads/x.dmg", 40}, {"/h/Library/Caches/Homebrew/downloads", 100}},
         100},
        {"deeper", {{"/h/a", 10}, {"/h/a/b/c/d", 7}, {"/h/a/b", 5}}, 10},
        {"a name that only starts alike", {{"/h/a/b", 10}, {"/h/a/bc", 7}, {"/h/a/b.old", 1}}, 18},
        {"trailing slash", {{"/h/a/", 10}, {"/h/a/b", 7}}, 10},
        {"the same path twice", {{"/h/a", 10}, {"/h/a", 10}}, 10},
        {"the root holds everything", {{"/h/a", 10}, {"/", 1}}, 1},
    };
    for (const Case& c : cases) {
        QList<CleanCandidate> candidates;
        for (const auto& [path, bytes] : c.items) {
            CleanCandidate candidate;
            candidate.rule.url = QString::fromUtf8(path);
            candidate.bytes = bytes;
            candidates.append(candidate);
        }
        EXPECT_EQ(bytesCountedOnce(candidates), c.bytes) << c.name;
    }
}

// Both the domain and the code have to fit. A code of 13, which is EACCES, counts for nothing
// under another domain or without one, and the POSIX domain without a code is not enough either.
// ENOENT is a POSIX error but no matter of permission.
TEST(CleanRecords, FullDiskAccessIsNeededForPosixPermissionErrorsOnly) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    struct Case {
        std::optional<QString> domain;
        std::optional<int> code;
        bool needed;
    };
    const Case cases[] = {
        {posix, EPERM, true},  {posix, EACCES, true},           {posix, ENOENT, false},
        {posix, {}, false},    {QStringLiteral("Other"), 13, false}, {{}, 13, false},
    };
    for (const Case& c : cases) {
        const CleanScanIssue issue{QStringLiteral("~/x"), QStringLiteral("Measure"), QStringLiteral("r"), c.domain,
                                   c.code};
        EXPECT_EQ(issue.needsFullDiskAccess(), c.needed) << c.domain.value_or(QString()).toStdString() << ' '
                                                          << c.code.value_or(-1);
    }
    // Ties the rule to the factory: an issue made by access carries the POSIX domain and the code
    // without the caller setting them.
    EXPECT_TRUE(CleanScanIssue::access(QStringLiteral("/x"), QStringLiteral("Measure"), EACCES).needsFullDiskAccess());
}

}  // namespace
