/*
 * Checks the text format, escaping, off switch, rotation and thread behaviour of the operation
 * log. The patterns at the top describe the three kinds of line, and the tests match what was
 * written against them, using the run id to tie a session's start, entries and end together. The
 * fixture gives the tests that write a log a temporary home and reads the log back as lines. The
 * escaping tests need no file and compare strings directly.
 */
#include "services/operation_log.h"

#include "platform/file_name.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The timestamp is spliced into the three patterns below through %1, so its form is stated once.
// It has no capture group of its own, which keeps the group numbers used by the tests stable.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
const QRegularExpression kStart(QStringLiteral(R"(^# ========== (\w+) session started at %1 run=([0-9a-f]{8}) ==========$)").arg(kStamp));
// Groups are the source, the run id, the item count and the size as readable text, for example
// "clean", eight hex digits, "2" and "1.5 MB".
const QRegularExpression kEnd(
    QStringLiteral(R"(^# ========== (\w+) session ended at %1 run=([0-9a-f]{8}), (\d+) items, (.+) ==========$)").arg(kStamp));
// Group 3 is the action, which has no spaces. Group 4 is the whole rest of the line, so a path
// with spaces and a detail in parentheses both end up in it.
const QRegularExpression kEntry(QStringLiteral(R"(^\[%1\] \[(\w+) run=([0-9a-f]{8})\] (\S+) (.*)$)").arg(kStamp));

class OperationLogTest : public ::testing::Test {
protected:
    // A value of "1" inherited from the shell would turn the log off and fail the tests that
    // expect lines.
    void SetUp() override { environment.unset("TI_NO_OPLOG"); }

    // Gives an empty list when the log cannot be opened. A log with text must end in a newline;
    // that last newline is chopped before splitting, otherwise the list would end with an empty
    // string and the line counts in the tests would be one too high.
    QStringList lines() const {
        QFile file(OperationLog::url());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.isEmpty() || text.endsWith(u'\n'));
        text.chop(1);
        return text.isEmpty() ? QStringList{} : text.split(u'\n');
    }

    testsupport::TempHome home;
    testsupport::ScopedEnvironment environment{"TI_NO_OPLOG"};
};

TEST_F(OperationLogTest, SessionWritesStartEntriesAndEndUnderOneRunId) {
    EXPECT_EQ(OperationLog::url(), home.file(QStringLiteral("Library/Logs/Velmoret/operations.log")));
    // The count and the byte total are passed in separately from the entries the body returns. The
    // end line is built from these two: 2 gives "2 items" and 1500000 gives "1.5 MB", in decimal
    // units.
    OperationLog::session(QStringLiteral("clean"), 2, 1500000, [] {
        return QList<OperationLog::Entry>{{QStringLiteral("REMOVED"), QStringLiteral("/a b/c"), QString()},
                                          {QStringLiteral("FAILED"), QStringLiteral("/d"), QStringLiteral("in use")}};
    });
    const QStringList log = lines();
    // One start line, two entries and one end line.
    ASSERT_EQ(log.size(), 4) << qPrintable(log.join(u'\n'));

    const auto start = kStart.match(log[0]);
    ASSERT_TRUE(start.hasMatch()) << qPrintable(log[0]);
    const QString run = start.captured(2);
    EXPECT_EQ(start.captured(1), QStringLiteral("clean"));

    const auto first = kEntry.match(log[1]);
    ASSERT_TRUE(first.hasMatch()) << qPrintable(log[1]);
    EXPECT_EQ(first.captured(2), run);
    EXPECT_EQ(first.captured(3), QStringLiteral("REMOVED"));
    EXPECT_EQ(first.captured(4), QStringLiteral("/a b/c"));
    // A detail is added in parentheses after the path. The first entry has an empty detail, and
    // its line ends right after the path.
    EXPECT_TRUE(log[2].endsWith(QStringLiteral("] FAILED /d (in use)"))) << qPrintable(log[2]);

    const auto end = kEnd.match(log[3]);
    ASSERT_TRUE(end.hasMatch()) << qPrintable(log[3]);
    EXPECT_EQ(end.captured(2), run);
    EXPECT_EQ(end.captured(3), QStringLiteral("2"));
    EXPECT_EQ(end.captured(4), QStringLiteral("1.5 MB"));
}

TEST_F(OperationLogTest, EmptyWritesAndEmptySessions) {
    // Writing no entries must not even create the file, so the next session starts on an empty
    // log.
    OperationLog::write(QStringLiteral("analyze"), OperationLog::makeRunId(), {});
    EXPECT_FALSE(QFileInfo::exists(OperationLog::url()));

    // A session differs from a plain write: it leaves its start and end lines even when the body
    // returns nothing.
    OperationLog::session(QStringLiteral("optimize"), 0, 0, [] { return QList<OperationLog::Entry>{}; });
    const QStringList log = lines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(kStart.match(log[0]).hasMatch());
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(", 0 items, Zero KB ==========")));
}

TEST_F(OperationLogTest, ControlCharactersCannotForgeLines) {
    // After the raw newline comes text shaped just like an entry of another run. If the newline
    // were written as it is, the log would hold three lines instead of two.
    const QString forged = QStringLiteral("/tmp/x\n[2020-01-01 00:00:00] [clean run=00000000] REMOVED /etc");
    OperationLog::write(QStringLiteral("clean"), QStringLiteral("abcdef01"),
                        {{QStringLiteral("TRASHED"), forged, QStringLiteral("tab\there\x01\x7f\r")},
                         {QStringLiteral("TRASHED"), QStringLiteral("/caf\u00e9 \\ ok"), QString()}});
    const QStringList log = lines();
    ASSERT_EQ(log.size(), 2) << qPrintable(log.join(u'\n'));
    // The raw string holds the escapes as visible characters, so \n here is a backslash and an n.
    // The detail is escaped like the path, and 0x7F comes out with upper-case hex digits.
    EXPECT_TRUE(log[0].endsWith(
        QStringLiteral(R"(TRASHED /tmp/x\n[2020-01-01 00:00:00] [clean run=00000000] REMOVED /etc (tab\there\x01\x7F\r))")))
        << qPrintable(log[0]);
    // A backslash in a path is doubled, while the accented letter stays readable.
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("TRASHED /caf\u00e9 \\\\ ok"))) << qPrintable(log[1]);
}

TEST(OperationLogEscaping, NoNameReadsLikeAnotherOrBreaksALine) {
    struct Case {
        QString text;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("a\\b"), QStringLiteral(R"(a\\b)")},
        // A name that spells an escape is not read as the character escaped.
        {QStringLiteral("x\\ny"), QStringLiteral(R"(x\\ny)")},
        {QStringLiteral("x\ny"), QStringLiteral(R"(x\ny)")},
        {QStringLiteral("\u0085\u009b[2J\u0080\u009f"), QStringLiteral(R"(\u0085\u009b[2J\u0080\u009f)")},
        {QStringLiteral("a\u2028b\u2029c"), QStringLiteral(R"(a\u2028b\u2029c)")},
        {QStringLiteral("\u00a0caf\u00e9 \U0001F600"), QStringLiteral("\u00a0caf\u00e9 \U0001F600")},
        // Bytes of a name that were not UTF-8, as those bytes.
        {platform::fileNameText(QByteArrayLiteral("r\xE9sum\xE9")), QStringLiteral(R"(r\xE9sum\xE9)")},
        {QString(QChar(0xD800)) + u'x', QStringLiteral(R"(\ud800x)")},
    };
    for (const Case& c : cases) EXPECT_EQ(OperationLog::escaped(c.text), c.written) << qPrintable(c.written);
}

// Bidirectional controls can make a name display in another order than it is stored: with U+202E,
// "rtl" plus "gpj.deb" can look as if it ended in "bed.jpg". Each such mark must be written as its
// code, with the characters around it left alone.
TEST(OperationLogEscaping, CharactersThatReorderALineAreWrittenAsEscapes) {
    struct Case {
        char16_t code;
        QString written;  // of "rtl", the character, "gpj.deb"
    };
    const Case cases[] = {
        {0x061C, QStringLiteral(R"(rtl\u061cgpj.deb)")}, {0x200E, QStringLiteral(R"(rtl\u200egpj.deb)")},
        {0x200F, QStringLiteral(R"(rtl\u200fgpj.deb)")}, {0x202A, QStringLiteral(R"(rtl\u202agpj.deb)")},
        {0x202B, QStringLiteral(R"(rtl\u202bgpj.deb)")}, {0x202C, QStringLiteral(R"(rtl\u202cgpj.deb)")},
        {0x202D, QStringLiteral(R"(rtl\u202dgpj.deb)")}, {0x202E, QStringLiteral(R"(rtl\u202egpj.deb)")},
        {0x2066, QStringLiteral(R"(rtl\u2066gpj.deb)")}, {0x2067, QStringLiteral(R"(rtl\u2067gpj.deb)")},
        {0x2068, QStringLiteral(R"(rtl\u2068gpj.deb)")}, {0x2069, QStringLiteral(R"(rtl\u2069gpj.deb)")},
        // A joiner and a narrow no-break space reorder nothing: kept as they are.
        {0x200D, QStringLiteral("rtl\u200Dgpj.deb")}, {0x202F, QStringLiteral("rtl\u202Fgpj.deb")},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("rtl") + QChar(c.code) + QStringLiteral("gpj.deb");
        // The code is printed as a decimal number on failure, since the characters themselves are
        // mostly invisible.
        EXPECT_EQ(OperationLog::escaped(name), c.written) << int(c.code);
    }
}

TEST_F(OperationLogTest, OnlyExactlyOneTurnsTheLogOff) {
    struct Case {
        const char* value;
        bool off;
    };
    // The value is compared as it stands, with no trimming and no reading as a boolean: " 1" and
    // "true" both leave the log on, and so does a variable that is set but empty.
    const Case cases[] = {{"1", true}, {"0", false}, {"true", false}, {"", false}, {" 1", false}};
    const QString folder = home.file(QStringLiteral("Library/Logs/Velmoret"));
    for (const Case& c : cases) {
        // Folders left by the round before would make the existence check below meaningless.
        QDir(folder).removeRecursively();
        environment.set("TI_NO_OPLOG", c.value);
        // The body does the real work of a session, so it must run even when nothing is logged.
        bool bodyCalled = false;
        OperationLog::session(QStringLiteral("clean"), 1, 1, [&] {
            bodyCalled = true;
            return QList<OperationLog::Entry>{{QStringLiteral("REMOVED"), QStringLiteral("/x"), QString()}};
        });
        EXPECT_TRUE(bodyCalled) << c.value;
        EXPECT_EQ(OperationLog::disabled(), c.off) << c.value;
        EXPECT_EQ(QFileInfo::exists(folder), !c.off) << '"' << c.value << '"';
        if (!c.off) {
            // Start line, one entry and end line.
            EXPECT_EQ(lines().size(), 3) << c.value;
        }
    }
}

TEST_F(OperationLogTest, RotatesOnlyAboveTheLimitBeforeWriting) {
    const QString log = OperationLog::url();
    const QString rotated = OperationLog::rotatedUrl();
    EXPECT_EQ(rotated, log + QStringLiteral(".1"));
    const auto entry = QList<OperationLog::Entry>{{QStringLiteral("REMOVED"), QStringLiteral("/x"), QString()}};

    // Exactly at the limit there is no rotation yet, and the entry is appended, which takes the
    // file over the limit. The filler has no newline, so sizes are checked here and not lines.
    testsupport::writeFile(log, QByteArray(OperationLog::kRotationSize, 'a'));
    OperationLog::write(QStringLiteral("clean"), QStringLiteral("00000001"), entry);
    EXPECT_FALSE(QFileInfo::exists(rotated));
    EXPECT_GT(QFileInfo(log).size(), OperationLog::kRotationSize);

    // One byte over the limit, the full log is moved aside before the entry is written. An older
    // rotated file is replaced, which the size check proves, and the fresh log holds the new entry
    // alone.
    testsupport::writeFile(rotated, "older generation");
    testsupport::writeFile(log, QByteArray(OperationLog::kRotationSize + 1, 'b'));
    OperationLog::write(QStringLiteral("clean"), QStringLiteral("00000002"), entry);
    EXPECT_EQ(QFileInfo(rotated).size(), OperationLog::kRotationSize + 1);
    const QStringList fresh = lines();
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_TRUE(fresh[0].contains(QStringLiteral("run=00000002")));
}

// Lines of different sessions may be mixed in the log, but no line may be torn and each entry must
// follow the start line of its own run. The long detail of 200 characters makes a torn line easier
// to provoke and to notice.
TEST_F(OperationLogTest, ConcurrentSessionsKeepLinesWholeAndRunIdsApart) {
    constexpr int kThreads = 8;
    constexpr int kSessions = 10;
    constexpr int kEntries = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop changes it while earlier
        // threads are still running.
        threads.emplace_back([t] {
            for (int s = 0; s < kSessions; ++s) {
                const QString source = QStringLiteral("src%1").arg(t);
                OperationLog::session(source, kEntries, 1000, [t, s] {
                    QList<OperationLog::Entry> entries;
                    for (int e = 0; e < kEntries; ++e)
                        entries.append({QStringLiteral("REMOVED"), QStringLiteral("/t%1/s%2/e%3").arg(t).arg(s).arg(e),
                                        QString(200, u'x')});
                    return entries;
                });
            }
        });
    }
    // All threads must be done before the log is read, or the count would be taken from a
    // half-written file.
    for (auto& thread : threads) thread.join();

    QHash<QString, QString> sourceOfRun;
    QHash<QString, int> entriesOfRun;
    QHash<QString, int> endsOfRun;
    const QStringList log = lines();
    // 8 threads times 10 sessions times 7 lines, five entries plus start and end, makes 560.
    ASSERT_EQ(log.size(), kThreads * kSessions * (kEntries + 2));
    for (const QString& line : log) {
        if (const auto m = kStart.match(line); m.hasMatch()) {
            // A run id seen in two start lines would mean that two sessions share an id.
            EXPECT_FALSE(sourceOfRun.contains(m.captured(2)));
            sourceOfRun.insert(m.captured(2), m.captured(1));
        } else if (const auto m = kEntry.match(line); m.hasMatch()) {
            // An unknown run gives an empty source here, which can't equal the captured one, so an
            // entry ahead of its start line fails.
            EXPECT_EQ(sourceOfRun.value(m.captured(2)), m.captured(1)) << "entry before its start line";
            EXPECT_TRUE(m.captured(4).endsWith(QStringLiteral(" (") + QString(200, u'x') + u')'));
            ++entriesOfRun[m.captured(2)];
        } else if (const auto m = kEnd.match(line); m.hasMatch()) {
            EXPECT_EQ(sourceOfRun.value(m.captured(2)), m.captured(1));
            ++endsOfRun[m.captured(2)];
        } else {
            ADD_FAILURE() << "broken line: " << qPrintable(line.left(120));
        }
    }
    EXPECT_EQ(sourceOfRun.size(), kThreads * kSessions);
    // Totals alone could hide an entry filed under the wrong run, so each run is checked for its
    // own five entries and single end line.
    for (const QString& run : sourceOfRun.keys()) {
        EXPECT_EQ(entriesOfRun.value(run), kEntries);
        EXPECT_EQ(endsOfRun.value(run), 1);
    }
}

}  // namespace
