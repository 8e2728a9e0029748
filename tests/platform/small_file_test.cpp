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

// Why nothing was read tells a caller whether the place is free (missing)
// or holds something it must leave alone; what was read comes with the
// stamp that tells a later state of the file from this one.
TEST(SmallFile, AWholeReadSaysWhyItReadNothing) {
    QTemporaryDir dir;
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    testsupport::writeFile(at("plain"), "text");
    testsupport::writeFile(at("over"), QByteArray(17, 'x'));
    testsupport::makeSymlink(QStringLiteral("/dev/zero"), at("zero"));
    testsupport::makeSymlink(at("nowhere"), at("dangling"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    testsupport::makeFolder(at("folder"));

    using Reason = platform::FileRefusal::Reason;
    const struct {
        const char* name;
        Reason reason;
    } refused[] = {
        {"missing", Reason::missing}, {"dangling", Reason::missing},   {"zero", Reason::notRegular},
        {"fifo", Reason::notRegular}, {"folder", Reason::notRegular}, {"over", Reason::tooLarge},
    };
    for (const auto& c : refused) {
        const auto read = platform::readRegularFile(at(c.name), 16);
        ASSERT_TRUE(std::holds_alternative<platform::FileRefusal>(read)) << c.name;
        EXPECT_EQ(std::get<platform::FileRefusal>(read).reason, c.reason) << c.name;
    }

    const auto read = platform::readRegularFile(at("plain"), 16);
    ASSERT_TRUE(std::holds_alternative<platform::FileContent>(read));
    const platform::FileContent& content = std::get<platform::FileContent>(read);
    EXPECT_EQ(content.bytes, QByteArray("text"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(at("plain")).constData(), &st), 0);
    EXPECT_EQ(content.stamp, platform::fileStampOf(st));
    EXPECT_EQ(content.stamp.size, 4);
}

}  // namespace
