/*
 * Checks the JSON audit that a CleanReport writes to disk, both as raw text and as parsed objects.
 * Each test builds a report in memory, calls writeAudit with a path in a temporary home and the
 * list of chosen paths, then reads the file back through readAll. The raw bytes are needed for
 * slash escaping and key order, which parsing would hide, while the parsed form shows values,
 * missing keys and list order. A result of nullopt means the file was written, so it is asserted
 * before anything is read.
 */
#include "clean/engine/clean_records.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

// A file that cannot be opened reads as empty bytes. Those parse to a null document and then an
// empty object, so the caller's checks on keys fail instead of the test crashing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(CleanScanAudit, AnEmptyReportWritesTwoEmptyLists) {
    TempHome home;
    const QString path = home.file(QStringLiteral("audit.json"));
    ASSERT_EQ(CleanReport{}.writeAudit(path, {}), std::nullopt);
    const QJsonObject audit = QJsonDocument::fromJson(readAll(path)).object();
    // Both lists have to be present even with nothing in them, so a reader can tell an empty scan
    // from a damaged file.
    EXPECT_EQ(audit.keys(), (QStringList{"issues", "rows"}));
    EXPECT_TRUE(audit.value(QStringLiteral("issues")).toArray().isEmpty());
    EXPECT_TRUE(audit.value(QStringLiteral("rows")).toArray().isEmpty());
}

TEST(CleanScanAudit, RowsAndIssuesCarryTheReportInItsOrder) {
    TempHome home;
    CleanReport report;
    const QString cache = home.file(QStringLiteral("Library/Caches/com.apple.Safari"));
    // This row is the full case: a path inside the home, a known size, an owner and a place in the
    // chosen list. Its size is 2^53 + 1, the first positive whole number a double cannot hold, so
    // a detour through floating point would give 9007199254740992.
    CleanCandidate held{CleanRule{cache, QStringLiteral("Safari"), CleanGroup::app, CleanSafety::safe,
                                  QStringLiteral("com.apple.Safari"), std::nullopt, CleanRule::File{}},
                        9'007'199'254'740'993LL, false, FileIdentity{1, 2, S_IFDIR},
                        CleanActiveApp{QStringLiteral("com.apple.Safari"), QStringLiteral("Safari")}};
    // The opposite case: a path outside the home, no owner, a size of 0 marked partial, and not
    // chosen below.
    CleanCandidate logs{CleanRule{QStringLiteral("/private/var/log"), QStringLiteral("System Logs"), CleanGroup::system,
                                  CleanSafety::managed, std::nullopt, std::nullopt, CleanRule::File{}},
                        0, true, std::nullopt, std::nullopt};
    report.candidates = {held, logs};
    // The first issue has an error domain and code, the second has neither, which covers both
    // shapes an issue takes in the file.
    report.issues = {
        CleanScanIssue{QStringLiteral("~/Library/Containers"), QStringLiteral("List directory"),
                       QStringLiteral("Permission denied"), QStringLiteral("NSPOSIXErrorDomain"), 13},
        CleanScanIssue{QStringLiteral("~/Sites"), QStringLiteral("Discover"),
                       QStringLiteral("Directory discovery reached its time limit."), std::nullopt, std::nullopt}};
    report.limitReached = true;

    const QString path = home.file(QStringLiteral("audit.json"));
    // The chosen list holds the full path, not the ~ form that ends up in the file. Matching
    // against it is what makes the first row selected and the second not.
    ASSERT_EQ(report.writeAudit(path, {cache}), std::nullopt);
    const QByteArray text = readAll(path);

    // Every slash escaped, as the system's JSON writer leaves them.
    EXPECT_TRUE(text.contains(R"("path": "~\/Library\/Caches\/com.apple.Safari")")) << text.constData();
    EXPECT_TRUE(text.contains(R"("path": "\/private\/var\/log")"));
    EXPECT_FALSE(text.contains("~/"));
    EXPECT_FALSE(text.contains("limitReached"));
    // Keys in alphabetical order in every object.
    EXPECT_LT(text.indexOf("\"issues\""), text.indexOf("\"rows\""));
    // Rows are the objects with these keys, so the first hits both lie in the first row although
    // the issues come earlier in the text.
    EXPECT_LT(text.indexOf("\"bytes\""), text.indexOf("\"owner\""));
    EXPECT_LT(text.indexOf("\"section\""), text.indexOf("\"selected\""));

    const QJsonObject audit = QJsonDocument::fromJson(text).object();
    const QJsonArray rows = audit.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    // The file identity and the app identifier of the candidate have no key here: a row holds just
    // these eight.
    EXPECT_EQ(first.keys(),
              (QStringList{"bytes", "owner", "partial", "path", "safety", "section", "selected", "title"}));
    EXPECT_EQ(first.value(QStringLiteral("path")).toString(), QStringLiteral("~/Library/Caches/com.apple.Safari"));
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("Safari"));
    EXPECT_EQ(first.value(QStringLiteral("section")).toString(), QStringLiteral("App caches"));
    EXPECT_EQ(first.value(QStringLiteral("safety")).toString(), QStringLiteral("Safe"));
    EXPECT_EQ(first.value(QStringLiteral("bytes")).toInteger(), 9'007'199'254'740'993LL);
    EXPECT_TRUE(text.contains("9007199254740993"));
    EXPECT_EQ(first.value(QStringLiteral("selected")), QJsonValue(true));
    EXPECT_EQ(first.value(QStringLiteral("partial")), QJsonValue(false));
    EXPECT_EQ(first.value(QStringLiteral("owner")).toString(), QStringLiteral("Safari"));

    const QJsonObject second = rows[1].toObject();
    // A row without an owner drops the key altogether instead of writing null.
    EXPECT_FALSE(second.contains(QStringLiteral("owner")));
    EXPECT_EQ(second.value(QStringLiteral("path")).toString(), QStringLiteral("/private/var/log"));
    EXPECT_EQ(second.value(QStringLiteral("safety")).toString(), QStringLiteral("Manage separately"));
    EXPECT_EQ(second.value(QStringLiteral("selected")), QJsonValue(false));
    EXPECT_EQ(second.value(QStringLiteral("partial")), QJsonValue(true));

    const QJsonArray issues = audit.value(QStringLiteral("issues")).toArray();
    ASSERT_EQ(issues.size(), 2);
    // Reading the issue back has to give an equal record, so writer and reader must change
    // together.
    EXPECT_EQ(CleanScanIssue::fromJson(issues[0].toObject()), report.issues[0]);
    // With no domain and no code, those two keys are left out and three remain.
    EXPECT_EQ(issues[1].toObject().keys(), (QStringList{"path", "phase", "reason"}));
}

TEST(CleanScanAudit, ReplacesAnOldFileAndFailsWithoutLeavingAnythingBehind) {
    TempHome home;
    const QString path = home.file(QStringLiteral("audit.json"));
    testsupport::writeFile(path, "old");
    ASSERT_EQ(CleanReport{}.writeAudit(path, {}), std::nullopt);
    EXPECT_TRUE(QJsonDocument::fromJson(readAll(path)).isObject());

    const QString missingFolder = home.file(QStringLiteral("missing"));
    EXPECT_NE(CleanReport{}.writeAudit(missingFolder + QStringLiteral("/audit.json"), {}), std::nullopt);
    EXPECT_FALSE(QFile::exists(missingFolder));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show
    // up. Only the file from the successful write may remain.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"audit.json"});
}

}  // namespace
