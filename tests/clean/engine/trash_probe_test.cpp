#include "clean/engine/clean_probes.h"

#include "platform/directory_walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

QList<CleanRule> sortedByPath(QList<CleanRule> rules) {
    std::sort(rules.begin(), rules.end(), [](const CleanRule& a, const CleanRule& b) { return a.url < b.url; });
    return rules;
}

CleanRule trashRule(const QString& path, const QString& title) {
    return CleanRule{
        path, title, CleanGroup::trash, CleanSafety::review, std::nullopt, QStringLiteral("Trash"), CleanRule::File{}};
}

class TrashProbeTest : public ::testing::Test {
protected:
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
};

TEST_F(TrashProbeTest, EveryVisibleItemOfTheHomeTrashIsARuleOfItsOwn) {
    environment.unset("XDG_DATA_HOME");
    const QString files = home.file(QStringLiteral(".local/share/Trash/files"));
    testsupport::writeFile(files + QStringLiteral("/a.txt"), "a");
    testsupport::writeFile(files + QStringLiteral("/old project/main.c"), "int main;");
    testsupport::writeFile(files + QStringLiteral("/.DS_Store"));
    testsupport::makeSymlink(home.file(QStringLiteral("Documents")), files + QStringLiteral("/link"));
    testsupport::writeFile(home.file(QStringLiteral(".local/share/Trash/info/a.txt.trashinfo")));
    // On this system ~/.Trash is an ordinary folder that nothing empties.
    testsupport::writeFile(home.file(QStringLiteral(".Trash/kept.txt")));

    Discovery discovery;
    CleanScanner::Probes::trash(discovery);

    EXPECT_EQ(sortedByPath(discovery.rules),
              (QList<CleanRule>{trashRule(files + QStringLiteral("/a.txt"), QStringLiteral("a.txt")),
                                trashRule(files + QStringLiteral("/old project"), QStringLiteral("old project"))}));
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST_F(TrashProbeTest, FollowsTheDataFolderTheEnvironmentNames) {
    const QString dataHome = home.root() + QStringLiteral("/xdg");
    environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome));
    testsupport::writeFile(dataHome + QStringLiteral("/Trash/files/b.bin"));
    testsupport::writeFile(home.file(QStringLiteral(".local/share/Trash/files/elsewhere.bin")));

    Discovery discovery;
    CleanScanner::Probes::trash(discovery);

    ASSERT_EQ(discovery.rules.size(), 1);
    EXPECT_EQ(discovery.rules[0].url, dataHome + QStringLiteral("/Trash/files/b.bin"));
}

TEST_F(TrashProbeTest, MissingTrashGivesNothingAndAnUnreadableOneAnIssue) {
    environment.unset("XDG_DATA_HOME");
    Discovery missing;
    CleanScanner::Probes::trash(missing);
    EXPECT_TRUE(missing.rules.isEmpty());
    EXPECT_TRUE(missing.issues.isEmpty());

    const QString files = home.file(QStringLiteral(".local/share/Trash/files"));
    testsupport::writeFile(files + QStringLiteral("/a.txt"));
    testsupport::failOpening(files);
    Discovery unreadable;
    CleanScanner::Probes::trash(unreadable);
    platform::testing::clearWalkFaults();
    EXPECT_TRUE(unreadable.rules.isEmpty());
    ASSERT_EQ(unreadable.issues.size(), 1);
    EXPECT_EQ(unreadable.issues[0].path, QStringLiteral("~/.local/share/Trash/files"));
    EXPECT_EQ(unreadable.issues[0].phase, QStringLiteral("List directory"));
}

}  // namespace
