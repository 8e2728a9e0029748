/*
 * Checks how Storage sorts disk entries, divides an analysis budget, sizes the children of a
 * folder and turns the answers of a file index into a list of large files. The analysis tests
 * build real trees in a temporary home and compare sizes with the blocks the file system reports,
 * while walk faults and a cancellation token supply the failures. The large-file tests replace the
 * process runner, so canned text takes the place of an index tool and the request itself can be
 * examined. Faults, runner and system root are set through free functions and outlive a test body,
 * so the fixtures undo them in TearDown.
 */
#include "services/storage_reports.h"

#include "platform/cancellation.h"
#include "platform/directory_walk.h"
#include "platform/file_name.h"
#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using testsupport::allocatedSize;

using testsupport::kMiB;

// Keeps the order of the entries, so one comparison against a list checks which entries are there
// and how they are sorted.
QStringList names(const QList<DiskEntry>& entries) {
    QStringList result;
    for (const DiskEntry& entry : entries) result.append(entry.name);
    return result;
}

// Sets only what sorting needs to be observed; the url tells apart two entries that agree in both
// size and name.
DiskEntry sized(const char* name, std::int64_t bytes, const char* url = "") {
    DiskEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.url = QString::fromUtf8(url);
    entry.bytes = bytes;
    return entry;
}

TEST(StorageSort, LargestFirstThenNamesInFileManagerOrderStably) {
    // The input is deliberately out of order. The three 5-byte names must come out as File1,
    // file2, file10, which needs case to be ignored and digits to be compared as numbers: plain
    // character order would put file10 before file2.
    const QList<DiskEntry> sorted =
        Storage::sort({sized("file10", 5), sized("b", 9), sized("file2", 5), sized("File1", 5),
                       sized("same", 1, "/first"), sized("same", 1, "/second")});
    EXPECT_EQ(names(sorted), (QStringList{QStringLiteral("b"), QStringLiteral("File1"), QStringLiteral("file2"),
                                          QStringLiteral("file10"), QStringLiteral("same"), QStringLiteral("same")}));
    // Both entries are named same and hold 1 byte, so neither key decides between them. Their urls
    // show that they keep their input order.
    EXPECT_EQ(sorted[4].url, QStringLiteral("/first"));
    EXPECT_EQ(sorted[5].url, QStringLiteral("/second"));
}

TEST(AnalysisBudget, SharesItemsByChildCountAndTimeEvenlyWithAFloor) {
    struct Case {
        qsizetype count;
        qsizetype index;
        double now;  // seconds after the analysis started; the deadline is at 12
        std::int64_t files;
        double slice;
    };
    // Files are 640000 divided by the child count, but at least 16000: 2 children get 320000 each,
    // 40 get exactly 16000, and 41 would get 15609 and are raised to 16000. Time is what remains,
    // divided by the children not yet done, this one included, but at least 0.25 s: index 1 of 2
    // at second 4 gets (12 - 4) / 1 = 8, while 12 / 1000 = 0.012 is raised to 0.25.
    const Case cases[] = {
        {1, 0, 0, 640000, 12},      {2, 0, 0, 320000, 6},
        {2, 1, 4, 320000, 8},  // the last child takes all time left
        {40, 0, 0, 16000, 0.3},     {41, 0, 0, 16000, 12.0 / 41},
        {1000, 0, 0, 16000, 0.25},  {100, 50, 11.9, 16000, 0.25},
        {100, 99, 13, 16000, 0.25},  // past the deadline
    };
    for (const Case& c : cases) {
        const double start = 1000;
        // The budget carries an absolute deadline on the same clock as the start, so the slice is
        // found again by taking the present time from it. The tolerance absorbs rounding in that
        // subtraction.
        const Storage::Budget budget = Storage::analysisBudget(c.count, c.index, start + 12, start + c.now);
        EXPECT_EQ(budget.files, c.files) << c.count << " children";
        EXPECT_NEAR(budget.deadline - (start + c.now), c.slice, 1e-9) << c.count << " children, index " << c.index;
    }
}

class AnalyzeTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so an injected fault cannot reach the
    // walks of the next test.
    void TearDown() override { platform::testing::clearWalkFaults(); }
    QString path(const QString& relative) const { return home.file(relative); }
    testsupport::TempHome home;
};

TEST_F(AnalyzeTest, MeasuresEveryChildHiddenOnesTooAndCountsTheRestSkipped) {
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/big.bin")), 3 * kMiB);
    // Together with sub/b.bin this gives the folder 2 MiB, which places it between big.bin with 3
    // MiB and .hidden with half a MiB.
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/folder/a.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/folder/sub/b.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/.hidden")), kMiB / 2);
    testsupport::makeSymlink(path(QStringLiteral("tree/big.bin")), path(QStringLiteral("tree/link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("tree/pipe"))).constData(), 0600), 0);

    const Storage::AnalyzeResult result = Storage::analyze(path(QStringLiteral("tree")));

    ASSERT_FALSE(result.error);
    const DiskReport& report = result.report;
    EXPECT_EQ(names(report.entries),
              (QStringList{QStringLiteral("big.bin"), QStringLiteral("folder"), QStringLiteral(".hidden")}));
    // The symbolic link and the pipe are the two skipped items. Had the link been followed,
    // big.bin would have been listed a second time.
    EXPECT_EQ(report.skipped, 2);
    EXPECT_FALSE(report.limitReached);
    const DiskEntry& folder = report.entries[1];
    EXPECT_EQ(folder.url, path(QStringLiteral("tree/folder")));
    EXPECT_EQ(folder.group, QStringLiteral("Storage"));
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_FALSE(folder.partial);
    // The sum runs through nested folders but covers files alone; the blocks that the directories
    // themselves occupy are not part of an entry's size.
    EXPECT_EQ(folder.bytes, allocatedSize(path(QStringLiteral("tree/folder/a.bin"))) +
                                allocatedSize(path(QStringLiteral("tree/folder/sub/b.bin"))));
}

TEST_F(AnalyzeTest, AFolderThatCannotBeListedIsTheOnlyFailure) {
    testsupport::writeFile(path(QStringLiteral("plain.txt")));
    testsupport::makeFolder(path(QStringLiteral("locked")));
    const QString locked = path(QStringLiteral("locked"));
    // This folder exists and is a folder, so the EACCES expected for it can come only from the
    // failed opening.
    testsupport::failOpening(locked);

    struct Case {
        QString folder;
        int code;
    };
    // One case for each way the top folder can fail: it is not there, it is not a folder, or it
    // may not be opened. Each must keep its own error code.
    const Case cases[] = {
        {path(QStringLiteral("missing")), ENOENT},
        {path(QStringLiteral("plain.txt")), ENOTDIR},
        {locked, EACCES},
    };
    for (const Case& c : cases) {
        const Storage::AnalyzeResult result = Storage::analyze(c.folder);
        // Must be an ASSERT, because the next lines dereference the error.
        ASSERT_TRUE(result.error) << qPrintable(c.folder);
        EXPECT_EQ(result.error->code, c.code);
        EXPECT_TRUE(result.error->description.contains(Storage::lastPathComponent(c.folder)))
            << qPrintable(result.error->description);
        EXPECT_TRUE(result.report.entries.isEmpty());
    }
}

TEST_F(AnalyzeTest, UnreadablePartsMakeAnEntryPartialWithoutCuttingTheReportShort) {
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/app/data.bin")), kMiB);
    testsupport::writeAllocatedFile(path(QStringLiteral("tree/app/private/key.bin")), kMiB);
    const QString locked = path(QStringLiteral("tree/app/private"));
    testsupport::failOpening(locked);

    // The fault lies below the child app, not at the analysed folder, so the call still succeeds
    // and only the entry carries the mark.
    const DiskReport report = Storage::analyze(path(QStringLiteral("tree"))).report;
    ASSERT_EQ(report.entries.size(), 1);
    EXPECT_TRUE(report.entries[0].partial);
    // A partial size is a lower bound: data.bin is counted and the MiB in private is missing from
    // the sum.
    EXPECT_EQ(report.entries[0].bytes, allocatedSize(path(QStringLiteral("tree/app/data.bin"))));
    // The flag limitReached speaks of the whole report. An unreadable folder inside one child
    // leaves it unset, unlike the cancelled run in the next test.
    EXPECT_FALSE(report.limitReached);
}

TEST_F(AnalyzeTest, CancellingReturnsTheChildrenMeasuredSoFarSorted) {
    const QString tree = path(QStringLiteral("tree"));
    // Each child gets a sub folder, so measuring one child opens more than one directory and the
    // hook below must count children, not openings.
    for (const char* child : {"one", "two", "three"})
        testsupport::writeAllocatedFile(tree + u'/' + QLatin1String(child) + QStringLiteral("/sub/data.bin"), kMiB);
    platform::CancellationToken token;
    // Cancels the job as the walk of a second child opens it.
    QSet<QString> entered;
    platform::testing::WalkFaults faults;
    // Returning 0 means no fault, so the hook only watches. It refers to local variables, so no
    // walk may use it once this test body has ended.
    faults.openDirectory = [&](std::string_view p) {
        const QString opened = QFile::decodeName(QByteArray(p.data(), static_cast<qsizetype>(p.size())));
        // Opening tree/one and then tree/one/sub both yield "one", which the set keeps once. The
        // tree itself has no slash after its name and is not counted.
        if (opened.startsWith(tree + u'/')) entered.insert(opened.mid(tree.size() + 1).section(u'/', 0, 0));
        if (entered.size() >= 2) token.cancel();
        return 0;
    };
    platform::testing::setWalkFaults(faults);

    // Storage::analyze takes no token; it sees the one that this scope makes current for the rest
    // of the block.
    platform::CancellationScope scope(token);
    const Storage::AnalyzeResult result = Storage::analyze(tree);

    ASSERT_FALSE(result.error);
    const DiskReport& report = result.report;
    // The child that was never reached is neither an entry nor counted as skipped; only
    // limitReached tells that something is missing.
    ASSERT_EQ(report.entries.size(), 2);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_TRUE(report.limitReached);
    // The first child was measured whole, the second cut short; sorted.
    EXPECT_FALSE(report.entries[0].partial);
    // All three files are written with the same length, so child one's size serves for whichever
    // child the walk happened to take first.
    EXPECT_EQ(report.entries[0].bytes, allocatedSize(tree + QStringLiteral("/one/sub/data.bin")));
    EXPECT_TRUE(report.entries[1].partial);
    // A child cut short before its first file was counted still appears, with 0 bytes, and so
    // sorts after the complete one.
    EXPECT_EQ(report.entries[1].bytes, 0);
}

// Fixture for the large-file search: its two helpers install a process runner that logs each
// request and returns a fixed answer, so no index tool has to be present.
class LargeFilesTest : public ::testing::Test {
protected:
    // A system root of its own, so no index tool of this machine is found.
    void SetUp() override { platform::testing::setSystemRoot(home.root() + QStringLiteral("/system")); }
    void TearDown() override {
        // The runner holds a pointer to this fixture and appends to its list, so it has to go
        // before the fixture does.
        platform::testing::clearProcessRunner();
        platform::testing::setSystemRoot(QString());
    }

    // Answers mdfind with `output` and remembers the request.
    void answer(const QString& output) {
        // The text is captured by value because the runner is called after this helper has
        // returned.
        platform::testing::setProcessRunner([this, output](const platform::ProcessRequest& request) {
            requests.append(request);
            return platform::ProcessResult{output.toUtf8(), 0, std::nullopt};
        });
    }

    // Answers tracker3 with `output`, as a system without mdfind does.
    void answerFromTracker(const QByteArray& output) {
        platform::testing::setProcessRunner([this, output](const platform::ProcessRequest& request) {
            requests.append(request);
            // The failed start is logged before it is answered, so in a test with this runner
            // mdfind is requests[0] and tracker3 is requests[1].
            if (request.program == QStringLiteral("/usr/bin/mdfind"))
                return platform::ProcessResult{{}, 1, QStringLiteral("/usr/bin/mdfind: No such file or directory")};
            return platform::ProcessResult{output, 0, std::nullopt};
        });
    }

    testsupport::TempHome home;
    QList<platform::ProcessRequest> requests;
};

TEST_F(LargeFilesTest, KeepsTheTwentyLargestRegularFilesOnTheFoldersDevice) {
    const QString folder = home.file(QStringLiteral("Movies"));
    QStringList lines;
    // Sizes rise in steps of 64 KiB, so of 22 clips the twenty largest are clip22 down to clip3,
    // and clip1 and clip2 fall off the end.
    for (int i = 1; i <= 22; ++i) {
        const QString file = folder + QStringLiteral("/clips/clip%1.mov").arg(i);
        testsupport::writeAllocatedFile(file, i * 65536);
        lines.append(file);
    }
    // The link points at the largest clip. If it were followed, it would take one of the twenty
    // places.
    testsupport::makeSymlink(lines.last(), folder + QStringLiteral("/link.mov"));
    // Each added line has to be turned down for a reason of its own: a link, a folder, a file that
    // is gone, a file on another device, a relative path and an empty line.
    lines << folder + QStringLiteral("/link.mov") << folder + QStringLiteral("/clips")
          << folder + QStringLiteral("/gone.mov")
          << QStringLiteral("/proc/version")  // a regular file on another device
          << QStringLiteral("clips/clip1.mov") << QString();
    answer(lines.join(u'\n'));

    const QList<DiskEntry> found = Storage::largeFiles(folder);

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].program, QStringLiteral("/usr/bin/mdfind"));
    // The limit of 104857600 bytes is 100 MiB and is applied by the index alone. The clips here
    // are at most 22 * 64 KiB, about 1.4 MiB, and are still accepted, so the answer is not held
    // against the limit a second time.
    EXPECT_EQ(requests[0].arguments,
              (QStringList{QStringLiteral("-onlyin"), folder, QStringLiteral("kMDItemFSSize >= 104857600")}));
    EXPECT_EQ(requests[0].timeout, 5.0);
    ASSERT_EQ(found.size(), 20);
    EXPECT_EQ(found.first().name, QStringLiteral("clip22.mov"));
    EXPECT_EQ(found.last().name, QStringLiteral("clip3.mov"));
    const DiskEntry& top = found.first();
    EXPECT_EQ(top.url, folder + QStringLiteral("/clips/clip22.mov"));
    // Here the group is the folder that holds the file, not a fixed label as in an analysis.
    EXPECT_EQ(top.group, folder + QStringLiteral("/clips"));
    EXPECT_EQ(top.bytes, allocatedSize(top.url));
    EXPECT_EQ(top.identity, FileIdentity::read(top.url));
    EXPECT_FALSE(top.partial);
    EXPECT_FALSE(top.isDirectory);
}

TEST_F(LargeFilesTest, WithoutSpotlightTheDesktopIndexNamesTheFilesByTheirUrls) {
    const QString tracker = home.root() + QStringLiteral("/system/usr/local/bin/tracker3");
    // The tool is looked for beneath the fixture's system root, so it has to exist there. The
    // runner answers in its place and the script itself is never started.
    testsupport::writeFile(tracker, "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(tracker, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString folder = home.file(QStringLiteral("Vídeos"));
    const QString spaced = folder + QStringLiteral("/a, b [1].iso");
    testsupport::writeAllocatedFile(spaced, 3 * 65536);
    // A name that is not UTF-8: the URL escapes its byte, the path keeps it.
    const QByteArray rawBytes = QFile::encodeName(folder) + "/caf\xe9.mkv";
    // Plain POSIX calls on the raw bytes bring the byte 0xE9 to the disk unconverted.
    const int fd = ::open(rawBytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Reserves real blocks, since sizes are counted in blocks and a merely extended file would
    // have next to none. The function returns its error number instead of setting errno.
    ASSERT_EQ(::posix_fallocate(fd, 0, 2 * 65536), 0);
    ::close(fd);
    const QString rawName = platform::fileNameText(rawBytes);
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Other/big.iso")), 4 * 65536);
    testsupport::makeSymlink(spaced, folder + QStringLiteral("/link.iso"));
    // Slashes are left as they are and other special characters are escaped byte by byte, so the é
    // of the folder becomes %C3%A9.
    const QByteArray uri = "file://" + QFile::encodeName(folder).toPercentEncoding("/");
    // Only the first two result lines may survive. The others are a link, a file elsewhere, a way
    // out through an escaped "..", a repetition, an escaped NUL, another scheme, a path outside
    // the folder and a line whose first field is no number.
    answerFromTracker("Results:\n"
                      "  314572800, " + uri + "/a,%20b%20%5B1%5D.iso\n"
                      "  209715200, " + uri + "/caf%E9.mkv\n"
                      "  104857600, " + uri + "/link.iso\n"
                      "  104857600, file://" + QFile::encodeName(home.file(QStringLiteral("Other/big.iso"))) + "\n"
                      // Begins like the folder, but leads out of it.
                      "  104857600, " + uri + "/%2E%2E/Other/big.iso\n"
                      "  314572800, " + uri + "/a,%20b%20%5B1%5D.iso\n"
                      "  104857600, " + uri + "/%00.iso\n"
                      "  104857600, https://example.com" + QFile::encodeName(spaced).toPercentEncoding("/") + "\n"
                      "  104857600, file:///proc/version\n"
                      "x, " + uri + "/a,%20b%20%5B1%5D.iso\n");

    const QList<DiskEntry> found = Storage::largeFiles(folder);

    // The order follows the space allocated on disk, 3 * 64 KiB before 2 * 64 KiB, and not the
    // sizes claimed in the answer.
    EXPECT_EQ(names(found), (QStringList{QStringLiteral("a, b [1].iso"), Storage::lastPathComponent(rawName)}));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].url, rawName);
    struct stat raw {};
    ASSERT_EQ(::lstat(rawBytes.constData(), &raw), 0);
    // The unit of st_blocks is 512 bytes, so the 131072 bytes reserved above make at least 256
    // blocks.
    EXPECT_EQ(found[1].bytes, static_cast<std::int64_t>(raw.st_blocks) * 512);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].program, tracker);
    ASSERT_EQ(requests[1].arguments.size(), 5);
    EXPECT_EQ(requests[1].arguments.mid(0, 4),
              (QStringList{QStringLiteral("sparql"), QStringLiteral("--dbus-service"),
                           QStringLiteral("org.freedesktop.Tracker3.Miner.Files"), QStringLiteral("--query")}));
    EXPECT_EQ(requests[1].arguments[4], Storage::trackerLargeFilesQuery(folder));
    EXPECT_EQ(requests[1].timeout, 5.0);
}

TEST(TrackerAnswer, TakesEachPlainPathOnce) {
    struct Case {
        const char* url;
        const char* path;  // none: passed over
    };
    // Segments are judged after decoding. "..%20x" becomes ".. x", an ordinary name, while
    // "%2E%2E" becomes ".." and is refused. An escaped slash, an empty segment and a trailing
    // slash are refused as well, because the decoded text would no longer be one plain path.
    const Case cases[] = {
        {"file:///home/ann/Videos/a.iso", "/home/ann/Videos/a.iso"},
        {"file:///home/ann/Videos/..%20x/.a..iso", "/home/ann/Videos/.. x/.a..iso"},
        {"file:///home/ann/Videos/%2E%2E/Documents/secret.iso", nullptr},
        {"file:///home/ann/Videos/%2e%2e/secret.iso", nullptr},
        {"file:///home/ann/Videos/../secret.iso", nullptr},
        {"file:///home/ann/Videos/%2E/a.iso", nullptr},
        {"file:///home/ann/Videos//a.iso", nullptr},
        {"file:///home/ann/Videos%2F/a.iso", nullptr},
        {"file:///home/ann/Videos/a.iso/", nullptr},
        {"file:///", nullptr},
    };
    for (const Case& c : cases) {
        // None of these paths needs to exist: this step works on the text alone, and looking at
        // the disk is left to the large-file search.
        const QStringList paths =
            Storage::trackerAnswerPaths(QStringLiteral("Results:\n  104857600, ") + QString::fromUtf8(c.url));
        EXPECT_EQ(paths, c.path ? QStringList{QString::fromUtf8(c.path)} : QStringList{}) << c.url;
    }
    // One file named twice, once escaped, is one path.
    EXPECT_EQ(Storage::trackerAnswerPaths(QStringLiteral("  1, file:///a/b.iso\n  1, file:///a/%62.iso\n  1, file:///a/c\n")),
              (QStringList{QStringLiteral("/a/b.iso"), QStringLiteral("/a/c")}));
}

TEST(TrackerQuery, AsksForLargeFilesWhoseUrlBeginsLikeTheFolders) {
    struct Case {
        const char* folder;
        const char* prefix;
    };
    // Past a character the index might escape, only the folders above it
    // narrow the question; the answer is checked against the folder anyway.
    const Case cases[] = {
        {"/home/ann/Movies", "file:///home/ann/Movies/"},
        {"/home/ann/my_files-2.0", "file:///home/ann/my_files-2.0/"},
        {"/home/ann/Mes Vidéos", "file:///home/ann/"},
        {"/home/ann/x\"y/z", "file:///home/ann/"},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        const QString query = Storage::trackerLargeFilesQuery(QString::fromUtf8(c.folder));
        EXPECT_TRUE(query.contains(QStringLiteral("nfo:fileSize ?size ; nie:url ?url"))) << c.folder;
        EXPECT_TRUE(query.startsWith(QStringLiteral("SELECT ?size ?url "))) << c.folder;
        EXPECT_TRUE(query.contains(QStringLiteral("?size >= 104857600"))) << c.folder;
        // The closing quote is part of the expected text, so a prefix that is longer than it
        // should be fails too.
        EXPECT_TRUE(query.contains(QStringLiteral("STRSTARTS(?url, \"") + QString::fromUtf8(c.prefix) + u'"'))
            << qPrintable(query);
    }
}

TEST_F(LargeFilesTest, NothingQualifiesInAFolderThatIsGone) {
    const QString file = home.file(QStringLiteral("Movies/big.mov"));
    testsupport::writeAllocatedFile(file, 65536);
    // The tool still names a file that exists, yet asking about a folder that is not there must
    // give an empty list and not whatever the index answered.
    answer(file);
    EXPECT_TRUE(Storage::largeFiles(home.file(QStringLiteral("Missing"))).isEmpty());
}

TEST_F(LargeFilesTest, WithoutTheMetadataIndexThereAreNoLargeFiles) {
    // This system has no metadata index: its tool cannot start.
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Movies/big.mov")), 65536);
    // No runner is installed in this test, so no canned answer helps out. A tool that cannot start
    // leads to an empty list, not to an error.
    EXPECT_TRUE(Storage::largeFiles(home.file(QStringLiteral("Movies"))).isEmpty());
}

}  // namespace
