/*
 * Checks the overview report, which sizes a fixed set of locations with du, reuses sizes from a
 * JSON cache and adds a row for old downloads. The first tests feed text to the du parser and the
 * cache decoder directly. The others run against a temporary home and system root, where a
 * replaced process runner looks up each path in a table and records the call, so a test can tell a
 * measured size from a reused one. A test has to fill that table, the folders and the cache before
 * it calls Storage::overview. Two tests use the system's own du to confirm that its real output
 * fits the parser.
 */
#include "services/storage_reports.h"

#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::literals;

using testsupport::allocatedSize;

using testsupport::kDay;

// Seconds since 1970 with the milliseconds kept as a fraction, as a base for file times that lie
// some days back.
double unixNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

TEST(DuOutput, TheLastRecordsSizeInKibibytes) {
    struct Case {
        std::string_view text;
        int status;
        std::int64_t bytes;
        bool incomplete;
    };
    // du -0 ends its one record with NUL.
    const Case cases[] = {
        {"2048\t/Users/u/Library\0"sv, 0, 2097152, false},
        {"du: cannot read directory '/x/private': Permission denied\n1024\t/x\0"sv, 1, 1048576, true},
        {"du: cannot read directory '/x/a'\ndu: cannot read directory '/x/b'\n8\t/x\0"sv, 1, 8192, true},
        {"77\t/x with spaces\0"sv, 0, 78848, false},
        // A name with a line feed and digits in it cannot set the size.
        {"4\t/Downloads/a\n100000000000\tb.zip\0"sv, 0, 4096, false},
        {"4\t/x\0du: fts_read failed\n100000000000\t/y"sv, 1, 4096, true},
        {"5\t/x\n"sv, 0, 0, true},  // no record ended
        {""sv, 15, 0, true},          // ended by the time-out before a word
        {"du: cannot access '/x': No such file or directory"sv, 1, 0, true},
        {"12abc\t/x\0"sv, 0, 0, true},
        {"-5\t/x\0"sv, 0, 0, true},
        {"+5\t/x\0"sv, 0, 0, true},
        {"99999999999999999999\t/x\0"sv, 0, 0, true},
        {"9007199254740993\t/x\0"sv, 0, 0, true},  // times 1024 would overflow
        {"0\t/x\0"sv, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The length is passed along so that the NUL and what follows it reach the parser. In the
        // case with text after the NUL, that later text must not replace the 4 KiB of the finished
        // record.
        const Storage::DuSize size =
            Storage::parseDuOutput(QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size())), c.status);
        // Cuts the failure message at the record's end; a text without NUL is shown whole.
        EXPECT_EQ(size.bytes, c.bytes) << c.text.substr(0, c.text.find('\0'));
        EXPECT_EQ(size.incomplete, c.incomplete) << c.text.substr(0, c.text.find('\0'));
    }
}

TEST(OverviewCacheFile, DecodesOnlyWholeRecordsOfTheRightTypes) {
    struct Case {
        const char* json;
        qsizetype records;  // -1 for a file that counts as absent
    };
    // The file counts as a whole or not at all: one record with a missing field or a wrong type,
    // or a stray 3 beside a good record, rejects the rest too. Unknown keys and another order of
    // keys are accepted.
    const Case cases[] = {
        {R"([{"path":"/a","bytes":12,"partial":false,"at":787000000.5}])", 1},
        {R"([{"path":"/a","bytes":12,"partial":true,"at":787000000,"extra":1},{"at":1,"bytes":0,"partial":false,"path":"/b"}])",
         2},
        {R"([])", 0},
        {R"([{"path":"/a","bytes":12,"at":787000000}])", -1},
        {R"([{"path":"/a","bytes":12.5,"partial":false,"at":1}])", -1},
        {R"([{"path":"/a","bytes":"12","partial":false,"at":1}])", -1},
        {R"([{"path":7,"bytes":12,"partial":false,"at":1}])", -1},
        {R"([{"path":"/a","bytes":12,"partial":0,"at":1}])", -1},
        {R"([{"path":"/a","bytes":12,"partial":false,"at":"yesterday"}])", -1},
        {R"([{"path":"/a","bytes":12,"partial":false,"at":1}, 3])", -1},
        {R"({"path":"/a"})", -1},
        {"not json", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        const auto records = Storage::decodeOverviewCache(QByteArray(c.json));
        // An empty list is a valid cache with 0 records and must not be confused with a file that
        // could not be decoded.
        if (c.records < 0)
            EXPECT_FALSE(records) << c.json;
        else
            EXPECT_EQ(records ? records->size() : -1, c.records) << c.json;
    }
}

TEST(OverviewCacheFile, WritesCompactJsonThatReadsBackExactly) {
    // The byte count lies just under 2^53 = 9007199254740992, so it survives even if JSON numbers
    // pass through a double. The time ends in .25, which binary fractions hold exactly, so the
    // test can demand equality.
    const QList<Storage::Cached> records{{QStringLiteral("/Users/u"), 9007199254740000, true, 787654321.25},
                                         {QStringLiteral("/Users/u/Library"), 0, false, 1}};
    const QByteArray json = Storage::encodeOverviewCache(records);
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains(' '));
    const auto decoded = Storage::decodeOverviewCache(json);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2);
    EXPECT_EQ((*decoded)[0].path, records[0].path);
    EXPECT_EQ((*decoded)[0].bytes, records[0].bytes);
    EXPECT_EQ((*decoded)[0].partial, records[0].partial);
    EXPECT_EQ((*decoded)[0].at, records[0].at);
}

TEST(OverviewCacheFile, TimesCountFromTheFirstOf2001) {
    // 978307200 s are the 11323 days from 1970 to 2001. The tolerance of one second covers the
    // time between the two clock readings.
    EXPECT_NEAR(Storage::secondsSinceReferenceDate(), unixNow() - 978307200.0, 1.0);
}

// A home and a system root of fixture folders, and a du that answers from a
// table of paths.
class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
        platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
            // The path is the argument after the option word, so the runner's table can be keyed
            // by it.
            const QString path = request.arguments.value(1);
            // Lets the runner be called from several threads at once. The tests read these fields
            // without the lock, which is fine only after the call under test has returned.
            QMutexLocker locker(&lock);
            // A request without a time-out is recorded as -1, which no real limit equals.
            calls.insert(path, request.timeout.value_or(-1));
            arguments = request.arguments;
            program = request.program;
            const auto found = answers.constFind(path);
            // A path missing from the table is answered with a complete size of 0, so a test needs
            // entries only for the locations whose size matters to it.
            if (found == answers.constEnd())
                return platform::ProcessResult{"0\t" + path.toUtf8() + '\0', 0, std::nullopt};
            return platform::ProcessResult{found->first.toUtf8(), found->second, std::nullopt};
        });
    }
    void TearDown() override {
        // The runner writes into this fixture's members, so it is removed before they are
        // destroyed.
        platform::testing::clearProcessRunner();
        platform::testing::setSystemRoot(QString());
    }

    // du -0 ends the text's last line, its record, with NUL.
    void answer(const QString& path, const QString& text, int status = 0) {
        answers.insert(path, {text + QChar(u'\0'), status});
    }
    // Maps a system path into the fixture's root, so that a test can create /Applications without
    // touching the machine's own.
    QString system(const char* path) const { return platform::systemPath(QString::fromUtf8(path)); }

    void writeCache(const QByteArray& contents) { testsupport::writeFile(Storage::overviewCache(), contents); }
    // A missing cache and one that does not decode both come back as an empty list, so a test that
    // needs the difference has to look at the file itself.
    QList<Storage::Cached> readCache() {
        QFile file(Storage::overviewCache());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return Storage::decodeOverviewCache(file.readAll()).value_or(QList<Storage::Cached>{});
    }
    Storage::Cached cached(const QString& path) {
        for (const Storage::Cached& record : readCache()) {
            if (record.path == path) return record;
        }
        // An unknown path gives a default record and not a failure, so a check on its fields may
        // fail without saying that the record is absent.
        return {};
    }

    testsupport::TempHome home;
    QMutex lock;
    QHash<QString, double> calls;  // du's path and time-out
    QStringList arguments;
    // Like the arguments, this holds only the most recent call.
    QString program;
    // Maps a path to the text that du prints and the status it ends with.
    QHash<QString, QPair<QString, int>> answers;
};

TEST_F(OverviewTest, ListsTheLocationsThatExistWithTheirGroupsAndWritesTheCache) {
    testsupport::makeFolder(system("/Applications"));
    testsupport::makeFolder(home.file(QStringLiteral("Library/Logs")));
    testsupport::makeFolder(home.file(QStringLiteral("Library/Caches/pip")));
    testsupport::makeFolder(home.file(QStringLiteral(".cache/uv")));
    testsupport::makeFolder(home.file(QStringLiteral(".gradle")));
    answer(home.path(), QStringLiteral("4096\t") + home.path());
    answer(home.file(QStringLiteral("Library")), QStringLiteral("1024\tLibrary"));
    // This text ends with a NUL like the others, but its record has no size in it, so the location
    // is treated as unreadable and gets no row.
    answer(home.file(QStringLiteral("Library/Caches/pip")), QStringLiteral("du: fts_read failed"), 1);
    // The error line and status 1 mark the size incomplete, but the 512 KiB that du did print are
    // kept.
    answer(home.file(QStringLiteral(".cache/uv")), QStringLiteral("du: cannot read directory 'x'\n512\tuv"), 1);
    answer(home.file(QStringLiteral(".gradle")), QStringLiteral("2048\tgradle"));

    // Taken on both sides of the call, so the times written to the cache can be confined between
    // them.
    const double before = Storage::secondsSinceReferenceDate();
    const DiskReport report = Storage::overview(false);
    const double after = Storage::secondsSinceReferenceDate();

    // Applications at 0 bytes stays, as one of the first rows; Logs at 0
    // bytes and pip with no readable size go; the system Library and
    // Homebrew do not exist.
    QStringList names;
    QStringList groups;
    for (const DiskEntry& entry : report.entries) {
        names.append(entry.name);
        groups.append(entry.group);
    }
    // The rows come in a fixed order and are not sorted by size: uv with 512 KiB stands before
    // Gradle with 2048 KiB.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Home"), QStringLiteral("User Library"), QStringLiteral("Applications"),
                           QStringLiteral("uv Cache"), QStringLiteral("Gradle")}));
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Location"), QStringLiteral("Location"), QStringLiteral("Location"),
                                   QStringLiteral("Insight"), QStringLiteral("Insight")}));
    ASSERT_EQ(report.entries.size(), 5);
    EXPECT_EQ(report.entries[0].bytes, 4096 * 1024);
    EXPECT_EQ(report.entries[2].bytes, 0);
    EXPECT_EQ(report.entries[3].bytes, 512 * 1024);
    EXPECT_TRUE(report.entries[3].partial);
    // In an overview an incomplete size also sets the flag of the whole report.
    EXPECT_TRUE(report.limitReached);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_EQ(report.entries[4].url, home.file(QStringLiteral(".gradle")));
    EXPECT_EQ(report.entries[4].identity, FileIdentity::read(home.file(QStringLiteral(".gradle"))));
    EXPECT_TRUE(report.entries[4].isDirectory);

    EXPECT_EQ(program, QStringLiteral("/usr/bin/du"));
    EXPECT_EQ(arguments.first(), QStringLiteral("-skPx0"));
    // The home folder and its Library may take 60 s, the other locations 20 s.
    EXPECT_EQ(calls.value(home.path()), 60);
    EXPECT_EQ(calls.value(home.file(QStringLiteral("Library"))), 60);
    EXPECT_EQ(calls.value(system("/Applications")), 20);
    EXPECT_EQ(calls.value(home.file(QStringLiteral(".gradle"))), 20);
    // A location that does not exist is left out before du is asked.
    EXPECT_FALSE(calls.contains(system("/opt/homebrew")));

    const QList<Storage::Cached> records = readCache();
    // The cache holds the same five places as the report, so neither Logs nor pip is stored.
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[3].path, home.file(QStringLiteral(".cache/uv")));
    EXPECT_EQ(records[3].bytes, 512 * 1024);
    EXPECT_TRUE(records[3].partial);
    for (const Storage::Cached& record : records) {
        // The small margin allows for rounding when a time passes through JSON.
        EXPECT_GE(record.at, before - 0.01);
        EXPECT_LE(record.at, after + 0.01);
    }
}

TEST_F(OverviewTest, FreshCachedSizesAreReusedWithTheirOwnTime) {
    testsupport::makeFolder(home.file(QStringLiteral("Library")));
    testsupport::makeFolder(home.file(QStringLiteral(".gradle")));
    answer(home.file(QStringLiteral(".gradle")), QStringLiteral("2048\tgradle"));
    const double now = Storage::secondsSinceReferenceDate();
    const double sixDaysAgo = now - 6 * kDay;
    // A size is reused for a week, so 6 days old is fresh and 8 days old is stale. A time in the
    // future is not trusted either, and Library is measured again.
    writeCache(Storage::encodeOverviewCache({
        {home.path(), 111, false, sixDaysAgo},
        {home.path(), 222, true, sixDaysAgo},  // the later record of a path wins
        {home.file(QStringLiteral(".gradle")), 5, false, now - 8 * kDay},
        {home.file(QStringLiteral("Library")), 7, false, now + 3600},  // from a clock set wrong
        {home.file(QStringLiteral(".orbstack")), 9, false, now},       // no longer there
    }));

    const DiskReport report = Storage::overview(false);

    // The home folder, Library and .gradle exist. Library has no answer in the table and so
    // measures 0, but it keeps its row as one of the main locations.
    ASSERT_EQ(report.entries.size(), 3);
    EXPECT_EQ(report.entries[0].bytes, 222);
    EXPECT_TRUE(report.entries[0].partial);
    EXPECT_FALSE(calls.contains(home.path()));
    EXPECT_TRUE(calls.contains(home.file(QStringLiteral("Library"))));
    // The 5 bytes of the stale record are replaced by the 2048 KiB that du answers.
    EXPECT_EQ(report.entries[2].bytes, 2048 * 1024);

    // A reused size keeps its time, so it expires a week after it was taken.
    EXPECT_EQ(cached(home.path()).at, sixDaysAgo);
    // A size measured again gets a new time, in contrast to the reused one above.
    EXPECT_GE(cached(home.file(QStringLiteral(".gradle"))).at, now);
    EXPECT_EQ(readCache().size(), 3);  // the record of a place that is gone is dropped
}

TEST_F(OverviewTest, RefreshMeasuresEveryLocationAgain) {
    const double sixDaysAgo = Storage::secondsSinceReferenceDate() - 6 * kDay;
    // At 6 days this record would be reused by an ordinary run, so only the refresh can cause the
    // call to du expected below.
    writeCache(Storage::encodeOverviewCache({{home.path(), 111, false, sixDaysAgo}}));
    answer(home.path(), QStringLiteral("8\thome"));

    const DiskReport report = Storage::overview(true);

    ASSERT_FALSE(report.entries.isEmpty());
    EXPECT_EQ(report.entries[0].bytes, 8192);
    EXPECT_TRUE(calls.contains(home.path()));
    EXPECT_GT(cached(home.path()).at, sixDaysAgo);
}

TEST_F(OverviewTest, AnUnreadableCacheIsIgnoredAndOverwritten) {
    // The first text breaks off in mid-record. The second is valid JSON but lacks the field
    // partial, so its size of 1 must not be used either.
    const QByteArray broken[] = {
        "[{\"path\":",
        QByteArray("[{\"path\":\"") + QFile::encodeName(home.path()) + "\",\"bytes\":1,\"at\":1e9}]",
    };
    for (const QByteArray& contents : broken) {
        calls.clear();
        writeCache(contents);
        const DiskReport report = Storage::overview(false);
        EXPECT_TRUE(calls.contains(home.path())) << contents.constData();
        // As there is no row for old downloads here, the rewritten cache has one record for each
        // row of the report.
        EXPECT_EQ(readCache().size(), report.entries.size()) << contents.constData();
        EXPECT_FALSE(readCache().isEmpty());
    }
    // A pipe or a device in the cache's place reads as no cache, at once.
    for (const bool pipe : {true, false}) {
        calls.clear();
        // The previous round left a regular file here, and mkfifo fails on a name that is already
        // taken.
        QFile::remove(Storage::overviewCache());
        if (pipe) {
            // Opening a pipe for reading normally waits for a writer, and /dev/zero never comes to
            // an end, so a reader that does not check the file type first would hang or read on
            // forever.
            ASSERT_EQ(::mkfifo(QFile::encodeName(Storage::overviewCache()).constData(), 0600), 0);
        } else {
            testsupport::makeSymlink(QStringLiteral("/dev/zero"), Storage::overviewCache());
        }
        const DiskReport report = Storage::overview(false);
        EXPECT_TRUE(calls.contains(home.path())) << pipe;
        EXPECT_EQ(readCache().size(), report.entries.size()) << pipe;
        // The link itself was replaced by a regular file.
        EXPECT_FALSE(QFileInfo(Storage::overviewCache()).isSymLink()) << pipe;
    }
    // The new cache is written in its own place, never through a link.
    struct stat zero {};
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

TEST_F(OverviewTest, ANameWithALineFeedCannotSetTheSizeOfOldDownloads) {
    platform::testing::clearProcessRunner();  // the system's own du
    const QString downloads = home.file(QStringLiteral("Downloads"));
    // Split at the line feed, the second part of this name looks like a du line with a size of
    // 102400000000 KiB.
    const QString forged = downloads + QStringLiteral("/a\n102400000000\tb.zip");
    testsupport::writeAllocatedFile(forged, 4096);
    // 100 days lie beyond the limit of 90, so the item qualifies as an old download.
    testsupport::setTimes(forged, static_cast<std::int64_t>(unixNow() - 100 * kDay));

    const DiskReport report = Storage::overview(false);
    ASSERT_FALSE(report.entries.isEmpty());
    const DiskEntry& old = report.entries.last();
    EXPECT_EQ(old.name, QStringLiteral("Old Downloads (90d+)"));
    // The real du must give exactly the blocks of this one file, not the number hidden in its
    // name.
    EXPECT_EQ(old.bytes, allocatedSize(forged));
    EXPECT_FALSE(old.partial);
}

TEST_F(OverviewTest, OldDownloadsFollowTheLocationsAndStayOutOfTheCache) {
    const QString downloads = home.file(QStringLiteral("Downloads"));
    testsupport::writeFile(downloads + QStringLiteral("/old.zip"), "zip");
    testsupport::writeFile(downloads + QStringLiteral("/new.zip"), "zip");
    testsupport::writeFile(downloads + QStringLiteral("/.old-hidden"), "x");
    // Set after the file was written, because writing would make it recent again.
    testsupport::setTimes(downloads + QStringLiteral("/old.zip"), static_cast<std::int64_t>(unixNow() - 100 * kDay));
    testsupport::setTimes(downloads + QStringLiteral("/.old-hidden"),
                          static_cast<std::int64_t>(unixNow() - 100 * kDay));
    answer(downloads + QStringLiteral("/old.zip"), QStringLiteral("3\told.zip"));

    const DiskReport report = Storage::overview(false);

    ASSERT_FALSE(report.entries.isEmpty());
    const DiskEntry& old = report.entries.last();
    EXPECT_EQ(old.name, QStringLiteral("Old Downloads (90d+)"));
    // Only old.zip counts: new.zip is recent, and the hidden item is passed over although it is
    // just as old.
    EXPECT_EQ(old.group, QStringLiteral("Insight · 1 items"));
    EXPECT_EQ(old.url, downloads);
    EXPECT_EQ(old.bytes, 3072);
    EXPECT_FALSE(old.partial);
    EXPECT_TRUE(old.isDirectory);
    EXPECT_EQ(old.identity, FileIdentity::read(downloads));
    // Each item in Downloads is measured on its own, with a limit of 5 s.
    EXPECT_EQ(calls.value(downloads + QStringLiteral("/old.zip")), 5);
    EXPECT_FALSE(calls.contains(downloads + QStringLiteral("/new.zip")));
    // The row is worked out anew on each run, so its folder must not turn up among the cached
    // locations.
    for (const Storage::Cached& record : readCache()) EXPECT_NE(record.path, downloads);
}

TEST_F(OverviewTest, OldDownloadsSumTheirSizesAndAnyIncompleteOneMakesThemPartial) {
    const QString downloads = home.file(QStringLiteral("Downloads"));
    EXPECT_FALSE(Storage::oldDownloads(downloads));  // no Downloads folder
    testsupport::writeFile(downloads + QStringLiteral("/recent.dmg"), "dmg");
    // A folder with nothing old in it gives no row, just like a folder that is missing.
    EXPECT_FALSE(Storage::oldDownloads(downloads));
    for (const char* name : {"a.dmg", "folder"}) {
        const QString path = downloads + u'/' + QLatin1String(name);
        if (QLatin1String(name) == QLatin1String("folder"))
            testsupport::makeFolder(path);
        else
            testsupport::writeFile(path, "x");
        // A folder is judged by its own time like a file, so it is dated only after it has been
        // made.
        testsupport::setTimes(path, static_cast<std::int64_t>(unixNow() - 91 * kDay));
    }
    answer(downloads + QStringLiteral("/a.dmg"), QStringLiteral("4\ta.dmg"));
    // du fails on part of the folder but still names 6 KiB, and that amount goes into the sum.
    answer(downloads + QStringLiteral("/folder"), QStringLiteral("du: cannot read\n6\tfolder"), 1);

    const auto old = Storage::oldDownloads(downloads);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->group, QStringLiteral("Insight · 2 items"));
    // 4 KiB and 6 KiB make 10 KiB. One incomplete part is enough to mark the whole row, since the
    // sum is then only a lower bound.
    EXPECT_EQ(old->bytes, 10 * 1024);
    EXPECT_TRUE(old->partial);
}

// A desktop that names its Downloads folder otherwise, and keeps pip's and
// JetBrains' caches in a moved cache folder.
TEST_F(OverviewTest, TheUsersOwnDownloadsAndTheCacheFoldersCachesAreLocationsToo) {
    testsupport::ScopedEnvironment environment{"XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    // With the variable unset, the settings are looked for in .config in the home folder, where
    // the next file is written.
    environment.unset("XDG_CONFIG_HOME");
    environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("xdg-cache"))));
    testsupport::writeFile(home.file(QStringLiteral(".config/user-dirs.dirs")),
                           "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    const QString descargas = home.file(QStringLiteral("Descargas"));
    const QString downloads = home.file(QStringLiteral("Downloads"));
    // Both the plain Downloads folder and the one named in the settings get an old item, so each
    // can earn a row of its own.
    for (const QString& old : {descargas + QStringLiteral("/viejo.iso"), downloads + QStringLiteral("/old.zip")}) {
        testsupport::writeFile(old, "x");
        testsupport::setTimes(old, static_cast<std::int64_t>(unixNow() - 120 * kDay));
        answer(old, QStringLiteral("8\tx"));
    }
    // A recent file beside the old one; the count of 1 at the end shows that it was left out.
    testsupport::writeFile(descargas + QStringLiteral("/nuevo.iso"), "x");
    for (const char* cache : {"xdg-cache/pip", "xdg-cache/JetBrains", "Library/Caches/pip"}) {
        testsupport::makeFolder(home.file(QString::fromUtf8(cache)));
        answer(home.file(QString::fromUtf8(cache)), QStringLiteral("64\tx"));
    }

    const DiskReport report = Storage::overview(true);

    QList<QPair<QString, QString>> insights;
    for (const DiskEntry& entry : report.entries) {
        // Leaves out the main locations, whose presence does not matter here.
        if (entry.group != QStringLiteral("Location")) insights.append({entry.name, entry.url});
    }
    // Both pip folders are listed under the same name and told apart by their paths, with the one
    // in Library first. The row for the plain Downloads folder comes before the one for the user's
    // own.
    EXPECT_EQ(insights, (QList<QPair<QString, QString>>{
                            {QStringLiteral("pip Cache"), home.file(QStringLiteral("Library/Caches/pip"))},
                            {QStringLiteral("pip Cache"), home.file(QStringLiteral("xdg-cache/pip"))},
                            {QStringLiteral("JetBrains Cache"), home.file(QStringLiteral("xdg-cache/JetBrains"))},
                            {QStringLiteral("Old Downloads (90d+)"), downloads},
                            {QStringLiteral("Old Downloads (90d+)"), descargas},
                        }));
    const DiskEntry& old = report.entries.last();
    EXPECT_EQ(old.group, QStringLiteral("Insight · 1 items"));
    EXPECT_EQ(old.bytes, 8 * 1024);
}

TEST_F(OverviewTest, DuGivesNothingForAMissingItemWithoutRunning) {
    EXPECT_FALSE(Storage::du(home.file(QStringLiteral("missing")), 5));
    // The table would have answered a call with 0 bytes, so an empty record of calls proves that
    // the path was checked before du was started.
    EXPECT_TRUE(calls.isEmpty());
}

// Uses no fixture and no replaced runner: the arguments and the parser meet the du that is
// installed on this machine.
TEST(SystemDu, GnuDuTakesTheArgumentsAndCountsAllocatedKibibytes) {
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("tree"));
    testsupport::writeAllocatedFile(folder + QStringLiteral("/a.bin"), 1024 * 1024);
    testsupport::writeAllocatedFile(folder + QStringLiteral("/sub/b.bin"), 512 * 1024);
    // Should du follow this link, the contents of /usr would be added and the upper bound below
    // would be exceeded.
    testsupport::makeSymlink(QStringLiteral("/usr"), folder + QStringLiteral("/link"));

    const auto size = Storage::du(folder, 20);
    ASSERT_TRUE(size);
    EXPECT_FALSE(size->incomplete);
    const std::int64_t files =
        allocatedSize(folder + QStringLiteral("/a.bin")) + allocatedSize(folder + QStringLiteral("/sub/b.bin"));
    // du adds the folders' own blocks, and never what the link points at.
    EXPECT_GE(size->bytes, files);
    EXPECT_LT(size->bytes, files + 1024 * 1024);
}

}  // namespace
