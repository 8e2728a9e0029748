/*
 * Walks small trees with DirectoryWalk and checks what it reports: items through next(), and
 * folders it cannot read through the error callback. Most tests go through the fixture's walk(),
 * which turns a whole walk into a list of relative paths and gathers the errors beside it. The
 * last test drives the walker itself, to compare the attributes read in its two modes.
 */
#include "platform/directory_walk.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

class DirectoryWalkTest : public ::testing::Test {
protected:
    // Faults are set through a free function and not on a walker, so they would otherwise carry
    // over into the next test.
    void TearDown() override { platform::testing::clearWalkFaults(); }

    // Relative paths of every item reported, in order.
    QStringList walk(bool skipSub = false) {
        const std::string root = QFile::encodeName(home.file(QStringLiteral("tree"))).toStdString();
        // Each error is kept as path:errno, so that a test can compare the whole list at once.
        platform::DirectoryWalk walker(root, [this](const std::string& path, int error) {
            errors.append(QFile::decodeName(QByteArray::fromStdString(path)) + u':' + QString::number(error));
        });
        QStringList seen;
        platform::WalkItem item;
        while (walker.next(item)) {
            // Cuts off the root and the slash after it: for the root /t/tree, 7 + 1 = 8 characters
            // go, and /t/tree/sub becomes sub.
            const QString relative = QFile::decodeName(QByteArray(item.path.data(), item.path.size())).mid(
                static_cast<qsizetype>(root.size()) + 1);
            seen.append(relative);
            EXPECT_TRUE(relative.endsWith(QFile::decodeName(QByteArray(item.name.data(), item.name.size()))));
            // The skip applies to the item just returned, so it has to come before the next call
            // of next().
            if (skipSub && relative == QStringLiteral("sub")) walker.skipDescendants();
        }
        return seen;
    }

    testsupport::TempHome home;
    // Not emptied by walk(), so it holds the errors of every walk in a test.
    QStringList errors;
};

TEST_F(DirectoryWalkTest, VisitsEveryItemDepthFirstParentsBeforeChildren) {
    testsupport::writeFile(home.file(QStringLiteral("tree/sub/deep/file")));
    testsupport::writeFile(home.file(QStringLiteral("tree/.hidden")));
    // This link leads to a folder. It is to be reported as an item but not followed, or link/deep
    // would turn up as well.
    testsupport::makeSymlink(home.file(QStringLiteral("tree/sub")), home.file(QStringLiteral("tree/link")));

    const QStringList seen = walk();
    // Compared as sets, because the order of siblings depends on the file system's listing.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()),
              (QSet<QString>{QStringLiteral("sub"), QStringLiteral("sub/deep"), QStringLiteral("sub/deep/file"),
                             QStringLiteral(".hidden"), QStringLiteral("link")}));
    EXPECT_LT(seen.indexOf(QStringLiteral("sub")), seen.indexOf(QStringLiteral("sub/deep")));
    // The file is all that sub/deep holds, so going depth first it must come directly after its
    // folder.
    EXPECT_EQ(seen.indexOf(QStringLiteral("sub/deep")) + 1, seen.indexOf(QStringLiteral("sub/deep/file")));
    EXPECT_TRUE(errors.isEmpty());

    EXPECT_FALSE(walk(true).contains(QStringLiteral("sub/deep")));
}

TEST_F(DirectoryWalkTest, ReportsAFolderThatCannotBeOpenedAndGoesOn) {
    testsupport::writeFile(home.file(QStringLiteral("tree/a/file")));
    testsupport::writeFile(home.file(QStringLiteral("tree/b/file")));
    const std::string blocked = QFile::encodeName(home.file(QStringLiteral("tree/a"))).toStdString();
    // The hook is given a path and returns the errno to act out, or 0 for none. Unlike permission
    // bits, this blocks the folder even when the tests run as root.
    platform::testing::setWalkFaults({[blocked](std::string_view p) { return p == blocked ? EACCES : 0; }, {}});

    const QStringList seen = walk();
    // The blocked folder is still an item of its parent; only what lies in it is lost.
    EXPECT_TRUE(seen.contains(QStringLiteral("a")));
    EXPECT_FALSE(seen.contains(QStringLiteral("a/file")));
    EXPECT_TRUE(seen.contains(QStringLiteral("b/file")));
    EXPECT_EQ(errors, QStringList{home.file(QStringLiteral("tree/a")) + u':' + QString::number(EACCES)});
}

TEST_F(DirectoryWalkTest, MissingRootIsOneError) {
    // The tree was never made, so opening the root itself fails.
    EXPECT_TRUE(walk().isEmpty());
    EXPECT_EQ(errors, QStringList{home.file(QStringLiteral("tree")) + u':' + QString::number(ENOENT)});
}

TEST_F(DirectoryWalkTest, ReadsOnlyRegularFilesWhereTheListingTellsTheType) {
    testsupport::writeAllocatedFile(home.file(QStringLiteral("tree/sub/file")), 8192);
    testsupport::makeSymlink(home.file(QStringLiteral("tree/sub")), home.file(QStringLiteral("tree/link")));
    const QByteArray fifo = QFile::encodeName(home.file(QStringLiteral("tree/fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    const std::string root = QFile::encodeName(home.file(QStringLiteral("tree"))).toStdString();
    for (const auto attributes : {platform::WalkAttributes::everyItem, platform::WalkAttributes::regularFiles}) {
        // True in the mode that reads full attributes for regular files only.
        const bool lean = attributes == platform::WalkAttributes::regularFiles;
        platform::DirectoryWalk walker(root, {}, attributes);
        platform::WalkItem item;
        // Keyed by bare name, which works because the four names in this tree are all different:
        // sub, file, link and fifo.
        QHash<QString, struct stat> seen;
        while (walker.next(item)) {
            ASSERT_EQ(item.statError, 0);
            seen.insert(QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size())), item.st);
        }
        ASSERT_EQ(seen.size(), 4) << lean;
        // The type has to be right in both modes, also where nothing else was read.
        EXPECT_TRUE(S_ISDIR(seen.value(QStringLiteral("sub")).st_mode));
        EXPECT_TRUE(S_ISLNK(seen.value(QStringLiteral("link")).st_mode));
        EXPECT_TRUE(S_ISFIFO(seen.value(QStringLiteral("fifo")).st_mode));
        // The walk still descends into a folder it did not read.
        const struct stat file = seen.value(QStringLiteral("file"));
        EXPECT_TRUE(S_ISREG(file.st_mode));
        // st_blocks counts units of 512 bytes, whatever the block size of the file system.
        EXPECT_EQ(file.st_blocks * 512, testsupport::allocatedSize(home.file(QStringLiteral("tree/sub/file"))));
        EXPECT_NE(file.st_ino, 0u);
        EXPECT_EQ(file.st_nlink, 1u);
        // Only the type of the others: their attributes were not read.
        EXPECT_EQ(seen.value(QStringLiteral("sub")).st_ino == 0, lean);
        // An inode number of 0 shows that the attributes were left unread, so the comparison is
        // true in the lean mode and false in the other.
        EXPECT_EQ(seen.value(QStringLiteral("link")).st_ino == 0, lean);
    }
}

}  // namespace
