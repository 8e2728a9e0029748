/*
 * Checks how whitelist text becomes protected paths, and which launch agent files lead to a
 * launchctl call. Parsing and matching are tested on plain strings, while the reading tests write
 * a real file under a temporary home. One of them passes the list from patterns() on to
 * protects(), so a byte that is not UTF-8 is followed from the file to the match. The launch agent
 * test records process requests instead of running them.
 */
#include "services/launch_agents.h"
#include "services/whitelist.h"

#include "platform/file_name.h"
#include "platform/process.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(TirnWhitelist, ParsesLinesIntoAbsolutePatterns) {
    const QString home = QStringLiteral("/home/u");
    struct Case {
        QString text;
        QStringList patterns;
    };
    // Relative lines, notes and ~other give no pattern, so the third case ends empty. A # starts a
    // note only as the first character after blanks; later in a line it belongs to the path.
    // Duplicates stay, in file order.
    const Case cases[] = {
        {QStringLiteral("   ~/Projects/keep  \t"), {QStringLiteral("/home/u/Projects/keep")}},
        {QStringLiteral("~"), {home}},
        {QStringLiteral("Projects/keep\n   # a note\n~other/x\n\n"), {}},
        {QStringLiteral("/a/b # not a comment"), {QStringLiteral("/a/b # not a comment")}},
        {QStringLiteral("/one\r\n/two\r/three\u2028/four\u0085/five\x0b/six\x0c/seven\u2029/eight"),
         {QStringLiteral("/one"), QStringLiteral("/two"), QStringLiteral("/three"), QStringLiteral("/four"),
          QStringLiteral("/five"), QStringLiteral("/six"), QStringLiteral("/seven"), QStringLiteral("/eight")}},
        {QStringLiteral("/dup\n/dup\n\u3000/wide-space\u3000"),
         {QStringLiteral("/dup"), QStringLiteral("/dup"), QStringLiteral("/wide-space")}},
        // A byte-order mark that an editor wrote first is no part of the path.
        {QStringLiteral("\uFEFF~/.cache/pip\n/two"), {QStringLiteral("/home/u/.cache/pip"), QStringLiteral("/two")}},
    };
    for (const Case& c : cases) EXPECT_EQ(TirnWhitelist::parse(c.text, home), c.patterns) << qPrintable(c.text);
}

TEST(TirnWhitelist, ReadsTheHomesFileKeepingLinesThatAreNotUtf8) {
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral(".config/tirn/whitelist"));
    EXPECT_EQ(TirnWhitelist::url(), file);
    EXPECT_TRUE(TirnWhitelist::patterns().isEmpty());

    testsupport::writeFile(file, "~/keep\r\n/abs\r\n");
    EXPECT_EQ(TirnWhitelist::patterns(), (QStringList{home.path() + QStringLiteral("/keep"), QStringLiteral("/abs")}));

    // A Latin-1 line no longer drops the whole file, and still names its path.
    testsupport::writeFile(file, "/abs\n~/caf\xe9\n");
    const QStringList patterns = TirnWhitelist::patterns();
    ASSERT_EQ(patterns.size(), 2);
    EXPECT_EQ(patterns[0], QStringLiteral("/abs"));
    // The path holds the raw byte e9 and is decoded by fileNameText, so it matches only if the
    // whitelist line was decoded to the same text.
    EXPECT_TRUE(TirnWhitelist::protects(platform::fileNameText(QFile::encodeName(home.path()) + "/caf\xe9/x"),
                                        patterns));
    // U+00E9 becomes two bytes in UTF-8, c3 a9, so this names another file than the single byte e9
    // does.
    EXPECT_FALSE(TirnWhitelist::protects(home.path() + QStringLiteral("/caf\u00e9"), patterns));

    // A byte-order mark before the first line, as editors on other systems
    // write one, leaves that line's path whole.
    testsupport::writeFile(file, "\xef\xbb\xbf~/.cache/pip\n/abs\n");
    EXPECT_EQ(TirnWhitelist::patterns(), (QStringList{home.file(QStringLiteral(".cache/pip")), QStringLiteral("/abs")}));

    // A pipe or a device in the file's place reads as unreadable, at once.
    QFile::remove(file);
    // With no writer, a plain blocking open of a FIFO for reading would wait forever and hang the
    // test. The old file has to go first because mkfifo fails on an existing name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_TRUE(TirnWhitelist::patterns().isEmpty());
    QFile::remove(file);
    // /dev/zero has no end, so reading it until end of file would never return.
    testsupport::makeSymlink(QStringLiteral("/dev/zero"), file);
    EXPECT_TRUE(TirnWhitelist::patterns().isEmpty());
}

TEST(TirnWhitelist, ReadsAWhitelistWholeWhateverItsSize) {
    testsupport::TempHome home;
    // A first line that must protect, a line that begins a few bytes before
    // 64 KiB and so crosses any power-of-two piece of the read, two
    // megabytes of notes, and a last line without a line break.
    QByteArray text = "~/.npm/_cacache\n";
    // The first line takes 16 bytes, which leaves 65536 - 8 - 16 - 2 = 65510 x's; with the # and
    // the line break the text is then 65528 bytes long. The next line starts there, with its first
    // eight bytes, /srv/acr, before the 64 KiB mark.
    text += '#' + QByteArray(65536 - 8 - text.size() - 2, 'x') + '\n';
    text += "/srv/across/the/boundary\r\n";
    while (text.size() < 2 * 1024 * 1024) text += "# a note kept by hand, which protects nothing\n";
    text += "/srv/last";
    testsupport::writeFile(TirnWhitelist::url(), text);

    EXPECT_EQ(TirnWhitelist::patterns(), (QStringList{home.file(QStringLiteral(".npm/_cacache")),
                                                      QStringLiteral("/srv/across/the/boundary"),
                                                      QStringLiteral("/srv/last")}));
}

TEST(TirnWhitelist, ProtectsMatchesInsidesAndHolders) {
    struct Case {
        const char* pattern;
        const char* path;
        bool protectedPath;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true},   {"/a/b", "/a/b/c", true},     {"/a/b", "/a", true},
        {"/a/b", "/a/bc", false}, {"/x/*.log", "/x/y.log", true}, {"/x/*.log", "/x/y.log/z", true},
        {"/x/*.log", "/x/sub/y.log", true},
        {"/a/b/", "/a/b", true},  {"/a/b/", "/a", true},
        // As a careless hand writes them: slashes doubled, trailing or "/./".
        {"/a/b/", "/a/b/c", true}, {"/a//b", "/a/b/c", true}, {"/a/./b", "/a/b", true},
        {"/a/b", "/a//b/c/", true}, {"/a/b//", "/a/bc", false},
        // "/" holds every absolute path.
        {"/", "/", true}, {"/", "/home/u/.cache", true}, {"//", "/x", true}, {"/", "x", false},
        // A wildcard may lead inside: "*" matches "/" too.
        {"/x/*.log", "/x/y.txt", true}, {"/h/.cache/*.keep", "/h/.cache/a", true},
        {"/h/.cache/*/keep", "/h/.cache/prettier", true}, {"/h/.cache/*.keep", "/h/.cachet", false},
        {"/h/.cache/*.keep", "/h/other", false}, {"/h/.ca?he/x", "/h/.cache", true},
        {"/h/\\*x/*", "/h/*x/y", true}, {"/h/\\*x/*", "/h/ax", false},
        {"/a/B", "/a/b", false},  {"/a/[bc]", "/a/c", true},    {"/a/\\*", "/a/x", false},
        {"/h/.cache", "/h/.cache/x", true}, {"/h/*", "/h/.hidden", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TirnWhitelist::protects(QString::fromLatin1(c.path), {QString::fromLatin1(c.pattern)}),
                  c.protectedPath)
            << c.pattern << " vs " << c.path;
    EXPECT_FALSE(TirnWhitelist::protects(QStringLiteral("/a"), {}));
}

TEST(LaunchAgents, BootsOutOnlyTheUsersOwnAgentFiles) {
    testsupport::TempHome home;
    QList<platform::ProcessRequest> requests;
    platform::testing::setProcessRunner([&](const platform::ProcessRequest& request) {
        requests.append(request);
        return platform::ProcessResult{{}, 0, {}};
    });
    const QString agents = home.file(QStringLiteral("Library/LaunchAgents"));
    // Four of the six must be dropped: one in a subfolder, one with its ending in capitals, one
    // outside the home, and one whose name is nothing but the ending. The other two keep their
    // order.
    LaunchAgents::bootOut({agents + QStringLiteral("/x.plist"), agents + QStringLiteral("/sub/y.plist"),
                           agents + QStringLiteral("/z.PLIST"), QStringLiteral("/Library/LaunchAgents/w.plist"),
                           agents + QStringLiteral("/.plist"), agents + QStringLiteral("/v.plist")});
    // The runner refers to the local list, and clearing it before the first ASSERT means that an
    // early return cannot leave it installed for later tests.
    platform::testing::clearProcessRunner();

    ASSERT_EQ(requests.size(), 2);
    const QString domain = QStringLiteral("gui/%1").arg(::getuid());
    EXPECT_EQ(requests[0].program, QStringLiteral("/bin/launchctl"));
    EXPECT_EQ(requests[0].arguments, (QStringList{QStringLiteral("bootout"), domain, agents + QStringLiteral("/x.plist")}));
    EXPECT_EQ(requests[0].timeout, 5.0);
    EXPECT_EQ(requests[1].arguments.last(), agents + QStringLiteral("/v.plist"));
}

}  // namespace
