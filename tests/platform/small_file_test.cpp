#include "platform/small_file.h"

#include "tests/support/fixture_tree.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(SmallFile, ReadsOnlyBoundedRegularFilesWithoutBlocking) {
    QTemporaryDir dir;
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    testsupport::writeFile(at("plain"), "text");
    testsupport::writeFile(at("full"), QByteArray(16, 'x'));
    testsupport::writeFile(at("over"), QByteArray(17, 'x'));
    testsupport::makeSymlink(at("plain"), at("link"));
    testsupport::makeSymlink(QStringLiteral("/dev/zero"), at("zero"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);

    const struct {
        const char* name;
        std::optional<QByteArray> content;
    } cases[] = {
        {"plain", QByteArray("text")},
        {"link", QByteArray("text")},  // links are followed
        {"full", QByteArray(16, 'x')},
        {"over", std::nullopt},
        {"zero", std::nullopt},  // a device behind a link is never opened
        {"fifo", std::nullopt},  // nor is a pipe, which would block
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::readSmallFile(at(c.name), 16), c.content) << c.name;
    EXPECT_EQ(platform::readSmallFile(dir.path(), 16), std::nullopt) << "a folder";
}

}  // namespace
