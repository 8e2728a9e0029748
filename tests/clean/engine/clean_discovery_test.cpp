/*
 * Checks how a Discovery turns paths into clean rules and how it lists folders. Each test builds a
 * small tree under a temporary home, passes home-relative texts or absolute FileURLs to add or
 * children, then reads the outcome from the returned value and from rules, seen and issues.
 * Relative paths resolve against that home, so it has to exist first. Order matters to add: a path
 * already seen hides what lies below it, while a later, wider path is still recorded.
 */
#include "clean/engine/clean_discovery.h"

#include "platform/directory_walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QSet>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using CleanScanner::FileURL;
using testsupport::TempHome;

// Title, group and safety stay fixed so a test varies the path alone. The result is add's own:
// true when a rule was recorded, false when the path was refused.
bool addCache(Discovery& discovery, const QString& relativePath) {
    return discovery.add(relativePath, QStringLiteral("Cache"), CleanGroup::app, CleanSafety::safe);
}

// Keeps the order of recording, so comparing with a list checks the order of the rules too.
QStringList paths(const QList<CleanRule>& rules) {
    QStringList list;
    for (const CleanRule& rule : rules) list << rule.url;
    return list;
}

TEST(CleanDiscovery, AFolderAddedFirstHidesWhatLiesBelowIt) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/X")));

    Discovery outerFirst;
    EXPECT_TRUE(addCache(outerFirst, QStringLiteral("Library/Caches")));
    EXPECT_FALSE(addCache(outerFirst, QStringLiteral("Library/Caches/X")));
    EXPECT_EQ(paths(outerFirst.rules), QStringList{home.file(QStringLiteral("Library/Caches"))});

    Discovery innerFirst;
    EXPECT_TRUE(addCache(innerFirst, QStringLiteral("Library/Caches/X")));
    // The wider folder neither gets refused nor drops the rule inside it. Both stay, in the order
    // they were added, and seen grows to two.
    EXPECT_TRUE(addCache(innerFirst, QStringLiteral("Library/Caches")));
    EXPECT_EQ(paths(innerFirst.rules), (QStringList{home.file(QStringLiteral("Library/Caches/X")),
                                                    home.file(QStringLiteral("Library/Caches"))}));
    EXPECT_EQ(innerFirst.seen.size(), 2);
}

TEST(CleanDiscovery, SamePathOnceHoweverItIsSpelled) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/X")));
    Discovery discovery;
    // The trailing slash is gone from the recorded path, so the plain spelling on the next line
    // counts as a duplicate.
    EXPECT_TRUE(addCache(discovery, QStringLiteral("Library/Caches/X/")));
    EXPECT_FALSE(addCache(discovery, QStringLiteral("Library/Caches/X")));
    // The ".." is resolved before the comparison. The refused call also leaves the first title,
    // "Cache", in place.
    EXPECT_FALSE(discovery.add(FileURL{home.file(QStringLiteral("Library/Caches/../Caches/X"))},
                               QStringLiteral("Again"), CleanGroup::app, CleanSafety::safe));
    ASSERT_EQ(discovery.rules.size(), 1);
    EXPECT_EQ(discovery.rules[0].url, home.file(QStringLiteral("Library/Caches/X")));
    EXPECT_EQ(discovery.rules[0].title, QStringLiteral("Cache"));
}

// "Library/Caches/App" is a textual prefix of "Library/Caches/AppHelper", so the test for lying
// below must end at a path separator, not at a matching character.
TEST(CleanDiscovery, SiblingWithALongerNameIsNotBelow) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/App")));
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/AppHelper")));
    Discovery discovery;
    EXPECT_TRUE(addCache(discovery, QStringLiteral("Library/Caches/App")));
    EXPECT_TRUE(addCache(discovery, QStringLiteral("Library/Caches/AppHelper")));
}

TEST(CleanDiscovery, AddRefusesWhatRemovalMustNotTouch) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Real/Inside")));
    testsupport::writeFile(home.file(QStringLiteral("Real/file.log")), "x");
    testsupport::makeSymlink(home.file(QStringLiteral("Real")), home.file(QStringLiteral("Linked")));
    const QString fifo = home.file(QStringLiteral("pipe"));
    // Asserted because, without the pipe, its refusal below would hold merely for a missing path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);

    Discovery discovery;
    EXPECT_FALSE(addCache(discovery, QStringLiteral("Linked")));
    // Inside is itself a real folder. It is refused because a parent on the way to it is a link.
    EXPECT_FALSE(addCache(discovery, QStringLiteral("Linked/Inside")));
    EXPECT_FALSE(addCache(discovery, QStringLiteral("Linked/file.log")));
    EXPECT_FALSE(addCache(discovery, QStringLiteral("Missing")));
    EXPECT_FALSE(addCache(discovery, QStringLiteral("pipe")));
    EXPECT_TRUE(discovery.rules.isEmpty());
    // A refused path is not marked as seen, so it cannot hide a later path below it.
    EXPECT_TRUE(discovery.seen.isEmpty());
    EXPECT_TRUE(discovery.issues.isEmpty());

    // The same file is accepted through its real path, which shows that the link caused the
    // refusal above and that a rule may name a plain file.
    EXPECT_TRUE(addCache(discovery, QStringLiteral("Real/file.log")));
}

TEST(CleanDiscovery, AddKeepsEveryFieldOfTheRule) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Projects/app/node_modules")));
    Discovery discovery;
    const QString parent = home.file(QStringLiteral("Projects/app"));
    ASSERT_TRUE(discovery.add(FileURL{home.file(QStringLiteral("Projects/app/node_modules"))},
                              QStringLiteral("~/Projects/app/node_modules"), CleanGroup::developer, CleanSafety::review,
                              QStringLiteral("com.x"), QStringLiteral("node_modules"), CleanRule::Project{parent}));
    const CleanRule expected{home.file(QStringLiteral("Projects/app/node_modules")),
                             QStringLiteral("~/Projects/app/node_modules"),
                             CleanGroup::developer,
                             CleanSafety::review,
                             QStringLiteral("com.x"),
                             QStringLiteral("node_modules"),
                             CleanRule::Project{parent}};
    EXPECT_EQ(discovery.rules.value(0), expected);
}

TEST(CleanDiscovery, ChildrenListsVisibleEntriesOfRealFoldersOnly) {
    TempHome home;
    testsupport::makeFolder(home.file(QStringLiteral("Library/Logs/Sub/Deep")));
    testsupport::writeFile(home.file(QStringLiteral("Library/Logs/a.log")));
    testsupport::writeFile(home.file(QStringLiteral("Library/Logs/.DS_Store")));
    testsupport::makeSymlink(home.file(QStringLiteral("Library/Logs")), home.file(QStringLiteral("LinkedLogs")));

    Discovery discovery;
    const QStringList entries = discovery.children(QStringLiteral("Library/Logs"));
    // Compared as sets because the order in which a directory yields its entries is not fixed.
    EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
              (QSet<QString>{home.file(QStringLiteral("Library/Logs/Sub")),
                             home.file(QStringLiteral("Library/Logs/a.log"))}));
    EXPECT_EQ(discovery.children(FileURL{home.file(QStringLiteral("Library/Logs"))}).size(), 2);

    // A plain file, a missing folder and a path through a link each give an empty list without an
    // issue; only the failed opening in the next test is reported.
    EXPECT_TRUE(discovery.children(QStringLiteral("Library/Logs/a.log")).isEmpty());
    EXPECT_TRUE(discovery.children(QStringLiteral("Missing")).isEmpty());
    EXPECT_TRUE(discovery.children(QStringLiteral("LinkedLogs")).isEmpty());
    EXPECT_TRUE(discovery.children(QStringLiteral("LinkedLogs/Sub")).isEmpty());
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST(CleanDiscovery, UnreadableFolderGivesOneListDirectoryIssue) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Library/Containers"));
    testsupport::writeFile(folder + QStringLiteral("/item"));
    // The error is injected rather than made with file permissions, which would not stop a test
    // run as root.
    testsupport::failOpening(folder, EACCES);
    Discovery discovery;
    const QStringList entries = discovery.children(QStringLiteral("Library/Containers"));
    // Cleared before the first assertion, so a failure below cannot leave the fault active for
    // later tests.
    platform::testing::clearWalkFaults();

    EXPECT_TRUE(entries.isEmpty());
    ASSERT_EQ(discovery.issues.size(), 1);
    const CleanScanIssue& issue = discovery.issues[0];
    EXPECT_EQ(issue.path, QStringLiteral("~/Library/Containers"));
    EXPECT_EQ(issue.phase, QStringLiteral("List directory"));
    EXPECT_EQ(issue.reason, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(issue.domain, QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(issue.code, EACCES);
}

}  // namespace
