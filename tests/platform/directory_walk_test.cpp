#include "platform/directory_walk.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QSet>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

class DirectoryWalkTest : public ::testing::Test {
protected:
    void TearDown() override { platform::testing::clearWalkFaults(); }

    // Relative paths of every item reported, in order.
    QStringList walk(bool skipSub = false) {
        const std::string root = QFile::encodeName(home.file(QStringLiteral("tree"))).toStdString();
        platform::DirectoryWalk walker(root, [this](const std::string& path, int error) {
            errors.append(QFile::decodeName(QByteArray::fromStdString(path)) + u':' + QString::number(error));
        });
        QStringList seen;
        platform::WalkItem item;
        while (walker.next(item)) {
            const QString relative = QFile::decodeName(QByteArray(item.path.data(), item.path.size())).mid(
                static_cast<qsizetype>(root.size()) + 1);
            seen.append(relative);
            EXPECT_TRUE(relative.endsWith(QFile::decodeName(QByteArray(item.name.data(), item.name.size()))));
            if (skipSub && relative == QStringLiteral("sub")) walker.skipDescendants();
        }
        return seen;
    }

    testsupport::TempHome home;
    QStringList errors;
};

TEST_F(DirectoryWalkTest, VisitsEveryItemDepthFirstParentsBeforeChildren) {
    testsupport::writeFile(home.file(QStringLiteral("tree/sub/deep/file")));
    testsupport::writeFile(home.file(QStringLiteral("tree/.hidden")));
    testsupport::makeSymlink(home.file(QStringLiteral("tree/sub")), home.file(QStringLiteral("tree/link")));

    const QStringList seen = walk();
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()),
              (QSet<QString>{QStringLiteral("sub"), QStringLiteral("sub/deep"), QStringLiteral("sub/deep/file"),
                             QStringLiteral(".hidden"), QStringLiteral("link")}));
    EXPECT_LT(seen.indexOf(QStringLiteral("sub")), seen.indexOf(QStringLiteral("sub/deep")));
    EXPECT_EQ(seen.indexOf(QStringLiteral("sub/deep")) + 1, seen.indexOf(QStringLiteral("sub/deep/file")));
    EXPECT_TRUE(errors.isEmpty());

    EXPECT_FALSE(walk(true).contains(QStringLiteral("sub/deep")));
}

TEST_F(DirectoryWalkTest, ReportsAFolderThatCannotBeOpenedAndGoesOn) {
    testsupport::writeFile(home.file(QStringLiteral("tree/a/file")));
    testsupport::writeFile(home.file(QStringLiteral("tree/b/file")));
    const std::string blocked = QFile::encodeName(home.file(QStringLiteral("tree/a"))).toStdString();
    platform::testing::setWalkFaults({[blocked](std::string_view p) { return p == blocked ? EACCES : 0; }, {}});

    const QStringList seen = walk();
    EXPECT_TRUE(seen.contains(QStringLiteral("a")));
    EXPECT_FALSE(seen.contains(QStringLiteral("a/file")));
    EXPECT_TRUE(seen.contains(QStringLiteral("b/file")));
    EXPECT_EQ(errors, QStringList{home.file(QStringLiteral("tree/a")) + u':' + QString::number(EACCES)});
}

TEST_F(DirectoryWalkTest, MissingRootIsOneError) {
    EXPECT_TRUE(walk().isEmpty());
    EXPECT_EQ(errors, QStringList{home.file(QStringLiteral("tree")) + u':' + QString::number(ENOENT)});
}

}  // namespace
