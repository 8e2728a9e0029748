/*
 * Exercises removal for good on real files in a temporary home. The first tests drive the tree
 * removal directly, which answers with an empty optional on success and a readable message on
 * failure. The last one goes through the deletion of an item, which also has to clear the matching
 * information file when the item lies in the Trash. After the call the tests look at the disk,
 * both at what must be gone and at what must have stayed.
 */
#include "platform/item_removal.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

using testsupport::exists;

TEST(TreeRemoval, RemovesEverythingInsideButNothingALinkPointsTo) {
    TempHome home;
    const QString outside = home.root() + QStringLiteral("/outside");
    testsupport::writeFile(outside + QStringLiteral("/keep/notes.txt"), "mine");
    testsupport::writeFile(outside + QStringLiteral("/single.txt"), "mine too");

    const QString tree = home.file(QStringLiteral("Projects/app/node_modules"));
    testsupport::writeFile(tree + QStringLiteral("/pkg/index.js"), "js");
    testsupport::writeFile(tree + QStringLiteral("/pkg/deep/er/still/.hidden"), "h");
    // One link leads to a folder, one to a file and one nowhere. Following the first would empty
    // the outside folder, and the dangling one shows that a missing target must not stop the
    // removal.
    testsupport::makeSymlink(outside + QStringLiteral("/keep"), tree + QStringLiteral("/pkg/linked-folder"));
    testsupport::makeSymlink(outside + QStringLiteral("/single.txt"), tree + QStringLiteral("/linked-file"));
    testsupport::makeSymlink(QStringLiteral("/nowhere/at/all"), tree + QStringLiteral("/dangling"));

    const std::optional<QString> failure = platform::removeTree(tree);

    EXPECT_FALSE(failure) << qPrintable(failure.value_or(QString()));
    EXPECT_FALSE(exists(tree));
    // The parent of the tree stays, as removal ends at the item it was given.
    EXPECT_TRUE(exists(home.file(QStringLiteral("Projects/app"))));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep/notes.txt")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/single.txt")));
}

TEST(TreeRemoval, ALinkGivenAsTheItemGoesAloneAndAFileIsUnlinked) {
    TempHome home;
    const QString target = home.file(QStringLiteral("Real"));
    testsupport::writeFile(target + QStringLiteral("/data.bin"), "data");
    const QString link = home.file(QStringLiteral("Library/Caches/Linked"));
    testsupport::makeSymlink(target, link);
    const QString file = home.file(QStringLiteral("Library/Caches/one.log"));
    testsupport::writeFile(file, "log");

    // An empty optional means success, so EXPECT_FALSE here asserts that the removal worked.
    EXPECT_FALSE(platform::removeTree(link));
    EXPECT_FALSE(platform::removeTree(file));

    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/data.bin")));
}

TEST(TreeRemoval, AMissingItemFailsWithItsNameAndTheReason) {
    TempHome home;
    // The message quotes only the last part of the path, "gone", followed by the system's text for
    // the error.
    EXPECT_EQ(platform::removeTree(home.file(QStringLiteral("gone"))),
              QStringLiteral("\u201Cgone\u201D could not be removed: No such file or directory."));
}

TEST(ItemDeletion, AnItemDeletedFromTheTrashTakesItsInformationFileAlong) {
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    environment.unset("XDG_DATA_HOME");
    const QString trash = home.file(QStringLiteral(".local/share/Trash"));
    testsupport::writeFile(trash + QStringLiteral("/files/old/inner.txt"), "x");
    testsupport::writeFile(trash + QStringLiteral("/info/old.trashinfo"), "[Trash Info]\n");
    // This is the decoy: Downloads/other shares its name, so matching by name alone would delete
    // it.
    testsupport::writeFile(trash + QStringLiteral("/info/other.trashinfo"), "[Trash Info]\n");
    // An item of the same name outside the Trash leaves the Trash alone.
    testsupport::writeFile(home.file(QStringLiteral("Downloads/other")), "y");

    EXPECT_TRUE(platform::deleteItem(trash + QStringLiteral("/files/old")).done);
    EXPECT_TRUE(platform::deleteItem(home.file(QStringLiteral("Downloads/other"))).done);

    EXPECT_FALSE(exists(trash + QStringLiteral("/files/old")));
    EXPECT_FALSE(exists(trash + QStringLiteral("/info/old.trashinfo")));
    EXPECT_FALSE(exists(home.file(QStringLiteral("Downloads/other"))));
    EXPECT_TRUE(exists(trash + QStringLiteral("/info/other.trashinfo")));
}

}  // namespace
