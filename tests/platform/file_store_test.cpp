#include "platform/file_store.h"

#include "tests/support/fixture_tree.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file kept elsewhere through a link (a dotfiles folder) stays
// where it is kept: the file at the end of the links is replaced whole,
// with its permissions, and every link stays a link.
TEST(FileStore, AFileReachedThroughLinksIsReplacedWhereItLies) {
    QTemporaryDir dir;
    const auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    testsupport::makeFolder(at("dotfiles"));
    testsupport::writeFile(at("dotfiles/settings.json"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(at("dotfiles/settings.json")).constData(), 0600), 0);
    // A relative link, read from its own folder, behind an absolute one.
    testsupport::makeSymlink(QStringLiteral("dotfiles/settings.json"), at("relative"));
    testsupport::makeSymlink(at("relative"), at("settings.json"));

    const std::optional<platform::FileStamp> stamp = platform::replaceFileThroughLinks(at("settings.json"), "new");
    ASSERT_TRUE(stamp.has_value());
    EXPECT_TRUE(QFileInfo(at("settings.json")).isSymLink());
    EXPECT_TRUE(QFileInfo(at("relative")).isSymLink());
    EXPECT_EQ(contentOf(at("dotfiles/settings.json")), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(at("dotfiles/settings.json")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(*stamp, platform::fileStampOf(st));
    EXPECT_EQ(platform::fileStamp(at("settings.json")), stamp);

    // A missing file is made; nothing but the file is left beside it.
    ASSERT_TRUE(platform::replaceFileThroughLinks(at("dotfiles/fresh.json"), "{}").has_value());
    EXPECT_EQ(contentOf(at("dotfiles/fresh.json")), QByteArray("{}"));
    EXPECT_EQ(QDir(at("dotfiles")).entryList(QDir::Files | QDir::System | QDir::Hidden),
              (QStringList{"fresh.json", "settings.json"}));
}

}  // namespace
