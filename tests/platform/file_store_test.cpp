#include "platform/file_store.h"

#include "tests/support/fixture_tree.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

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

    const std::optional<platform::FileStamp> stamp =
        platform::replaceFileThroughLinks(at("settings.json"), "new").stamp;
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
    ASSERT_TRUE(platform::replaceFileThroughLinks(at("dotfiles/fresh.json"), "{}").stamp.has_value());
    EXPECT_EQ(contentOf(at("dotfiles/fresh.json")), QByteArray("{}"));
    EXPECT_EQ(QDir(at("dotfiles")).entryList(QDir::Files | QDir::System | QDir::Hidden),
              (QStringList{"fresh.json", "settings.json"}));
}

// A lock left behind is removed only while it is the file that was found
// left behind and nobody holds it: a lock made again in its place since,
// even one whose maker has not locked it yet, stays, as does a held one.
TEST(FileStore, AnUnheldFileIsRemovedOnlyWhileItIsTheFileJudged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json.lock"));
    const QByteArray native = QFile::encodeName(path);
    using Outcome = platform::UnheldRemoval::Outcome;
    const struct {
        const char* what;
        // Runs after the left lock was judged; gives a descriptor to close after the removal, or -1.
        int (*after)(const QByteArray& path);
        Outcome outcome;
        bool stays;
    } cases[] = {
        {"left as it was", [](const QByteArray&) { return -1; }, Outcome::removed, false},
        {"held by a live process",
         [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return fd;
         },
         Outcome::held, true},
        {"made again, its maker yet to lock it",
         [](const QByteArray& p) {
             ::unlink(p.constData());
             return ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
         },
         Outcome::gone, true},
    };
    for (const auto& c : cases) {
        QFile::remove(path);
        testsupport::writeFile(path, "4242\nVelmoret\nhost\n");
        const std::optional<platform::FileStamp> judged = platform::fileStamp(path);
        ASSERT_TRUE(judged.has_value()) << c.what;
        const int fd = c.after(native);
        EXPECT_EQ(platform::removeUnheldFile(path, *judged).outcome, c.outcome) << c.what;
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(QFileInfo::exists(path), c.stays) << c.what;
    }
}

// The folder is synced after the rename so that the new name lasts. A sync
// that reports the rename may not last is told apart from the replacement,
// which is made all the same: the new file stands at the name, and its
// writer must not say the change was not made. A folder that cannot be
// synced at all is no error.
TEST(FileStore, AFolderSyncThatMayLoseTheRenameIsToldApartFromTheReplacementMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const struct {
        int error;
        int told;
    } cases[] = {
        {EIO, EIO}, {ENOSPC, ENOSPC}, {EDQUOT, EDQUOT}, {EINVAL, 0}, {EROFS, 0}, {0, 0},
    };
    for (const auto& c : cases) {
        testsupport::writeFile(path, "old");
        platform::FileStoreTesting::setFolderSyncError(c.error);
        const platform::Replacement replaced = platform::replaceFileThroughLinks(path, "new");
        const QByteArray held = contentOf(path);
        const std::optional<platform::FileStamp> standing = platform::fileStamp(path);
        const bool again = platform::replaceFile(path, "again");
        platform::FileStoreTesting::setFolderSyncError(0);
        ASSERT_TRUE(replaced.stamp.has_value()) << std::strerror(c.error);
        EXPECT_EQ(replaced.stamp, standing) << std::strerror(c.error);
        EXPECT_EQ(held, QByteArray("new")) << std::strerror(c.error);
        EXPECT_EQ(replaced.folderSyncError, c.told) << std::strerror(c.error);
        EXPECT_TRUE(again) << std::strerror(c.error);
        EXPECT_EQ(contentOf(path), QByteArray("again")) << std::strerror(c.error);
    }
    // Nothing but the file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"settings.json"});
}

}  // namespace

namespace {

// A file system that takes an exclusive flock only through a descriptor
// open for writing (NFS gives EBADF through one open for reading) must not
// make every lock look held: a lock nobody holds is still removed, a held
// one still left, and a lock that cannot be locked at all is refused with
// its errno, never called held.
TEST(FileStore, AnUnheldFileIsRemovedWhereLocksNeedADescriptorOpenForWriting) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json.lock"));
    const struct {
        const char* what;
        int readOnlyLockError;
        bool heldElsewhere;
        platform::UnheldRemoval::Outcome outcome;
        int error;
    } cases[] = {
        {"nobody holds it", EBADF, false, platform::UnheldRemoval::Outcome::removed, 0},
        {"another process holds it", EBADF, true, platform::UnheldRemoval::Outcome::held, EWOULDBLOCK},
        {"no lock can be taken", ENOLCK, false, platform::UnheldRemoval::Outcome::refused, ENOLCK},
    };
    for (const auto& c : cases) {
        testsupport::writeFile(path, "1\nVelmoret\nhost\n");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        int holder = -1;
        if (c.heldElsewhere) {
            holder = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << c.what;
        }
        platform::FileStoreTesting::setReadOnlyLockError(c.readOnlyLockError);
        const platform::UnheldRemoval removal = platform::removeUnheldFile(path, platform::fileStampOf(st));
        platform::FileStoreTesting::setReadOnlyLockError(0);
        if (holder >= 0) ::close(holder);
        EXPECT_EQ(removal.outcome, c.outcome) << c.what;
        EXPECT_EQ(removal.error, c.error) << c.what;
        EXPECT_EQ(QFileInfo::exists(path), c.outcome != platform::UnheldRemoval::Outcome::removed) << c.what;
    }
}

}  // namespace

namespace {

// Compared a piece at a time, two files differ wherever they differ: in
// the last byte of a later piece too, and not at all when one is missing.
TEST(FileStore, TwoFilesHoldTheSameBytesOnlyWhenEveryPieceIsTheSame) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    QByteArray large(200 * 1024 + 7, 'x');
    for (qsizetype i = 0; i < large.size(); i += 4099) large[i] = char('a' + i % 26);
    QByteArray lastDiffers = large;
    lastDiffers[lastDiffers.size() - 1] = 'y';
    const struct {
        const char* what;
        QByteArray first;
        std::optional<QByteArray> second;
        bool same;
    } cases[] = {
        {"the same, over several pieces", large, large, true},
        {"both empty", {}, QByteArray(), true},
        {"the last byte of a later piece differs", large, lastDiffers, false},
        {"one is the other cut short", large, large.left(large.size() - 1), false},
        {"one is missing", large, std::nullopt, false},
    };
    for (const auto& c : cases) {
        QFile::remove(b);
        testsupport::writeFile(a, c.first);
        if (c.second) testsupport::writeFile(b, *c.second);
        EXPECT_EQ(platform::sameBytes(a, b), c.same) << c.what;
        EXPECT_EQ(platform::sameBytes(b, a), c.same) << c.what;
    }
}

// A second name of a file made a file of its own keeps its bytes and
// permissions when the file is then written through its first name; a copy
// that cannot be written whole leaves the name as it was, and nothing
// beside it.
TEST(FileStore, ALinkCopiedInPlaceNoLongerChangesWithItsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    const QString link = dir.filePath(QStringLiteral("settings.json.kept"));
    const QByteArray damaged(100 * 1024, '{');
    testsupport::writeFile(file, damaged);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_EQ(platform::hardLink(file, link), 0);

    // Files past 1 KiB cannot be written.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int cutShort = platform::copyInPlace(link);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(cutShort, EFBIG);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"settings.json", "settings.json.kept"}));
    EXPECT_EQ(platform::fileStamp(link)->inode, platform::fileStamp(file)->inode);

    ASSERT_EQ(platform::copyInPlace(link), 0);
    EXPECT_NE(platform::fileStamp(link)->inode, platform::fileStamp(file)->inode);
    testsupport::writeFile(file, "{}");
    EXPECT_EQ(contentOf(link), damaged);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"settings.json", "settings.json.kept"}));
}

}  // namespace
