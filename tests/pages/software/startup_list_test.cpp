/*
 * Checks the rules behind the startup list without a window: what a search keeps, when a program
 * counts as missing, which scope may be trashed, and how items are told apart by name. The tests
 * hand made-up records or paths to the StartupList functions and compare the plain values that
 * come back, mostly through tables of cases. The missing-program test also needs real files and
 * links, which it makes in a temporary folder; the other tests work on values in memory.
 */
#include "pages/software/startup_list.h"

#include "platform/file_name.h"
#include "tests/support/fixture_tree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The path is built from the label and stays in the user's LaunchAgents folder whatever scope is
// given, so a "System daemon" record made here differs from a user agent in its scope alone.
StartupRecord record(const QString& label, const QString& scope = QStringLiteral("User agent"),
                     const QString& program = QStringLiteral("/bin/sh")) {
    return StartupRecord{QStringLiteral("/home/u/Library/LaunchAgents/") + label + QStringLiteral(".plist"), label,
                         scope, program};
}

// Keeps the order of the records, so a comparison with the expected labels checks order as well as
// content.
QStringList labels(const QList<StartupRecord>& records) {
    QStringList shown;
    for (const StartupRecord& r : records) shown << r.label;
    return shown;
}

TEST(StartupListTest, TheSearchLooksAtTheLabelOnlyWithCaseIgnored) {
    // The fields differ on purpose: "helper" occurs in the last program but in no label, so a
    // search that read programs would be caught. The accented label checks that case is ignored
    // beyond ASCII.
    const QList<StartupRecord> records{
        record(QStringLiteral("com.example.updater"), QStringLiteral("User agent"),
               QStringLiteral("/Applications/Gone.app/Contents/MacOS/Gone")),
        record(QStringLiteral("com.école.Sync"), QStringLiteral("Shared agent"), QStringLiteral("/usr/bin/sync")),
        record(QStringLiteral("org.example.shell"), QStringLiteral("System daemon"), QStringLiteral("shell-helper")),
    };
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"", {"com.example.updater", "com.école.Sync", "org.example.shell"}},
        {"UPDATE", {"com.example.updater"}},
        {"EXAMPLE", {"com.example.updater", "org.example.shell"}},
        {"ÉCOLE.s", {"com.école.Sync"}},
        {"shell", {"org.example.shell"}},
        // Neither the path, nor the scope, nor the program is searched.
        {"LaunchAgents", {}},
        {"plist", {}},
        {"agent", {}},
        {"daemon", {}},
        {"/usr/bin", {}},
        {"helper", {}},
        {"updater ", {}},
    };
    // The whole search text must occur as one run: "ÉCOLE.s" matches "école.S" across the dot,
    // while "updater " finds nothing because its trailing space is not trimmed.
    for (const auto& c : cases) {
        EXPECT_EQ(labels(StartupList::filtered(records, QString::fromUtf8(c.search))), c.expected) << c.search;
    }
}

TEST(StartupListTest, OnlyAnAbsoluteProgramWithNothingAtItsPathIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    testsupport::writeFile(root + QStringLiteral("/tool"));
    testsupport::makeFolder(root + QStringLiteral("/Tool.app"));
    // The link is the second argument, its target the first. "linked" leads to a file and is
    // present; "dangling" exists as a link but leads to nothing, so it counts as missing.
    testsupport::makeSymlink(root + QStringLiteral("/tool"), root + QStringLiteral("/linked"));
    testsupport::makeSymlink(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling"));
    // A file name that is not UTF-8 reaches the system as its own bytes.
    const QByteArray oddName = platform::fileNameBytes(root) + "/caf\xe9";
    // Opened through the system call with raw bytes, since a lone 0xE9 is not valid UTF-8 and
    // would not survive an ordinary conversion to QString.
    const int fd = ::open(oddName.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // A relative name, the dash shown for an item without a program, and an empty text give no
    // absolute path to look at, so none of them is reported as missing.
    const struct {
        QString program;
        bool missing;
    } cases[] = {
        {root + QStringLiteral("/tool"), false},
        {root + QStringLiteral("/Tool.app"), false},
        {root + QStringLiteral("/linked"), false},
        {platform::fileNameText(oddName), false},
        {root + QStringLiteral("/gone"), true},
        {root + QStringLiteral("/dangling"), true},
        {QStringLiteral("/Applications/Gone.app/Contents/MacOS/Gone"), true},
        {QStringLiteral("tool-that-does-not-exist"), false},
        {QStringLiteral("–"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(StartupList::programMissing(c.program), c.missing) << c.program.toStdString();
    // Qt cannot name this file to remove it with the folder.
    ::unlink(oddName.constData());
}

TEST(StartupListTest, OnlyTheExactUserAgentScopeMayBeTrashed) {
    // The scope is compared as it stands: a lower-case "u" or one trailing space is enough to
    // refuse the removal, and so is an empty scope.
    const struct {
        const char* scope;
        bool removable;
    } cases[] = {{"User agent", true},     {"Shared agent", false}, {"System daemon", false},
                 {"user agent", false},    {"User agent ", false},  {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(StartupList::removable(record(QStringLiteral("a"), QString::fromUtf8(c.scope))), c.removable)
            << c.scope;
}

// A row's buttons are named after its label as the row shows it; a label
// that two records share (an agent installed for the user and for all
// users) takes the row's second line too, so that no two buttons share a
// name.
TEST(StartupListTest, ItemNamesAreTheShownLabelsMadeDistinctByTheSecondLine) {
    const QList<StartupRecord> records = {
        record(QStringLiteral("com.example.keystone.agent")),
        record(QStringLiteral("com.example.keystone.agent"), QStringLiteral("Shared agent"),
               QStringLiteral("/opt/keystone")),
        record(QStringLiteral("rtl\u202Egpj.agent")),
        record(QStringLiteral("org.example.shell")),
    };
    EXPECT_EQ(StartupList::itemNames(records),
              (QStringList{QStringLiteral("com.example.keystone.agent · User agent · /bin/sh"),
                           QStringLiteral("com.example.keystone.agent · Shared agent · /opt/keystone"),
                           QStringLiteral("rtl\\u202egpj.agent"), QStringLiteral("org.example.shell")}));
}

}  // namespace
