/*
 * Checks Storage::measure, which sizes one file or tree in allocated blocks, and FileIdentity,
 * which tells files apart without following links. Each measurement goes through the fixture's
 * helper, which keeps the budget as the call left it and collects the errors it reported. The
 * tests then compare three separate signals: no entry at all, an entry marked partial, and an
 * error passed to the callback. Injected walk faults, spent budgets and a cancelled token bring
 * about the incomplete cases.
 */
#include "services/storage.h"

#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include <gtest/gtest.h>

namespace {

using testsupport::allocatedSize;

using testsupport::kMiB;
// The largest possible count, so that in a test using it only time, cancellation or a fault can
// cut the walk short.
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

class MeasureTest : public ::testing::Test {
protected:
    // Faults are not bound to the fixture object and would otherwise act on the next test's walk.
    void TearDown() override { platform::testing::clearWalkFaults(); }

    QString path(const QString& relative) const { return home.file(relative); }

    std::optional<DiskEntry> measure(const QString& relative, Storage::Budget budget = Storage::Budget::make(kUnlimited, 60)) {
        // Storage::measure takes its costs off the budget it is given, so it works on this member
        // and the test can read what is left afterwards.
        lastBudget = budget;
        return Storage::measure(path(relative), QStringLiteral("Group"), lastBudget, false,
                                [this](const QString& failed, int error) { errors.append({failed, error}); });
    }

    testsupport::TempHome home;
    Storage::Budget lastBudget;
    // Paths and error numbers in the order reported. The list is not emptied between two
    // measurements in the same test.
    QList<QPair<QString, int>> errors;
};

TEST_F(MeasureTest, CountsAllocatedBlocksNotLengths) {
    // The length is 1 GiB but hardly a block is allocated, so counting lengths would miss the
    // bound of 1 MiB below by far.
    testsupport::writeSparseFile(path(QStringLiteral("tree/sparse.img")), 1024 * kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/full.bin")), 2 * kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/.hidden/inner.bin")), kMiB);

    const auto sparse = measure(QStringLiteral("tree/sparse.img"));
    ASSERT_TRUE(sparse);
    EXPECT_LT(sparse->bytes, kMiB);

    const auto tree = measure(QStringLiteral("tree"));
    ASSERT_TRUE(tree);
    // The exact sum leaves no room for the blocks of the folders themselves, and it includes the
    // file inside the hidden folder.
    EXPECT_EQ(tree->bytes, allocatedSize(path(QStringLiteral("tree/sparse.img"))) +
                               allocatedSize(path(QStringLiteral("tree/full.bin"))) +
                               allocatedSize(path(QStringLiteral("tree/.hidden/inner.bin"))));
    // 2 MiB and 1 MiB were really allocated. This bound holds without relying on the helper that
    // the exact comparison uses.
    EXPECT_GE(tree->bytes, 3 * kMiB);
    EXPECT_FALSE(tree->partial);
    EXPECT_TRUE(tree->isDirectory);
    EXPECT_EQ(tree->name, QStringLiteral("tree"));
    EXPECT_EQ(tree->group, QStringLiteral("Group"));
    EXPECT_EQ(tree->url, path(QStringLiteral("tree")));
    EXPECT_EQ(tree->identity, FileIdentity::read(path(QStringLiteral("tree"))));
    EXPECT_FALSE(tree->preselected);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MeasureTest, HardLinksCountOncePerMeasuredTree) {
    testsupport::writeAllocatedFile(path(QStringLiteral("a/file.bin")), kMiB);
    testsupport::makeHardLink(path(QStringLiteral("a/file.bin")), path(QStringLiteral("a/sub/link1.bin")));
    testsupport::makeHardLink(path(QStringLiteral("a/file.bin")), path(QStringLiteral("b/link2.bin")));
    const std::int64_t one = allocatedSize(path(QStringLiteral("a/file.bin")));

    // Folder a holds two names of the same file, yet its size is that of one.
    EXPECT_EQ(measure(QStringLiteral("a"))->bytes, one);
    // The seen set belongs to one call: another tree counts the file again.
    EXPECT_EQ(measure(QStringLiteral("b"))->bytes, one);
}

TEST_F(MeasureTest, LinksAndSpecialFilesYieldNothing) {
    testsupport::writeAllocatedFile(path(QStringLiteral("big.bin")), 4 * kMiB);
    // The target has 4 MiB and lies outside the tree, so following the link would show at once in
    // the sum.
    testsupport::makeSymlink(path(QStringLiteral("big.bin")), path(QStringLiteral("tree/link")));
    testsupport::makeSymlink(path(QStringLiteral("tree")), path(QStringLiteral("tree-link")));
    testsupport::writeFile(path(QStringLiteral("tree/small.txt")), "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("tree/fifo"))).constData(), 0600), 0);

    // An empty result means there is nothing to measure: a link is refused even when it leads to a
    // folder, and a missing path looks the same as a special file.
    EXPECT_FALSE(measure(QStringLiteral("tree-link")));
    EXPECT_FALSE(measure(QStringLiteral("tree/link")));
    EXPECT_FALSE(measure(QStringLiteral("tree/fifo")));
    EXPECT_FALSE(measure(QStringLiteral("missing")));

    const auto tree = measure(QStringLiteral("tree"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->bytes, allocatedSize(path(QStringLiteral("tree/small.txt"))));
    // Passing over the link and the pipe is normal and leaves the size complete, unlike an item
    // that could not be read.
    EXPECT_FALSE(tree->partial);
}

TEST_F(MeasureTest, EmptyFolderIsZeroAndComplete) {
    testsupport::makeFolder(path(QStringLiteral("empty")));
    const auto entry = measure(QStringLiteral("empty"));
    // An empty folder still gives an entry, which sets it apart from a missing path.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bytes, 0);
    EXPECT_FALSE(entry->partial);
}

TEST_F(MeasureTest, EveryVisitedItemCostsOneAndAnExactBudgetEndsPartial) {
    // Three items: a folder, a file inside it, a file beside it.
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/sub/one.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/two.bin")), kMiB);
    const std::int64_t all = allocatedSize(path(QStringLiteral("tree/sub/one.bin"))) +
                             allocatedSize(path(QStringLiteral("tree/two.bin")));

    // The tree itself is not charged, only the three items in it: 3 - 3 = 0. All bytes are
    // counted, but the budget is used up before the walk learns that nothing follows.
    auto exact = measure(QStringLiteral("tree"), Storage::Budget::make(3, 60));
    EXPECT_EQ(exact->bytes, all);
    EXPECT_TRUE(exact->partial) << "the budget test comes before the end of the walk is seen";
    EXPECT_EQ(lastBudget.files, 0);

    // One more than needed lets the walk find its end: 4 - 3 = 1 is left and the entry is
    // complete.
    auto roomy = measure(QStringLiteral("tree"), Storage::Budget::make(4, 60));
    EXPECT_EQ(roomy->bytes, all);
    EXPECT_FALSE(roomy->partial);
    EXPECT_EQ(lastBudget.files, 1);

    auto spent = measure(QStringLiteral("tree"), Storage::Budget::make(0, 60));
    EXPECT_EQ(spent->bytes, 0);
    EXPECT_TRUE(spent->partial);
}

TEST_F(MeasureTest, SingleFileIsMeasuredWhateverTheBudget) {
    testsupport::writeAllocatedFile(path(QStringLiteral("file.bin")), kMiB);
    // The count is 0 and the deadline passed a second ago, yet one file needs no walk and is
    // measured whole. Its cost is still charged, hence 0 - 1 = -1.
    const auto entry = measure(QStringLiteral("file.bin"), Storage::Budget{0, platform::uptime() - 1});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bytes, allocatedSize(path(QStringLiteral("file.bin"))));
    EXPECT_FALSE(entry->partial);
    EXPECT_FALSE(entry->isDirectory);
    EXPECT_EQ(lastBudget.files, -1);
}

TEST_F(MeasureTest, PastDeadlineOrCancelledJobGivesPartialLowerBound) {
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/file.bin")), kMiB);

    // With the count unlimited, only the deadline can stop this walk, and it does so before the
    // first file is added.
    const auto late = measure(QStringLiteral("tree"), Storage::Budget{kUnlimited, platform::uptime() - 1});
    EXPECT_EQ(late->bytes, 0);
    EXPECT_TRUE(late->partial);

    platform::CancellationToken token;
    token.cancel();
    // Opened after the first measurement, so that one fails by its deadline alone and this one by
    // the token alone.
    platform::CancellationScope scope(token);
    const auto cancelled = measure(QStringLiteral("tree"));
    EXPECT_EQ(cancelled->bytes, 0);
    EXPECT_TRUE(cancelled->partial);
}

TEST_F(MeasureTest, UnreadableFolderIsReportedAndTheRestCounted) {
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/locked/secret.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/open.bin")), kMiB);
    const QString locked = path(QStringLiteral("tree/locked"));
    // The first hook decides whether a directory may be opened. It returns an error number, or 0
    // to let the opening go on, and only the exact path of the locked folder matches.
    platform::testing::setWalkFaults({[locked](std::string_view p) {
                                          return p == QFile::encodeName(locked).toStdString() ? EACCES : 0;
                                      },
                                      {}});

    const auto entry = measure(QStringLiteral("tree"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bytes, allocatedSize(path(QStringLiteral("tree/open.bin"))));
    EXPECT_TRUE(entry->partial);
    // One failure is reported once, with the path of the folder itself and not of the file inside
    // it.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, locked);
    EXPECT_EQ(errors[0].second, EACCES);
}

TEST_F(MeasureTest, ItemWithoutAttributesIsSkippedSilentlyButMarksPartial) {
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/odd/inside.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/fine.bin")), kMiB);
    const std::string odd = QFile::encodeName(path(QStringLiteral("tree/odd"))).toStdString();
    // The second hook makes reading the attributes of one item fail. Without them the walk cannot
    // tell that odd is a folder, so inside.bin is not reached.
    platform::testing::setWalkFaults({{}, [odd](std::string_view p) { return p == odd ? EIO : 0; }});

    const auto entry = measure(QStringLiteral("tree"));
    EXPECT_EQ(entry->bytes, allocatedSize(path(QStringLiteral("tree/fine.bin"))));
    EXPECT_TRUE(entry->partial);
    // This is the difference from a folder that cannot be opened: the entry is partial, but the
    // callback hears nothing.
    EXPECT_TRUE(errors.isEmpty());
}

TEST(FileIdentity, ReadsWithoutFollowingLinks) {
    testsupport::TempHome home;
    testsupport::writeFile(home.file(QStringLiteral("file")), "x");
    testsupport::makeSymlink(home.file(QStringLiteral("file")), home.file(QStringLiteral("link")));
    const auto file = FileIdentity::read(home.file(QStringLiteral("file")));
    const auto link = FileIdentity::read(home.file(QStringLiteral("link")));
    // Checked before both are dereferenced below.
    ASSERT_TRUE(file && link);
    // Only the type bits are kept in kind; with permission bits mixed in, this comparison would
    // fail.
    EXPECT_EQ(file->kind, S_IFREG);
    EXPECT_TRUE(link->isSymbolicLink());
    EXPECT_NE(*file, *link);
    EXPECT_FALSE(FileIdentity::read(home.file(QStringLiteral("missing"))));
    // Devices differing only above 32 bits stay apart.
    EXPECT_NE((FileIdentity{1, 7, S_IFREG}), (FileIdentity{1 + (std::uint64_t{1} << 32), 7, S_IFREG}));
}

}  // namespace
