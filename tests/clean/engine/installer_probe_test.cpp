/*
 * Checks which files the installer probe records, and under which source name, by writing a file
 * tree into a temp home and running `Probes::installers` on a fresh `Discovery`. The fixture moves
 * the system root and clears the XDG variables, so the folders searched are the ones the test
 * created. Zip archives are judged by a listing, which a fake process runner supplies by file
 * name. That fake has to stay alive while the probe runs, because the runner it installs points
 * back to it. The last test feeds listings straight to `listingHoldsInstaller`, with no files
 * involved.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/installer_files.h"

#include "platform/process.h"
#include "platform/system_root.h"
#include "services/storage.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

// What each archive's listing prints, by the archive's file name; an
// archive not named here cannot be read.
class FakeZipinfo {
public:
    // The runner captures `this`, so the object must stay where it is while installed. Argument 1
    // of a request is taken as the archive path and looked up by its last component; a name
    // without a listing gets exit status 9, as an unreadable archive would.
    explicit FakeZipinfo(QHash<QString, QByteArray> listings) : listings_(std::move(listings)) {
        platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
            requests.append(request);
            const QString archive = Storage::lastPathComponent(request.arguments.value(1));
            if (!listings_.contains(archive)) return platform::ProcessResult{"zipinfo: cannot find zipfile", 9, {}};
            return platform::ProcessResult{listings_.value(archive), 0, {}};
        });
    }
    // Clearing the runner here keeps a later process request from reaching a destroyed object.
    ~FakeZipinfo() { platform::testing::clearProcessRunner(); }

    // Filled before the lookup, so requests for unreadable archives are counted too.
    QList<platform::ProcessRequest> requests;

private:
    QHash<QString, QByteArray> listings_;
};

// Source names of the recorded installers, by path.
QHash<QString, QString> typesByPath(const Discovery& discovery) {
    // Two rules for the same path would collapse into one entry here, which is why the first test
    // also compares the number of rules with the size of this hash. A rule without a type maps to
    // an empty string.
    QHash<QString, QString> types;
    for (const CleanRule& rule : discovery.rules) types.insert(rule.url, rule.type.value_or(QString()));
    return types;
}

// Holds the surroundings that each probe test needs. `TearDown` runs before the members are
// destroyed, so the system root is put back while the temp folder still exists.
class InstallerProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        systemRoot = home.root() + QStringLiteral("/system");
        testsupport::makeFolder(systemRoot);
        platform::testing::setSystemRoot(systemRoot);
        // Values inherited from the session running the tests could send the probe to folders
        // outside the temp home. A test that wants one of them sets it afterwards.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) environment.unset(name);
    }
    void TearDown() override { platform::testing::setSystemRoot(QString()); }

    // The shared folder belongs to the system root and not to the home, so its paths are built
    // from there.
    QString shared(const QString& relative) const { return systemRoot + QStringLiteral("/Users/Shared/") + relative; }

    TempHome home;
    QString systemRoot;
    testsupport::ScopedEnvironment environment{"XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
};

TEST_F(InstallerProbeTest, FindsInstallersInTheUsualFoldersAsDeepAsEachAllows) {
    FakeZipinfo zipinfo({});
    // The order matters, since the expected types below refer to these entries by index. Downloads
    // is searched one folder down (x/tool.pkg) and Shared two (x/y/tool.pkg). Setup.DMG shows that
    // the extension is matched without regard to case.
    const QStringList found{
        home.file(QStringLiteral("Downloads/Setup.DMG")),
        home.file(QStringLiteral("Downloads/x/tool.pkg")),
        home.file(QStringLiteral("Desktop/disc.iso")),
        home.file(QStringLiteral("Documents/old/suite.mpkg")),
        home.file(QStringLiteral("Library/Caches/Homebrew/downloads/abc--tool.xip")),
        home.file(QStringLiteral("Downloads/Telegram Desktop/t.dmg")),
        shared(QStringLiteral("x/y/tool.pkg")),
    };
    // These fail on depth, on lying inside an app bundle, on the extension or on a hidden name.
    // The Homebrew folder is not searched below its top level, so sub/deep.dmg is passed over
    // there although one folder down would do in Downloads.
    const QStringList ignored{
        home.file(QStringLiteral("Downloads/x/y/tool.pkg")),
        home.file(QStringLiteral("Downloads/Tool.app/Contents/inner.pkg")),
        home.file(QStringLiteral("Downloads/notes.txt")),
        home.file(QStringLiteral("Downloads/.hidden.dmg")),
        home.file(QStringLiteral("Library/Caches/Homebrew/downloads/sub/deep.dmg")),
        shared(QStringLiteral("x/y/z/tool.pkg")),
    };
    // The content is plain text, so a match here can rest only on name and place.
    for (const QString& path : found + ignored) testsupport::writeFile(path, "installer");
    // The target is itself an installer that is found in Downloads. Following this link would list
    // the same file a second time under Desktop.
    testsupport::makeSymlink(home.file(QStringLiteral("Downloads/Setup.DMG")),
                             home.file(QStringLiteral("Desktop/linked.dmg")));
    // This folder is outside the home and can be reached only through the link in Downloads, so
    // finding far.pkg would mean that the walk had followed a linked folder.
    testsupport::makeFolder(home.root() + QStringLiteral("/elsewhere"));
    testsupport::writeFile(home.root() + QStringLiteral("/elsewhere/far.pkg"));
    testsupport::makeSymlink(home.root() + QStringLiteral("/elsewhere"), home.file(QStringLiteral("Downloads/linked")));

    Discovery discovery;
    CleanScanner::Probes::installers(discovery);

    const QHash<QString, QString> types = typesByPath(discovery);
    // Comparing the whole map catches extra paths as well as absent ones, so the `ignored` list
    // needs no loop of its own.
    EXPECT_EQ(types, (QHash<QString, QString>{
                         {found[0], QStringLiteral("Installers · Downloads")},
                         {found[1], QStringLiteral("Installers · Downloads")},
                         {found[2], QStringLiteral("Installers · Desktop")},
                         {found[3], QStringLiteral("Installers · Documents")},
                         {found[4], QStringLiteral("Installers · Homebrew")},
                         {found[5], QStringLiteral("Installers · Telegram")},
                         {found[6], QStringLiteral("Installers · Shared")},
                     }));
    // The Telegram folder lies one level inside Downloads, within reach of that search too. Equal
    // sizes show that t.dmg was recorded once, and its type shows that the Telegram source won.
    EXPECT_EQ(discovery.rules.size(), types.size());
    for (const CleanRule& rule : discovery.rules) {
        EXPECT_EQ(rule.title, Storage::lastPathComponent(rule.url));
        EXPECT_EQ(rule.group, CleanGroup::installers);
        EXPECT_EQ(rule.safety, CleanSafety::review);
        EXPECT_EQ(rule.bundleID, std::nullopt);
        EXPECT_EQ(rule.validation, CleanRule::Validation{CleanRule::File{}});
    }
    // The tree holds no zip archive, so no process may be started. The fake would have recorded an
    // attempt.
    EXPECT_TRUE(zipinfo.requests.isEmpty());
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST_F(InstallerProbeTest, LinuxPackagesInTheUsersOwnFoldersByTheSameRules) {
    FakeZipinfo zipinfo({});
    // The user's own folder names replace the English ones, with `$HOME` expanded and the accented
    // letters read as UTF-8. Documents has no entry here and keeps its usual name.
    testsupport::writeFile(home.file(QStringLiteral(".config/user-dirs.dirs")),
                           "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    // With the cache home moved to ~/cache, Homebrew's downloads are expected in
    // cache/Homebrew/downloads.
    environment.set("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("cache"))));
    const QStringList found{
        home.file(QStringLiteral("Téléchargements/tool_1.0_amd64.deb")),
        home.file(QStringLiteral("Téléchargements/x/Tool.AppImage")),
        home.file(QStringLiteral("Bureau/tool.rpm")),
        home.file(QStringLiteral("Documents/a/app.flatpakref")),
        home.file(QStringLiteral("Downloads/old.snap")),  // the English folder stays looked at
        home.file(QStringLiteral("cache/Homebrew/downloads/abc--tool.flatpak")),
        home.file(QStringLiteral("Téléchargements/Telegram Desktop/t.deb")),
    };
    // A renamed folder keeps the same depth limit, so x/y/deep.deb is too far down. The .tar.gz
    // file has no installer extension, and Music is not one of the searched folders.
    const QStringList ignored{
        home.file(QStringLiteral("Téléchargements/x/y/deep.deb")),
        home.file(QStringLiteral("Téléchargements/tool.tar.gz")),
        home.file(QStringLiteral("Music/song.deb")),
    };
    for (const QString& path : found + ignored) testsupport::writeFile(path, "installer");

    Discovery discovery;
    CleanScanner::Probes::installers(discovery);

    // Entries 0 and 4 lie in different folders but share the Downloads source name: the label
    // follows the folder's role and not its name on disk.
    EXPECT_EQ(typesByPath(discovery), (QHash<QString, QString>{
                                          {found[0], QStringLiteral("Installers · Downloads")},
                                          {found[1], QStringLiteral("Installers · Downloads")},
                                          {found[2], QStringLiteral("Installers · Desktop")},
                                          {found[3], QStringLiteral("Installers · Documents")},
                                          {found[4], QStringLiteral("Installers · Downloads")},
                                          {found[5], QStringLiteral("Installers · Homebrew")},
                                          {found[6], QStringLiteral("Installers · Telegram")},
                                      }));
}

TEST_F(InstallerProbeTest, ZipArchivesCountWhenTheirTopLevelHoldsAnInstaller) {
    // Fifty harmless names use up the part of a listing that is examined, so the app that follows
    // them in late.zip is name 51 and must not count.
    QByteArray fiftyDocuments;
    for (int i = 0; i < 50; ++i) fiftyDocuments += "docs/page" + QByteArray::number(i) + ".txt\n";
    // In package.ZIP the installer is the second name and in capitals, and still counts. In
    // nested.zip the app sits below docs/, so the first component of its path is no installer.
    // broken.zip is left out on purpose and gets the failure status.
    FakeZipinfo zipinfo({
        {QStringLiteral("app.zip"), "Tool.app/\nTool.app/Contents/Info.plist\n"},
        {QStringLiteral("late.zip"), fiftyDocuments + "Tool.app/Contents/Info.plist\n"},
        {QStringLiteral("package.ZIP"), "README\nInstaller.PKG\n"},
        {QStringLiteral("nested.zip"), "docs/Tool.app/Contents/Info.plist\n"},
    });
    // The bytes in these files do not matter, because the fake answers by name.
    for (const char* name : {"app.zip", "late.zip", "package.ZIP", "nested.zip", "broken.zip"})
        testsupport::writeFile(home.file(QStringLiteral("Downloads/") + QString::fromUtf8(name)), "PK");

    Discovery discovery;
    CleanScanner::Probes::installers(discovery);

    const QHash<QString, QString> types = typesByPath(discovery);
    // late.zip, nested.zip and broken.zip have to be absent: a listing that fails gives no rule,
    // just like one that holds no installer.
    EXPECT_EQ(QSet<QString>(types.keyBegin(), types.keyEnd()),
              (QSet<QString>{home.file(QStringLiteral("Downloads/app.zip")),
                             home.file(QStringLiteral("Downloads/package.ZIP"))}));
    // One request for each archive, including the unreadable one, so a failure is not tried again.
    ASSERT_EQ(zipinfo.requests.size(), 5);
    for (const platform::ProcessRequest& request : zipinfo.requests) {
        EXPECT_EQ(request.program, QStringLiteral("/usr/bin/zipinfo"));
        // With this option zipinfo prints bare names, one to a line, which is the form that
        // `listingHoldsInstaller` reads.
        EXPECT_EQ(request.arguments.value(0), QStringLiteral("-1"));
        EXPECT_TRUE(request.arguments.value(1).startsWith(home.file(QStringLiteral("Downloads/"))));
        // The limit applies to each archive separately, so a damaged or huge file holds up the
        // probe for two seconds at most before the next one.
        EXPECT_EQ(request.timeout, 2.0);
    }
}

TEST(InstallerFiles, ListingIsJudgedOnTheFirstComponentOfTheFirstFiftyNames) {
    struct Case {
        const char* listing;
        bool holds;
    };
    // A leading slash and blank lines are skipped before the first component is taken, so
    // "/Tool.app/Contents/MacOS/tool" is judged on "Tool.app". "Tool.application" shows that the
    // whole extension has to match, and "//" has no component to judge.
    const Case cases[] = {
        {"Tool.app/Contents/Info.plist", true},
        {"/Tool.app/Contents/MacOS/tool", true},
        {"\n\nsetup.dmg\n", true},
        {"Image.XIP", true},
        {"suite.mpkg/Contents", true},
        {"docs/Tool.app/Contents/Info.plist", false},
        {"Tool.application/x", false},
        {"//", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanScanner::listingHoldsInstaller(QString::fromUtf8(c.listing)), c.holds) << c.listing;
    }
}

}  // namespace
