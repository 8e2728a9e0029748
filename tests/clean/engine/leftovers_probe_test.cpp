/*
 * Tests when data in the user's Library counts as left behind by an application that is gone, and
 * which doubts keep it. The fixture builds a temporary home with a fake system root inside it and
 * replaces the process runner, so index lookups are recorded and answered from a table. The probe
 * tests lay out bundles and aged folders first, then run the probe and compare the rules, issues
 * and lookups it left. Later tests call the checks for recent activity, age, other installs and
 * identifiers directly, to pin down their limits and their answers to missing or unreadable input.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/orphaned_data.h"

#include "platform/directory_walk.h"
#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

using testsupport::kDay;

using testsupport::now;

class Leftovers : public ::testing::Test {
protected:
    // The root and the runner are set through global hooks, so they must be in place before a test
    // calls the scanner. The runner captures this fixture and may not outlive it.
    void SetUp() override {
        platform::testing::setSystemRoot(system);
        platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
            // Recorded before an answer is chosen, so an empty list proves that no process was
            // asked for at all.
            lookups.append(request);
            const QString query = request.arguments.value(0);
            for (auto answer = indexAnswers.constBegin(); answer != indexAnswers.constEnd(); ++answer) {
                // The quotes are part of the match: a key com.example.tool answers a query for
                // 'com.example.tool' but not one for 'com.example.tool.helper'.
                if (query.contains(u'\'' + answer.key() + u'\'')) return answer.value();
            }
            // An identifier without a prepared answer gets a successful lookup with no hits, which
            // is evidence that no such application exists.
            return platform::ProcessResult{{}, 0, std::nullopt};
        });
    }
    // Undoes the hooks for the next test, including walk faults that a test body may have set.
    void TearDown() override {
        platform::testing::clearProcessRunner();
        platform::testing::clearWalkFaults();
        platform::testing::setSystemRoot(QString());
    }

    // `folder` starts with a slash, as it is appended straight to the fake root. The bundle holds
    // no executable; its identifier comes from Info.plist alone.
    void installApp(const QString& folder, const QString& identifier) {
        const QString bundle = system + folder;
        testsupport::makeFolder(bundle + QStringLiteral("/Contents/MacOS"));
        testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                               testsupport::encodeXmlPlist(testsupport::plistDict(
                                   {{QStringLiteral("CFBundleIdentifier"), platform::PlistValue{identifier}}})));
    }

    // A folder (or, named with ".log", a file) in the Library untouched for
    // `age` seconds, everything inside it as old.
    QString data(const QString& relative, std::int64_t age = 40 * kDay) {
        const QString path = home.file(QStringLiteral("Library/") + relative);
        if (relative.endsWith(QStringLiteral(".log"))) {
            testsupport::writeFile(path, "log");
        } else {
            testsupport::writeFile(path + QStringLiteral("/data.bin"), "data");
            // The file is dated on its own because a recent file inside keeps the whole folder,
            // however old the folder's date is.
            testsupport::setTimes(path + QStringLiteral("/data.bin"), now() - age);
        }
        // Must come last: creating data.bin gives the folder a new modification time, which would
        // make it look recent.
        testsupport::setTimes(path, now() - age);
        return path;
    }

    Discovery probe(const QList<CleanActiveApp>& active = {}) {
        Discovery discovery;
        CleanScanner::Probes::leftovers(discovery, active);
        return discovery;
    }

    // Reduces the rules to their paths, so comparisons do not depend on the order in which the
    // probe found them.
    static QSet<QString> found(const Discovery& discovery) {
        QSet<QString> paths;
        for (const CleanRule& rule : discovery.rules) paths.insert(rule.url);
        return paths;
    }

    TempHome home;
    // Built from `home`, so it has to stay declared after it: members are initialised in
    // declaration order.
    QString system = home.root() + QStringLiteral("/system");
    // Keyed by the bare identifier; the runner adds the quotes when it looks for the key in a
    // query.
    QHash<QString, platform::ProcessResult> indexAnswers;
    QList<platform::ProcessRequest> lookups;
};

TEST_F(Leftovers, DataOfAnApplicationThatIsGoneIsOffered) {
    // An unrelated application, needed because the probe offers nothing when it finds no installed
    // application.
    installApp(QStringLiteral("/Applications/Known.app"), QStringLiteral("com.known.app"));
    // The suffix .savedState is dropped for the identifier that is looked up, while the rule's
    // title keeps the folder's full name.
    const QString savedState = data(QStringLiteral("Saved Application State/com.example.tool.savedState"));

    const Discovery discovery = probe();

    ASSERT_EQ(discovery.rules.size(), 1);
    const CleanRule expected{savedState,
                             QStringLiteral("com.example.tool.savedState"),
                             CleanGroup::leftovers,
                             CleanSafety::review,
                             QStringLiteral("com.example.tool"),
                             std::nullopt,
                             CleanRule::Orphan{QStringLiteral("com.example.tool")}};
    EXPECT_EQ(discovery.rules[0], expected);
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0].program, QStringLiteral("/usr/bin/mdfind"));
    EXPECT_EQ(lookups[0].arguments, QStringList{QStringLiteral("kMDItemCFBundleIdentifier == 'com.example.tool'")});
    EXPECT_EQ(lookups[0].timeout, 2.0);
}

TEST_F(Leftovers, EveryDoubtKeepsTheData) {
    installApp(QStringLiteral("/Applications/Known.app"), QStringLiteral("com.known.app"));
    indexAnswers.insert(QStringLiteral("com.example.indexed"),
                        platform::ProcessResult{"/Applications/Example.app\n", 0, std::nullopt});
    // The index does answer here, but one hit lies in the Trash and the other is not an
    // application, so neither counts as an install.
    indexAnswers.insert(QStringLiteral("com.example.trashed"),
                        platform::ProcessResult{"/Users/ann/.Trash/Example.app\n/Users/ann/notes.txt\n", 0,
                                                std::nullopt});
    indexAnswers.insert(QStringLiteral("com.example.unindexed"), platform::ProcessResult{{}, 1, std::nullopt});

    // The calls to data() create the folders while the set is being built, so the fixture and the
    // expected paths cannot drift apart.
    const QSet<QString> offered{
        data(QStringLiteral("Application Support/com.example.gone")),
        data(QStringLiteral("Containers/io.example.gone")),
        data(QStringLiteral("Logs/com.example.gone.log")),
        data(QStringLiteral("Application Support/com.example.trashed")),
        // A failed index lookup only takes that evidence away.
        data(QStringLiteral("Application Support/com.example.unindexed")),
    };
    // None of these may be offered.
    data(QStringLiteral("Application Support/Example Tool"));
    // Two parts are too few for an application's identifier.
    data(QStringLiteral("Application Support/org.example"));
    data(QStringLiteral("Application Support/com.apple.anything"));
    // The identifier is well formed and has no install; a sensitive word in the name is what keeps
    // it, as with sshagent below.
    data(QStringLiteral("Application Support/com.example.password-vault"));
    data(QStringLiteral("Containers/com.example.sshagent"));
    data(QStringLiteral("Application Support/com.example.recent"), 10 * kDay);
    // Extends the installed com.known.app by one part, so it is taken to belong to that
    // application.
    data(QStringLiteral("Application Support/com.known.app.helper"));
    // Here the match runs the other way: the running application's identifier,
    // com.example.running.agent, extends the folder's name.
    data(QStringLiteral("Application Support/com.example.running"));
    data(QStringLiteral("Application Support/com.example.indexed"));
    const QString touched = data(QStringLiteral("Application Support/com.example.touched"));
    testsupport::writeFile(touched + QStringLiteral("/today.txt"), "new");
    // Sets the folder's own date back after the write, so that today.txt is the one sign of recent
    // use and has to be found by looking inside.
    testsupport::setTimes(touched, now() - 40 * kDay);
    // A link to old data elsewhere is not the data itself.
    const QString elsewhere = home.root() + QStringLiteral("/elsewhere");
    testsupport::makeFolder(elsewhere);
    testsupport::makeSymlink(elsewhere, home.file(QStringLiteral("Library/Application Support/com.example.linked")));

    const Discovery discovery =
        probe({CleanActiveApp{QStringLiteral("com.example.running.agent"), QStringLiteral("Agent")}});

    // Equality checks both directions: each expected path is offered and none of the kept ones is.
    EXPECT_EQ(found(discovery), offered);
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST_F(Leftovers, WithoutAnInventoryOfAppsNothingIsOrphaned) {
    data(QStringLiteral("Application Support/com.example.gone"));
    // With no known application every identifier would look orphaned, so the probe stops before it
    // asks the index.
    EXPECT_TRUE(probe().rules.isEmpty());
    EXPECT_TRUE(lookups.isEmpty());
}

TEST_F(Leftovers, AnUnreadableLibraryFolderIsAnIssueAndTheOthersGoOn) {
    installApp(QStringLiteral("/Applications/Known.app"), QStringLiteral("com.known.app"));
    data(QStringLiteral("Application Support/com.example.hidden"));
    const QString logs = data(QStringLiteral("Logs/com.example.gone.log"));
    // Without this fault com.example.hidden would be offered, so its absence below shows that the
    // folder was skipped.
    testsupport::failOpening(home.file(QStringLiteral("Library/Application Support")));

    const Discovery discovery = probe();
    EXPECT_EQ(found(discovery), QSet<QString>{logs});
    ASSERT_EQ(discovery.issues.size(), 1);
    EXPECT_EQ(discovery.issues[0].path, QStringLiteral("~/Library/Application Support"));
    EXPECT_EQ(discovery.issues[0].phase, QStringLiteral("List directory"));
}

TEST_F(Leftovers, RecentActivityAnswersOnlyWithinItsLimits) {
    const QString folder = home.file(QStringLiteral("Library/Application Support/com.example.walk"));
    for (int i = 0; i < 3; ++i) {
        const QString file = folder + QStringLiteral("/f%1").arg(i);
        testsupport::writeFile(file, "x");
        testsupport::setTimes(file, now() - 40 * kDay);
    }
    testsupport::setTimes(folder, now() - 40 * kDay);
    // Three entries fit a limit of 3, so the folder itself is not counted. An empty optional does
    // not equal false, so this also proves that the walk reached an answer.
    EXPECT_EQ(CleanScanner::recentActivity(folder, 30, 3), false);

    testsupport::writeFile(folder + QStringLiteral("/f3"), "x");
    testsupport::setTimes(folder + QStringLiteral("/f3"), now() - 40 * kDay);
    testsupport::setTimes(folder, now() - 40 * kDay);
    // The fourth entry exceeds the limit of 3. Nothing recent was seen, yet the result is
    // "unknown" rather than false, because the walk did not cover everything.
    EXPECT_EQ(CleanScanner::recentActivity(folder, 30, 3), std::nullopt);
    EXPECT_EQ(CleanScanner::recentActivity(folder, 30, 20000), false);

    // A change deep inside counts; a link's own date does not.
    testsupport::makeSymlink(QStringLiteral("/nowhere"), folder + QStringLiteral("/link"));
    // Adding the link renewed the folder's date; with that set back, the link's own new date is
    // the only recent one left.
    testsupport::setTimes(folder, now() - 40 * kDay);
    EXPECT_EQ(CleanScanner::recentActivity(folder, 30, 20000), false);
    testsupport::writeFile(folder + QStringLiteral("/a/b/new.txt"), "x");
    // Writing new.txt also created a and b with today's date. All three folders are aged again, so
    // a true answer can come only from the file two levels down.
    testsupport::setTimes(folder + QStringLiteral("/a/b"), now() - 40 * kDay);
    testsupport::setTimes(folder + QStringLiteral("/a"), now() - 40 * kDay);
    testsupport::setTimes(folder, now() - 40 * kDay);
    EXPECT_EQ(CleanScanner::recentActivity(folder, 30, 20000), true);

    EXPECT_EQ(CleanScanner::recentActivity(home.file(QStringLiteral("missing")), 30, 20000), std::nullopt);
    const QString unreadable = home.file(QStringLiteral("Library/Containers/com.example.locked"));
    testsupport::makeFolder(unreadable);
    testsupport::setTimes(unreadable, now() - 40 * kDay);
    testsupport::failOpening(unreadable);
    // The folder's own date is old, but its contents cannot be listed, so the answer is unknown
    // and not false.
    EXPECT_EQ(CleanScanner::recentActivity(unreadable, 30, 20000), std::nullopt);
}

TEST_F(Leftovers, OldMeansStrictlyOlderThanTheDays) {
    const QString path = home.file(QStringLiteral("item"));
    testsupport::writeFile(path, "x");
    // The 60 seconds on either side of the 30 days leave room for the clock to move on between
    // setting the date and checking it.
    testsupport::setTimes(path, now() - 30 * kDay + 60);
    EXPECT_FALSE(CleanScanner::old(path, 30));
    testsupport::setTimes(path, now() - 30 * kDay - 60);
    EXPECT_TRUE(CleanScanner::old(path, 30));
    // Even a limit of 0 days does not make a missing path old.
    EXPECT_FALSE(CleanScanner::old(home.file(QStringLiteral("missing")), 0));
}

TEST_F(Leftovers, InstalledElsewhereAsksTheIndexThenTheSetappFolder) {
    // No query is built from an identifier with other characters.
    EXPECT_TRUE(CleanScanner::installedElsewhere(QStringLiteral("com.example.x' || kMDItemFSName == '*")));
    // Letters outside ASCII are refused as well. The answer is true, the one that keeps the data,
    // although nothing was looked up.
    EXPECT_TRUE(CleanScanner::installedElsewhere(QStringLiteral("com.exämple.tool")));
    EXPECT_TRUE(lookups.isEmpty());

    // Digits, hyphens and underscores are allowed, so this one does reach the index, which has no
    // hits.
    EXPECT_FALSE(CleanScanner::installedElsewhere(QStringLiteral("com.example-2.tool_x")));
    EXPECT_EQ(lookups.size(), 1);

    // The index still has no hits for this identifier, so the folder decides, and the difference
    // in letter case does not matter.
    installApp(QStringLiteral("/Applications/Setapp/Thing.app"), QStringLiteral("COM.Example.Setapp"));
    EXPECT_TRUE(CleanScanner::installedElsewhere(QStringLiteral("com.example.setapp")));

    // An index that gives no answer only takes that evidence away: the
    // Setapp folder still counts.
    indexAnswers.insert(QStringLiteral("com.example.unindexed"), platform::ProcessResult{{}, 1, std::nullopt});
    EXPECT_FALSE(CleanScanner::installedElsewhere(QStringLiteral("com.example.unindexed")));
    installApp(QStringLiteral("/Applications/Setapp/Other.app"), QStringLiteral("com.example.unindexed"));
    EXPECT_TRUE(CleanScanner::installedElsewhere(QStringLiteral("com.example.unindexed")));
}

TEST(LeftoverIdentifiers, ProtectedNamesAndTheIdentifierShape) {
    struct Case {
        const char* name;
        bool shaped;
        bool protectedName;
    };
    // The two checks are independent. The shape needs a known lowercase prefix and at least three
    // non-empty parts, so "com.example." and "COM.example.tool" fail. The protected names listed
    // here all have a valid shape, and they match whatever the case: com.Apple.Safari is protected
    // too.
    const Case cases[] = {
        {"com.example.tool", true, false},
        {"me.example.Tool-2", true, false},
        {"Example Tool", false, false},
        {"com.example", false, false},
        {"com.example.", false, false},
        {"uk.example.tool", false, false},
        {"COM.example.tool", false, false},
        {"com.Apple.Safari", true, true},
        {"org.pqrs.Karabiner-Elements", true, true},
        {"com.example.PasswordBox", true, true},
        {"io.example.gnupg-agent", true, true},
        {"com.example.keyboardmaestro", true, true},
        {"com.qx57.anything", true, true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(CleanScanner::hasLeftoverIdentifierShape(name), c.shaped) << c.name;
        EXPECT_EQ(CleanScanner::protectedIdentifier(name), c.protectedName) << c.name;
    }
}

}  // namespace
