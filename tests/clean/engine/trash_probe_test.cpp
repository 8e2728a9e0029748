/*
 * Checks how the trash probe turns the contents of the user's trash folder into rules, where it
 * looks for that folder, and what it reports when the folder is missing or unreadable. The tests
 * build a trash inside a temporary home, control XDG_DATA_HOME, run the probe and compare rules
 * and issues. A last test carries a file name that is not UTF-8 from discovery through deletion,
 * including the information file kept beside the trashed item.
 */
#include "clean/engine/clean_probes.h"

#include "platform/directory_walk.h"
#include "platform/file_name.h"
#include "platform/item_removal.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

// A folder lists its entries in no fixed order, so results are sorted before comparison. The list
// is taken by value, which leaves the discovery untouched.
QList<CleanRule> sortedByPath(QList<CleanRule> rules) {
    std::sort(rules.begin(), rules.end(), [](const CleanRule& a, const CleanRule& b) { return a.url < b.url; });
    return rules;
}

// The values are positional, so a change in the field order of CleanRule has to be followed here.
// Trash items are expected at review safety, not safe.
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
    // Without the variable the probe falls back to .local/share under the home. It is unset
    // explicitly because the machine running the test may define it.
    environment.unset("XDG_DATA_HOME");
    const QString files = home.file(QStringLiteral(".local/share/Trash/files"));
    testsupport::writeFile(files + QStringLiteral("/a.txt"), "a");
    // The file lies one level down: the folder "old project" becomes one rule and main.c gets
    // none.
    testsupport::writeFile(files + QStringLiteral("/old project/main.c"), "int main;");
    // This hidden file and the link made next are both left out of the expected rules.
    testsupport::writeFile(files + QStringLiteral("/.DS_Store"));
    testsupport::makeSymlink(home.file(QStringLiteral("Documents")), files + QStringLiteral("/link"));
    // Information files lie beside the files folder and must not be listed as trash themselves.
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
    // An item in the default place, which must be ignored once the variable names another folder.
    testsupport::writeFile(home.file(QStringLiteral(".local/share/Trash/files/elsewhere.bin")));

    Discovery discovery;
    CleanScanner::Probes::trash(discovery);

    ASSERT_EQ(discovery.rules.size(), 1);
    EXPECT_EQ(discovery.rules[0].url, dataHome + QStringLiteral("/Trash/files/b.bin"));
}

TEST_F(TrashProbeTest, MissingTrashGivesNothingAndAnUnreadableOneAnIssue) {
    environment.unset("XDG_DATA_HOME");
    Discovery missing;
    // No trash folder has been created yet. That is a normal state, so it gives no issue.
    CleanScanner::Probes::trash(missing);
    EXPECT_TRUE(missing.rules.isEmpty());
    EXPECT_TRUE(missing.issues.isEmpty());

    const QString files = home.file(QStringLiteral(".local/share/Trash/files"));
    testsupport::writeFile(files + QStringLiteral("/a.txt"));
    testsupport::failOpening(files);
    Discovery unreadable;
    CleanScanner::Probes::trash(unreadable);
    // This fixture does not clear faults on teardown, so it is done here, before the first ASSERT
    // that could leave the test early.
    platform::testing::clearWalkFaults();
    EXPECT_TRUE(unreadable.rules.isEmpty());
    ASSERT_EQ(unreadable.issues.size(), 1);
    EXPECT_EQ(unreadable.issues[0].path, QStringLiteral("~/.local/share/Trash/files"));
    EXPECT_EQ(unreadable.issues[0].phase, QStringLiteral("List directory"));
}

}  // namespace

namespace {

// A name in Latin-1, as old archives and other systems leave them.
QString latin1Name(const QByteArray& bytes) { return platform::fileNameText(bytes); }

// Opens the file with the raw name bytes, so that the name on disk is exactly the one under test.
// The path is checked to be inside the temporary folder before anything is created. A failed
// ASSERT leaves only this helper, not the calling test.
void writeNamed(const QString& path) {
    testsupport::requireInsideTemp(path);
    const int fd = ::open(platform::fileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    ::close(fd);
}

TEST_F(TrashProbeTest, ANameThatIsNotUtf8IsFoundAndCanBeDeletedWithItsInformation) {
    environment.unset("XDG_DATA_HOME");
    const QString files = home.file(QStringLiteral(".local/share/Trash/files"));
    testsupport::makeFolder(files);
    testsupport::makeFolder(home.file(QStringLiteral(".local/share/Trash/info")));
    // The byte E9 alone is "é" in Latin-1. In UTF-8 it would begin a three-byte sequence, and the
    // "s" after it cannot continue one, so the name is invalid there.
    const QString name = latin1Name(QByteArrayLiteral("r\xE9sum\xE9.pdf"));
    writeNamed(files + u'/' + name);
    writeNamed(home.file(QStringLiteral(".local/share/Trash/info/")) + name + QStringLiteral(".trashinfo"));
    testsupport::makeFolder(home.file(QStringLiteral("Downloads")));
    // The installers probe gets the same kind of name, since it walks Downloads rather than the
    // trash.
    const QString installer = home.file(QStringLiteral("Downloads/")) + latin1Name(QByteArrayLiteral("caf\xE9.dmg"));
    writeNamed(installer);

    Discovery trash;
    CleanScanner::Probes::trash(trash);
    Discovery installers;
    CleanScanner::Probes::installers(installers);

    // The path must survive as text without a replacement character; otherwise it could not be
    // turned back into the bytes that name the file.
    EXPECT_EQ(trash.rules, QList<CleanRule>{trashRule(files + u'/' + name, name)});
    ASSERT_EQ(installers.rules.size(), 1);
    EXPECT_EQ(installers.rules[0].url, installer);
    EXPECT_TRUE(trash.issues.isEmpty());

    // Only the trashed item is passed in; its .trashinfo file has to go with it.
    EXPECT_TRUE(platform::deleteItem(files + u'/' + name).done);
    struct stat st {};
    // lstat is called with the raw bytes and must fail for both names, which shows they are gone
    // from the disk.
    EXPECT_NE(::lstat(platform::fileNameBytes(files + u'/' + name).constData(), &st), 0);
    EXPECT_NE(::lstat(platform::fileNameBytes(home.file(QStringLiteral(".local/share/Trash/info/")) + name +
                                              QStringLiteral(".trashinfo"))
                          .constData(),
                      &st),
              0);
}

}  // namespace
