/*
 * The subjects are the tasks that compact application databases, erase download records, trim
 * notification history and clear out old window states. VacuumTest and NotificationTest answer for
 * sqlite3 themselves, which lets them check limits, exact statements, timeouts and error texts.
 * Two further tests run the real sqlite3 on small databases to show that the statements do what
 * the outcome claims. Size limits are probed one byte apart with sparse files, and compaction goes
 * through a fixed order: page counts, integrity check, then VACUUM.
 */
#include "maintenance/task_behaviours.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"

#include "services/system_command.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;

const QString kSqlite = QStringLiteral("/usr/bin/sqlite3");

TEST(PageCounts, TwoNumbersWithPagesAboveZero) {
    using Counts = std::optional<std::pair<std::int64_t, std::int64_t>>;
    // Lines that are not numbers are passed over, as the blank lines and the error text show, but
    // exactly two numbers must remain. Zero pages give no result, since no share of free pages can
    // be worked out from them. A leading space spoils a number, and twenty nines do not fit into
    // 64 bits.
    const struct {
        const char* output;
        Counts counts;
    } cases[] = {
        {"1000\n50", std::pair<std::int64_t, std::int64_t>{1000, 50}},
        {"1000\n\n\n0", std::pair<std::int64_t, std::int64_t>{1000, 0}},
        {"1000\nError: busy\n7", std::pair<std::int64_t, std::int64_t>{1000, 7}},
        {"0\n0", std::nullopt},
        {"1000", std::nullopt},
        {"1000\n5\n5", std::nullopt},
        {"1000\n 5", std::nullopt},
        {"99999999999999999999\n1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OptimizeTasks::parsePageCounts(QString::fromLatin1(c.output)), c.counts) << c.output;
}

// sqlite3 answering the three statements of a compaction for every database.
class VacuumTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        // The lambda holds `this`, so `counts` and `integrity` are read at each call and a test
        // can change them after the set-up.
        tools = [this](const platform::ProcessRequest& request) {
            // Arguments 0 and 1 are `-init /dev/null`, 2 is the database and 3 the statement.
            const QString statement = request.arguments.value(3);
            if (statement.startsWith(QStringLiteral("PRAGMA page_count"))) return printed(counts);
            if (statement == QStringLiteral("PRAGMA integrity_check;")) return printed(integrity);
            // A statement other than the three expected ones fails, so a reworded one does not
            // pass unnoticed.
            return printed("", statement == QStringLiteral("VACUUM;") ? 0 : 1);
        };
    }
    // The databases that were sent a VACUUM, in the order of the runs; it depends on `runs` being
    // cleared between rounds.
    QStringList vacuumed() const {
        QStringList paths;
        for (const auto& run : runsOf(kSqlite))
            if (run.arguments.value(3) == QStringLiteral("VACUUM;")) paths.append(run.arguments.value(2));
        return paths;
    }
    QString chat() const { return path(QStringLiteral("Library/Messages/chat.db")); }

    // By default half the pages are free and the check passes, so a database is compacted unless a
    // test says otherwise.
    QByteArray counts = "1000\n500";
    QByteArray integrity = "ok";
};

// 100 × 1024 × 1024 is 104857600, and that size is already too large; one byte less is taken. No
// command runs for the large file, so its size is checked before sqlite3 is started.
TEST_F(VacuumTest, DatabasesOfAHundredMebibytesOrMoreAreLeftAlone) {
    testsupport::writeSparseFile(chat(), 104857600);
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(),
              OptimizeOutcome::unchanged(QStringLiteral("Databases are already compact")));
    EXPECT_TRUE(runs.isEmpty());
    testsupport::writeSparseFile(chat(), 104857599);
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(), OptimizeOutcome::applied(QStringLiteral("Compacted 1 databases")));
    EXPECT_EQ(vacuumed(), QStringList{chat()});
    // `-init /dev/null` keeps the user's own sqlite3 settings out, which could add headers or
    // change the layout of the numbers to be parsed.
    EXPECT_EQ(runs[0].arguments, QStringList({QStringLiteral("-init"), QStringLiteral("/dev/null"), chat(),
                                              QStringLiteral("PRAGMA page_count; PRAGMA freelist_count;")}));
    EXPECT_EQ(runs[0].timeout, 5.0);
    EXPECT_EQ(runs[1].timeout, 15.0);
    EXPECT_EQ(runs[2].timeout, 60.0);
}

// 50 free pages of 1000 are exactly 5 percent and suffice; 49 are 4.9 percent and do not. The
// integrity answer must be `ok` and nothing more, so even a doubled `ok` stops the compaction.
TEST_F(VacuumTest, OnlyAVerifiedDatabaseWithFivePercentFreePagesIsCompacted) {
    testsupport::writeFile(chat(), "db");
    const struct {
        const char* counts;
        const char* integrity;
        bool compacted;
    } cases[] = {
        {"1000\n50", "ok", true},
        {"1000\n49", "ok", false},
        {"1000\n50", "*** in database main ***\nPage 7: never used", false},
        {"1000\n50", "ok\nok", false},
    };
    for (const auto& c : cases) {
        runs.clear();
        counts = c.counts;
        integrity = c.integrity;
        OptimizeTasks::vacuumDatabases();
        EXPECT_EQ(vacuumed().size(), c.compacted ? 1 : 0) << c.counts << " " << c.integrity;
    }
}

TEST_F(VacuumTest, MailFoldersOfEveryVersionAreIncluded) {
    // The third folder has the same layout inside, but its name is not a V with a number, so two
    // databases are compacted and not three.
    for (const char* folder : {"V10", "V9", "MailData"})
        testsupport::writeFile(
            path(QStringLiteral("Library/Mail/%1/MailData/Envelope Index").arg(QLatin1String(folder))));
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(), OptimizeOutcome::applied(QStringLiteral("Compacted 2 databases")));
    QStringList found = vacuumed();
    // Sorted so that the test does not depend on the order in which folders are visited; as text,
    // V10 comes before V9.
    found.sort();
    EXPECT_EQ(found, QStringList({path(QStringLiteral("Library/Mail/V10/MailData/Envelope Index")),
                                  path(QStringLiteral("Library/Mail/V9/MailData/Envelope Index"))}));
}

// Safari runs, so its history is left alone, yet the Messages database can be compacted and the
// outcome keeps quiet about Safari. Once both owners run, nothing is left to do and they are
// named.
TEST_F(VacuumTest, RunningOwnersAreNamedOnlyWhenNothingWasCompacted) {
    testsupport::writeFile(chat());
    testsupport::writeFile(path(QStringLiteral("Library/Safari/History.db")));
    running(QStringLiteral("com.apple.Safari"));
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(), OptimizeOutcome::applied(QStringLiteral("Compacted 1 databases")));
    EXPECT_EQ(vacuumed(), QStringList{chat()});

    running(QStringLiteral("com.apple.MobileSMS"));
    EXPECT_EQ(
        OptimizeTasks::vacuumDatabases(),
        OptimizeOutcome::skipped(QStringLiteral("Close these apps before database optimization: Messages, Safari")));
    // Each call to `running` adds to those before. Mail is named although this home holds no Mail
    // database, and the names come in a fixed order, not the one in which the applications were
    // started here.
    running(QStringLiteral("com.apple.mail"));
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(),
              OptimizeOutcome::skipped(
                  QStringLiteral("Close these apps before database optimization: Mail, Messages, Safari")));
}

// The real sqlite3 on a fixture database.
QString sql(const QString& database, const QString& statement) {
    const auto output =
        SystemCommand::run(kSqlite, {QStringLiteral("-init"), QStringLiteral("/dev/null"), database, statement}, 30.0);
    EXPECT_EQ(output.status, 0) << output.text.toStdString();
    return output.text;
}

// A user's own sqlite3 settings, which would put a header line above every
// number the tasks read.
void writeSqliteSettings(const QString& home) {
    testsupport::writeFile(home + QStringLiteral("/.sqliterc"), ".headers on\n.mode line\n");
}

TEST_F(TaskTest, AMessagesDatabaseFullOfFreePagesIsVacuumedForReal) {
    useRealTools();
    writeSqliteSettings(path(QString()));
    const QString chat = path(QStringLiteral("Library/Messages/chat.db"));
    testsupport::makeFolder(QFileInfo(chat).path());
    // 400 rows of 2000 random bytes are written and all but 40 deleted, which leaves most of the
    // file's pages on the free list, far above the 5 percent needed.
    sql(chat, QStringLiteral("CREATE TABLE message(body BLOB);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                             " INSERT INTO message SELECT randomblob(2000) FROM n;"
                             "DELETE FROM message WHERE rowid > 40;"));
    // Guards the test itself: without free pages at the start, finding none at the end would prove
    // nothing.
    ASSERT_NE(sql(chat, QStringLiteral("PRAGMA freelist_count;")), QStringLiteral("0"));

    EXPECT_EQ(OptimizeTasks::vacuumDatabases(), OptimizeOutcome::applied(QStringLiteral("Compacted 1 databases")));
    EXPECT_EQ(sql(chat, QStringLiteral("PRAGMA freelist_count;")), QStringLiteral("0"));
    // The rows that were not deleted must survive the rewrite of the file.
    EXPECT_EQ(sql(chat, QStringLiteral("SELECT COUNT(*) FROM message;")), QStringLiteral("40"));
    EXPECT_EQ(OptimizeTasks::vacuumDatabases(),
              OptimizeOutcome::unchanged(QStringLiteral("Databases are already compact")));
}

// Three states are told apart: no file, a file with records, and a file whose table is empty. The
// count in the message is that of the rows before the delete, three here.
TEST_F(TaskTest, DownloadRecordsAreErasedForRealAndOnlyWhenThereAreAny) {
    useRealTools();
    writeSqliteSettings(path(QString()));
    const QString events = path(QStringLiteral("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2"));
    EXPECT_EQ(OptimizeTasks::eraseQuarantine(), OptimizeOutcome::unchanged(QStringLiteral("No quarantine history")));
    testsupport::makeFolder(QFileInfo(events).path());
    sql(events, QStringLiteral("CREATE TABLE LSQuarantineEvent(LSQuarantineEventIdentifier TEXT);"
                               "INSERT INTO LSQuarantineEvent VALUES ('a'), ('b'), ('c');"));
    EXPECT_EQ(OptimizeTasks::eraseQuarantine(), OptimizeOutcome::applied(QStringLiteral("Removed 3 download records")));
    EXPECT_EQ(sql(events, QStringLiteral("SELECT COUNT(*) FROM LSQuarantineEvent;")), QStringLiteral("0"));
    EXPECT_EQ(OptimizeTasks::eraseQuarantine(),
              OptimizeOutcome::unchanged(QStringLiteral("Quarantine history already empty")));
}

// While the count cannot be read, the outcome is a fixed sentence. Once the SELECT answers 12 and
// the statement after it fails, the text sqlite3 printed is passed on instead.
TEST_F(TaskTest, QuarantineFailuresReportTheFixedTextOrTheDeletesOutput) {
    testsupport::writeFile(path(QStringLiteral("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2")));
    EXPECT_EQ(OptimizeTasks::eraseQuarantine(),
              OptimizeOutcome::failed(QStringLiteral("Could not read quarantine history")));
    tools = [](const platform::ProcessRequest& request) {
        return request.arguments.value(3).startsWith(QStringLiteral("SELECT"))
                   ? printed("12")
                   : printed("Error: database is locked", 5);
    };
    EXPECT_EQ(OptimizeTasks::eraseQuarantine(), OptimizeOutcome::failed(QStringLiteral("Error: database is locked")));
}

TEST_F(TaskTest, OldWindowStatesOfClosedApplicationsGoToTheTrash) {
    const QString folder = path(QStringLiteral("Library/Saved Application State/"));
    const std::int64_t day = 86400;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // One entry meets all conditions. The others fail one each: too recent at 29 days, owned by a
    // running application, a suffix in the wrong case, or no saved state at all.
    const struct {
        const char* name;
        std::int64_t age;
    } entries[] = {
        {"com.old.app.savedState", 31 * day},
        {"com.recent.app.savedState", 29 * day},
        {"com.running.app.savedState", 90 * day},
        {"com.other.app.savedstate", 90 * day},
        {"notes.txt", 90 * day},
    };
    for (const auto& entry : entries) {
        testsupport::writeFile(folder + QLatin1String(entry.name) + QStringLiteral("/windows.plist"), "w");
        // The time is set after the file inside is written, because creating that file would make
        // the folder's modification time current again.
        testsupport::setTimes(folder + QLatin1String(entry.name), now - entry.age);
    }
    running(QStringLiteral("com.running.app"));

    EXPECT_EQ(OptimizeTasks::removeOldSavedStates(),
              OptimizeOutcome::applied(QStringLiteral("Moved 1 old window states to Trash")));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("com.old.app.savedState/windows.plist"))));
    for (const auto& entry : entries)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1String(entry.name)),
                  entry.name != std::string("com.old.app.savedState"))
            << entry.name;
    EXPECT_EQ(OptimizeTasks::removeOldSavedStates(),
              OptimizeOutcome::unchanged(QStringLiteral("No window states older than 30 days")));
}

class NotificationTest : public TaskTest {
protected:
    QString groupDatabase() const {
        return path(QStringLiteral("Library/Group Containers/group.com.apple.usernoted/db2/db"));
    }
    // Sets the answers for a whole trim: getconf prints the user folder, sqlite3 succeeds or fails
    // as asked, and other programs such as launchctl succeed silently. The values are captured by
    // copy, as the lambda outlives this call.
    void answer(const QByteArray& userFolder, int sqliteStatus = 0, int getconfStatus = 0) {
        tools = [userFolder, sqliteStatus, getconfStatus](const platform::ProcessRequest& request) {
            if (request.program == QStringLiteral("/usr/bin/getconf")) return printed(userFolder, getconfStatus);
            if (request.program == kSqlite)
                return printed(sqliteStatus ? "Error: no such table: record" : "", sqliteStatus);
            return printed("");
        };
    }
};

TEST_F(NotificationTest, ALargeDatabaseLosesRecordsOlderThanThirtyDays) {
    answer("");
    // Exactly 50 × 1024 × 1024 bytes, the smallest size that is trimmed; the next test uses one
    // byte less.
    testsupport::writeSparseFile(groupDatabase(), 52428800);
    // 2592000 is 30 days of 86400 seconds. 978307200 is the Unix time of the start of 2001 in UTC,
    // so the limit is counted from there and not from 1970.
    const std::int64_t expectedLimit = QDateTime::currentSecsSinceEpoch() - 2592000 - 978307200;
    EXPECT_EQ(OptimizeTasks::trimNotifications(),
              OptimizeOutcome::applied(QStringLiteral("Removed notification records older than 30 days")));

    const auto trims = runsOf(kSqlite);
    ASSERT_EQ(trims.size(), 1);
    EXPECT_EQ(trims[0].arguments.mid(0, 3),
              QStringList({QStringLiteral("-init"), QStringLiteral("/dev/null"), groupDatabase()}));
    const QString statement = trims[0].arguments.value(3);
    const QString prefix = QStringLiteral("DELETE FROM record WHERE delivered_date < ");
    ASSERT_TRUE(statement.startsWith(prefix) && statement.endsWith(QStringLiteral("; VACUUM;")))
        << statement.toStdString();
    // Cutting the nine characters of `; VACUUM;` from the end leaves the bare number.
    const qint64 limit = statement.mid(prefix.size()).chopped(9).toLongLong();
    // The test and the task read the clock at different moments, hence the few seconds of
    // tolerance.
    EXPECT_LE(std::abs(limit - expectedLimit), 5);
    EXPECT_EQ(trims[0].timeout, 60.0);
    // After the trim, the process showing the notifications is told to end.
    EXPECT_EQ(runsOf(QStringLiteral("/bin/launchctl")).value(0).arguments,
              QStringList({QStringLiteral("kill"), QStringLiteral("SIGTERM"),
                           QStringLiteral("gui/%1/com.apple.notificationcenterui.agent").arg(::getuid())}));
}

// The two messages tell a missing database from a small one, and sqlite3 is started for neither.
TEST_F(NotificationTest, SmallOrMissingDatabasesAreLeftAlone) {
    answer("");
    EXPECT_EQ(OptimizeTasks::trimNotifications(),
              OptimizeOutcome::unchanged(QStringLiteral("No notification database")));
    testsupport::writeSparseFile(groupDatabase(), 52428799);
    EXPECT_EQ(OptimizeTasks::trimNotifications(),
              OptimizeOutcome::unchanged(QStringLiteral("Notification records are small")));
    EXPECT_TRUE(runsOf(kSqlite).isEmpty());
}

TEST_F(NotificationTest, TheUserFolderDatabaseStandsInWhenTheGroupContainerHasNone) {
    const QString userFolder = home.root() + QStringLiteral("/var/folders/T/");
    // The folder ends in a slash, as the database's relative path is appended to it directly.
    testsupport::writeSparseFile(userFolder + QStringLiteral("com.apple.notificationcenter/db2/db"), 60000000);
    answer(userFolder.toUtf8(), 1);
    EXPECT_EQ(OptimizeTasks::trimNotifications(),
              OptimizeOutcome::failed(QStringLiteral("Error: no such table: record")));
    EXPECT_EQ(runsOf(kSqlite).value(0).arguments.value(2),
              userFolder + QStringLiteral("com.apple.notificationcenter/db2/db"));
    // A trim that failed must not end the notification process for nothing.
    EXPECT_TRUE(runsOf(QStringLiteral("/bin/launchctl")).isEmpty());

    // The same path from a getconf that failed is not taken.
    runs.clear();
    // sqlite3 would succeed this time, so the only thing in the way is the failed status of
    // getconf.
    answer(userFolder.toUtf8(), 0, 1);
    EXPECT_EQ(OptimizeTasks::trimNotifications(),
              OptimizeOutcome::unchanged(QStringLiteral("No notification database")));
    EXPECT_TRUE(runsOf(kSqlite).isEmpty());
}

TEST_F(NotificationTest, AComplaintOfGetconfIsNoFolder) {
    // What getconf prints where the variable is unknown; a file named like
    // its complaint plus the database path must not be taken for the database.
    const QByteArray complaint = "getconf: Unrecognized variable `DARWIN_USER_DIR'";
    answer(complaint, 2);
    testsupport::writeSparseFile(
        home.root() + u'/' + QString::fromLatin1(complaint) + QStringLiteral("com.apple.notificationcenter/db2/db"),
        60000000);
    const QString workingFolder = QDir::currentPath();
    // The complaint does not start with a slash, so with the database path appended it is a
    // relative path. The decoy is found only from the folder it was put in, which therefore has to
    // be the current one during the call.
    ASSERT_TRUE(QDir::setCurrent(home.root()));
    const OptimizeOutcome outcome = OptimizeTasks::trimNotifications();
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked and later tests start where they expect to.
    QDir::setCurrent(workingFolder);
    EXPECT_EQ(outcome, OptimizeOutcome::unchanged(QStringLiteral("No notification database")));
    EXPECT_TRUE(runsOf(kSqlite).isEmpty());
}

}  // namespace
