/*
 * Checks how launch jobs are found in the user's agents folder and in the shared agents and
 * daemons folders, and turned into records with a label, scope and program. The fixture puts the
 * user's folder in a temporary home and the other two below a faked system root. Each test writes
 * property lists there, runs the discovery and compares the records, flattened to one string each,
 * in order. The tests cover the fields read, the files passed over and the sorting.
 */
#include "services/startup_record.h"

#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using platform::PlistArray;
using platform::PlistValue;
using testsupport::plistDict;

PlistValue str(const char* text) { return PlistValue{QString::fromUtf8(text)}; }

// Moves the system root for the length of one test. The root is process-wide state, so the
// destructor must reset it or later tests would look in a folder that is gone.
class StartupRecordTest : public ::testing::Test {
protected:
    StartupRecordTest() { platform::testing::setSystemRoot(system); }
    ~StartupRecordTest() override { platform::testing::setSystemRoot(QString()); }

    QString userAgents(const QString& name) const { return home.file(QStringLiteral("Library/LaunchAgents/") + name); }
    QString sharedAgents(const QString& name) const { return system + QStringLiteral("/Library/LaunchAgents/") + name; }
    QString daemons(const QString& name) const { return system + QStringLiteral("/Library/LaunchDaemons/") + name; }

    // Joins the three fields with bars, so a failed comparison shows whole records and their order
    // at once.
    static QString row(const StartupRecord& record) {
        return record.label + u'|' + record.scope + u'|' + record.program;
    }

    testsupport::TempHome home;
    // Must stay below the home member: members are initialised in the order of declaration, and
    // this one is built from the home's root.
    QString system = home.root() + QStringLiteral("/system");
};

TEST_F(StartupRecordTest, ReadsLabelScopeAndProgram) {
    // With no Program key, the first of the ProgramArguments is the program, and "--serve" is
    // dropped.
    testsupport::writeFile(
        userAgents(QStringLiteral("com.example.plist")),
        testsupport::encodeXmlPlist(plistDict({
            {QStringLiteral("Label"), str("com.example")},
            {QStringLiteral("ProgramArguments"), PlistValue{PlistArray{str("/usr/local/bin/ex"), str("--serve")}}},
        })));
    // A Program that is not a string is passed over, and the search goes on to BundleProgram. The
    // file is a binary property list, so that form is read too.
    testsupport::writeFile(userAgents(QStringLiteral("bundle.plist")),
                           testsupport::encodeBinaryPlist(plistDict({
                               {QStringLiteral("Label"), str("com.example.bundle")},
                               {QStringLiteral("Program"), PlistValue{std::int64_t{42}}},
                               {QStringLiteral("BundleProgram"), str("Contents/MacOS/helper")},
                           })));
    // One item that is not a string spoils the whole argument list: "/bin/a" is not taken, and the
    // program shows as a dash.
    testsupport::writeFile(
        userAgents(QStringLiteral("mixed.plist")),
        testsupport::encodeXmlPlist(plistDict({
            {QStringLiteral("Label"), str("com.example.mixed")},
            {QStringLiteral("ProgramArguments"), PlistValue{PlistArray{str("/bin/a"), PlistValue{true}}}},
        })));
    // Covers two things in one file: the old text form of property lists, and a name starting with
    // a dot, which does not hide a job.
    testsupport::writeFile(userAgents(QStringLiteral(".hidden.plist")),
                           "{ Label = com.example.old; Program = \"/usr/bin/old\"; }");
    testsupport::writeFile(
        sharedAgents(QStringLiteral("label-only.plist")),
        testsupport::encodeXmlPlist(plistDict({{QStringLiteral("Label"), str("com.example.labelonly")}})));
    testsupport::writeFile(daemons(QStringLiteral("daemon.plist")),
                           testsupport::encodeXmlPlist(plistDict({
                               {QStringLiteral("Label"), str("com.example.daemon")},
                               {QStringLiteral("Program"), str("/usr/libexec/daemon")},
                           })));

    QStringList rows;
    for (const auto& record : StartupRecord::discover()) rows << row(record);
    // The order follows the labels across all three folders, which is why the daemon stands
    // between two user agents.
    EXPECT_EQ(rows, (QStringList{
                        "com.example|User agent|/usr/local/bin/ex",
                        "com.example.bundle|User agent|Contents/MacOS/helper",
                        "com.example.daemon|System daemon|/usr/libexec/daemon",
                        "com.example.labelonly|Shared agent|–",
                        "com.example.mixed|User agent|–",
                        "com.example.old|User agent|/usr/bin/old",
                    }));
    const auto records = StartupRecord::discover();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records[0].path, userAgents(QStringLiteral("com.example.plist")));
    // The path serves as the id. Labels could not, since two files may carry the same one.
    EXPECT_EQ(records[0].id(), records[0].path);
}

TEST_F(StartupRecordTest, PassesOverWhatIsNoLaunchJob) {
    // Most of the files below reuse this valid job, so only their name or kind can be what rules
    // them out. If one were let in, it would show as an additional "kept" row.
    const QByteArray job = testsupport::encodeXmlPlist(plistDict({{QStringLiteral("Label"), str("kept")}}));
    testsupport::writeFile(userAgents(QStringLiteral("kept.plist")), job);
    // The extension is matched with its case, so the upper-case form does not count.
    testsupport::writeFile(userAgents(QStringLiteral("x.PLIST")), job);
    testsupport::writeFile(userAgents(QStringLiteral("noextension")), job);
    testsupport::makeFolder(userAgents(QStringLiteral("y.plist")));
    // A valid property list is not enough: the top level must be a dictionary, and its Label must
    // be a string, as the next file shows.
    testsupport::writeFile(userAgents(QStringLiteral("array.plist")),
                           testsupport::encodeXmlPlist(PlistValue{PlistArray{str("Label")}}));
    testsupport::writeFile(
        userAgents(QStringLiteral("numbered.plist")),
        testsupport::encodeXmlPlist(plistDict({{QStringLiteral("Label"), PlistValue{std::int64_t{1}}}})));
    // Half of the text no longer parses, and the file is dropped without disturbing the others.
    testsupport::writeFile(userAgents(QStringLiteral("damaged.plist")), job.left(job.size() / 2));
    testsupport::makeSymlink(QStringLiteral("/nonexistent.plist"), userAgents(QStringLiteral("dangling.plist")));
    // A pipe would hold a plain read for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(userAgents(QStringLiteral("pipe.plist"))).constData(), 0600), 0);

    // The size limit: one byte under a million is read, a million is not.
    // The text stays a valid job either way, padded with white space.
    auto padded = [](const char* label, qsizetype size) {
        QByteArray text = testsupport::encodeXmlPlist(plistDict({{QStringLiteral("Label"), str(label)}}));
        return text + QByteArray(size - text.size(), ' ');
    };
    testsupport::writeFile(sharedAgents(QStringLiteral("under.plist")), padded("under", 999999));
    testsupport::writeFile(sharedAgents(QStringLiteral("limit.plist")), padded("limit", 1000000));
    // A link is judged by its own size and its target read under the same cap.
    testsupport::makeSymlink(sharedAgents(QStringLiteral("limit.plist")), sharedAgents(QStringLiteral("link.plist")));
    // This link leads to a small valid job, so it is read and gives a second "kept" row, with the
    // scope of the folder the link is in and not that of its target.
    testsupport::makeSymlink(userAgents(QStringLiteral("kept.plist")), sharedAgents(QStringLiteral("alias.plist")));

    QStringList rows;
    for (const auto& record : StartupRecord::discover()) rows << row(record);
    EXPECT_EQ(rows, (QStringList{"kept|User agent|–", "kept|Shared agent|–", "under|Shared agent|–"}));
}

// Digits are compared as numbers and case is ignored: job1, Job2, job10. A plain comparison of
// characters would put "Job2" first and "same" last.
TEST_F(StartupRecordTest, SortsByLabelInFinderOrderKeepingFolderOrderForTies) {
    auto job = [](const char* label) {
        return testsupport::encodeXmlPlist(plistDict({{QStringLiteral("Label"), str(label)}}));
    };
    testsupport::writeFile(daemons(QStringLiteral("a.plist")), job("job10"));
    testsupport::writeFile(daemons(QStringLiteral("b.plist")), job("Job2"));
    testsupport::writeFile(daemons(QStringLiteral("c.plist")), job("job1"));
    testsupport::writeFile(daemons(QStringLiteral("same.plist")), job("same"));
    // The daemon with this label was written first, yet the user agent is expected ahead of it.
    // Equal labels keep the order in which the folders are read, user before system, and not the
    // order of creation.
    testsupport::writeFile(userAgents(QStringLiteral("same.plist")), job("same"));
    // No shared agents folder at all.

    QStringList rows;
    for (const auto& record : StartupRecord::discover()) rows << record.label + u'|' + record.scope;
    EXPECT_EQ(rows, (QStringList{"job1|System daemon", "Job2|System daemon", "job10|System daemon", "same|User agent",
                                 "same|System daemon"}));
}

}  // namespace
