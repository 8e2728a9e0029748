/*
 * Checks where platform::standardFolder and platform::standardFolderInHome place the cache,
 * config, data and user folders, using a temporary home. The fixture unsets the three XDG base
 * variables before each test, so a lookup starts from its fallback and a test then sets what it
 * needs. The first two tests compare the paths chosen from the environment and from
 * user-dirs.dirs. The last builds a small tree with links in it, points HOME at it, and runs a
 * table of rows through standardFolderInHome.
 */
#include "platform/standard_folders.h"

#include "platform/file_name.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::StandardFolder;
using testsupport::TempHome;

class StandardFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Values inherited from the session running the tests would otherwise replace the
        // fallbacks under the temporary home.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment.unset(name);
    }

    // WriteOnly truncates, so a second call replaces the earlier text whole. The file closes when
    // the helper returns, which puts the text on disk before the next lookup. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void writeUserDirs(const QString& configFolder, const QByteArray& text) {
        testsupport::makeFolder(configFolder);
        QFile file(configFolder + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
};

TEST_F(StandardFoldersTest, BaseFoldersFollowTheEnvironmentOnlyWhenAbsolute) {
    struct Case {
        StandardFolder kind;
        const char* variable;
        const char* fallback;
    };
    // Each row runs through three states of its variable: unset and relative both give the
    // fallback, and an absolute path wins.
    for (const Case& row : {Case{StandardFolder::cache, "XDG_CACHE_HOME", ".cache"},
                            Case{StandardFolder::config, "XDG_CONFIG_HOME", ".config"},
                            Case{StandardFolder::data, "XDG_DATA_HOME", ".local/share"}}) {
        SCOPED_TRACE(row.variable);
        EXPECT_EQ(platform::standardFolder(row.kind), home.file(QString::fromUtf8(row.fallback)));
        environment.set(row.variable, "relative/folder");
        EXPECT_EQ(platform::standardFolder(row.kind), home.file(QString::fromUtf8(row.fallback)));
        // The doubled and the trailing slash must both go: "/moved//here/" comes back as
        // "/moved/here". The folder isn't created here, so the answer can't depend on its
        // existing.
        environment.set(row.variable, QFile::encodeName(home.root() + QStringLiteral("/moved//here/")));
        EXPECT_EQ(platform::standardFolder(row.kind), home.root() + QStringLiteral("/moved/here"));
        environment.unset(row.variable);
    }
}

TEST_F(StandardFoldersTest, UserFoldersComeFromUserDirsElseTheEnglishNames) {
    EXPECT_EQ(platform::standardFolder(StandardFolder::downloads), home.file(QStringLiteral("Downloads")));
    EXPECT_EQ(platform::standardFolder(StandardFolder::desktop), home.file(QStringLiteral("Desktop")));
    EXPECT_EQ(platform::standardFolder(StandardFolder::documents), home.file(QStringLiteral("Documents")));

    // The file is read from the config folder wherever that is.
    const QString config = home.root() + QStringLiteral("/config");
    // Stays set for the rest of the test, so both versions of the file are found through it.
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(config));
    writeUserDirs(config, QByteArrayLiteral("# written by xdg-user-dirs-update\n"
                                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                            "XDG_DOWNLOAD_DIR=\"/srv/downloads/\"\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"));
    EXPECT_EQ(platform::standardFolder(StandardFolder::desktop), home.file(QStringLiteral("Schreibtisch")));
    EXPECT_EQ(platform::standardFolder(StandardFolder::downloads), QStringLiteral("/srv/downloads"));
    // Set to the home itself: switched off, so the English name stands.
    EXPECT_EQ(platform::standardFolder(StandardFolder::documents), home.file(QStringLiteral("Documents")));

    // Values that are neither quoted nor a "$HOME" or absolute path are ignored.
    writeUserDirs(config, QByteArrayLiteral("XDG_DESKTOP_DIR=$HOME/Bureau\nXDG_DOWNLOAD_DIR=\"Downloads2\"\n"));
    // Bureau fails for want of quotes, Downloads2 because it is quoted but relative. The lookup
    // must also notice the rewritten file: an answer kept from the first version would still be
    // Schreibtisch.
    EXPECT_EQ(platform::standardFolder(StandardFolder::desktop), home.file(QStringLiteral("Desktop")));
    EXPECT_EQ(platform::standardFolder(StandardFolder::downloads), home.file(QStringLiteral("Downloads")));
}

// A home behind a link, as /home -> var/home lays it out: whichever way
// HOME and the folder are spelled, a folder whose real place lies in the
// home is given there, and one whose real place lies outside it is not.
TEST_F(StandardFoldersTest, AFolderInTheHomeIsFoundThroughEitherSpellingOfTheHome) {
    // Expected paths are compared as text with real places, so the root is resolved first; a
    // temporary folder that itself lies behind a link would otherwise fail every row that expects
    // a resolved path.
    const QString root = platform::resolvedFileName(home.root()).value_or(home.root()) + QStringLiteral("/sys");
    for (const char* folder : {"var/home/u/.cache", "var/home/u/.config", "var/home/u/.local/share",
                               "var/home/v/.config", "elsewhere/cache"})
        testsupport::makeFolder(root + u'/' + QString::fromUtf8(folder));
    // Relative targets start from the folder holding the link: home leads to var/home beside it,
    // and three steps up from var/home/v reach the root, then elsewhere/cache.
    testsupport::makeSymlink(QStringLiteral("var/home"), root + QStringLiteral("/home"));
    // v's cache folder is a link that leads out of the home.
    testsupport::makeSymlink(QStringLiteral("../../../elsewhere/cache"), root + QStringLiteral("/var/home/v/.cache"));
    testsupport::ScopedEnvironment homeVariable{"HOME"};

    // Null and empty differ here: the loop below tests isNull(), so {} means unset or no result,
    // while an empty string would be joined to the root as a path.
    struct Case {
        QString home;  // HOME, under the root
        StandardFolder kind;
        const char* variable;  // the kind's variable
        QString value;         // its value under the root; null for unset
        QString expected;      // under the root; null for none
    };
    // Three kinds, two spellings of HOME and three states of the variable make 18 rows; the edge
    // cases bring them to 25.
    std::vector<Case> cases;
    struct Base {
        StandardFolder kind;
        const char* variable;
        QString fallback;
    };
    for (const Base& base : {Base{StandardFolder::cache, "XDG_CACHE_HOME", QStringLiteral(".cache")},
                             Base{StandardFolder::config, "XDG_CONFIG_HOME", QStringLiteral(".config")},
                             Base{StandardFolder::data, "XDG_DATA_HOME", QStringLiteral(".local/share")}}) {
        const QString expected = QStringLiteral("var/home/u/") + base.fallback;
        // The expected path keeps the var/home spelling throughout. With HOME at home/u and the
        // cache variable at var/home/u/.cache, comparing the texts as prefixes would wrongly put
        // the folder outside the home.
        for (const QString& homeSpelling : {QStringLiteral("var/home/u"), QStringLiteral("home/u")}) {
            cases.push_back({homeSpelling, base.kind, base.variable, {}, expected});
            for (const QString& folderHome : {QStringLiteral("var/home/u/"), QStringLiteral("home/u/")})
                cases.push_back({homeSpelling, base.kind, base.variable, folderHome + base.fallback, expected});
        }
    }
    const QString linkedU = QStringLiteral("home/u");
    const QString linkedV = QStringLiteral("home/v");
    const QString canonicalU = QStringLiteral("var/home/u");
    const QString canonicalV = QStringLiteral("var/home/v");
    // The third and fourth rows reach the same link in v's home, once by the fallback and once by
    // the variable; v's config folder shows that the rest of that home still counts.
    const Case edges[] = {
        // Outside the home, by the variable or by a link in the home.
        {linkedU, StandardFolder::cache, "XDG_CACHE_HOME", QStringLiteral("elsewhere/cache"), {}},
        {canonicalU, StandardFolder::cache, "XDG_CACHE_HOME", QStringLiteral("elsewhere/cache"), {}},
        {linkedV, StandardFolder::cache, "XDG_CACHE_HOME", {}, {}},
        {canonicalV, StandardFolder::cache, "XDG_CACHE_HOME", QStringLiteral("home/v/.cache"), {}},
        {linkedV, StandardFolder::config, "XDG_CONFIG_HOME", {}, QStringLiteral("var/home/v/.config")},
        // The home itself is no folder in it.
        {linkedU, StandardFolder::data, "XDG_DATA_HOME", linkedU, {}},
        // Not made yet: as written.
        {linkedU, StandardFolder::config, "XDG_CONFIG_HOME", QStringLiteral("var/home/u/later"),
         QStringLiteral("var/home/u/later")},
    };
    cases.insert(cases.end(), std::begin(edges), std::end(edges));

    for (const Case& row : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("HOME %1, %2 %3")
                                    .arg(row.home, QString::fromUtf8(row.variable),
                                         row.value.isNull() ? QStringLiteral("unset") : row.value)));
        // HOME is set anew for each row, since the rows switch between u and v and between the two
        // spellings.
        homeVariable.set("HOME", QFile::encodeName(root + u'/' + row.home));
        if (row.value.isNull())
            environment.unset(row.variable);
        else
            environment.set(row.variable, QFile::encodeName(root + u'/' + row.value));
        // No result is expected as nullopt, not as an optional holding an empty path.
        const std::optional<QString> expected =
            row.expected.isNull() ? std::nullopt : std::optional(root + u'/' + row.expected);
        EXPECT_EQ(platform::standardFolderInHome(row.kind), expected);
        // The next row may use another variable and touches only its own, so this one must not
        // stay set.
        environment.unset(row.variable);
    }
}

}  // namespace
