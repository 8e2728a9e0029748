/*
 * Covers the checks made on a candidate just before it is removed, where no error means it may go
 * and a `StorageError` says why it must stay. Most tests build a candidate first, then change the
 * disk, the running apps or the open files, and check again, since the verdict has to follow the
 * present state and not the scan. `FakeTools` answers for git and lsof except in the tests that
 * run the real programs. The system root and walk fault overrides reach beyond a single test, so
 * whoever sets them also resets them.
 */
#include "clean/engine/last_checks.h"

#include "platform/directory_walk.h"
#include "platform/file_name.h"
#include "platform/system_root.h"
#include "services/system_command.h"
#include "tests/clean/engine/removal_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_printers.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using removaltest::candidateFor;
using testsupport::TempHome;

// An empty list says that nothing is open. That differs from `nullopt`, which says that the open
// files are unknown and makes the checks refuse project artifacts and the uv cache.
const std::optional<QStringList> kNothingOpen = QStringList();

// Defaults to the most permissive surroundings: no running apps, nothing open, permanent removal.
// A refusal then comes from the candidate itself. The mode is last here but second in `validate`.
std::optional<StorageError> check(const CleanCandidate& candidate, const QList<CleanActiveApp>& active = {},
                                  const std::optional<QStringList>& openFiles = kNothingOpen,
                                  CleanRemoval mode = CleanRemoval::permanent) {
    return CleanScanner::validate(candidate, mode, active, openFiles);
}

TEST(CleanLastChecks, RefusesWhatLiesOutsideTheHomeOrIsReachedThroughALink) {
    TempHome home;
    testsupport::writeFile(home.file(QStringLiteral("Library/Caches/app/cache.db")), "db");
    testsupport::writeFile(home.root() + QStringLiteral("/elsewhere/cache/x"), "x");
    // The link leads to a folder inside the home that passes under its own path, so a refusal of
    // "Linked" can only come from the link.
    testsupport::makeSymlink(home.file(QStringLiteral("Library/Caches/app")), home.file(QStringLiteral("Linked")));
    testsupport::writeFile(home.file(QStringLiteral("Library/Caches/repo/.git/objects/ab")), "obj");

    // The control case: an ordinary cache folder passes, so the refusals below are not caused by
    // the setup.
    EXPECT_EQ(check(candidateFor(home.file(QStringLiteral("Library/Caches/app")), QStringLiteral("App"))),
              std::nullopt);
    EXPECT_EQ(check(candidateFor(home.root() + QStringLiteral("/elsewhere/cache"), QStringLiteral("Out"))),
              StorageError::protected_);
    EXPECT_EQ(check(candidateFor(home.file(QStringLiteral("Linked")), QStringLiteral("Link"))),
              StorageError::protected_);
    // Here the item is a regular file and the link is one of its parent folders, so looking at the
    // last component alone would not be enough.
    EXPECT_EQ(check(candidateFor(home.file(QStringLiteral("Linked/cache.db")), QStringLiteral("Through"))),
              StorageError::protected_);
    // This folder is inside Library/Caches like the one that passed, but it lies within a
    // repository's .git folder.
    EXPECT_EQ(check(candidateFor(home.file(QStringLiteral("Library/Caches/repo/.git/objects")), QStringLiteral("Git"))),
              StorageError::protected_);
}

TEST(CleanLastChecks, RefusesWhatTheUserCouldNotHaveChosenOrARunningAppHolds) {
    TempHome home;
    const QString path = home.file(QStringLiteral("Library/Caches/com.example.app"));
    testsupport::makeFolder(path);

    // Without an identity there is nothing to compare the item on disk with, so the candidate is
    // refused although the folder exists.
    CleanCandidate unmeasured = candidateFor(path, QStringLiteral("App"));
    unmeasured.identity.reset();
    EXPECT_EQ(check(unmeasured), StorageError::protected_);

    CleanCandidate trashed = candidateFor(path, QStringLiteral("Trashed"));
    // An item that is already in the trash cannot be moved there, so the same candidate is refused
    // in one mode and passes in the other.
    trashed.rule.group = CleanGroup::trash;
    EXPECT_EQ(check(trashed, {}, kNothingOpen, CleanRemoval::trash), StorageError::protected_);
    EXPECT_EQ(check(trashed, {}, kNothingOpen, CleanRemoval::permanent), std::nullopt);

    CleanCandidate owned = candidateFor(path, QStringLiteral("Owned"));
    // The running com.example.app.agent extends the owner's identifier by a dotted part and so
    // counts as that app. com.example.other shares just the "com.example" part and does not hold
    // the item.
    owned.rule.bundleID = QStringLiteral("com.example.app");
    const QList<CleanActiveApp> helperRunning{{QStringLiteral("com.example.app.agent"), QStringLiteral("Agent")}};
    EXPECT_EQ(check(owned, helperRunning), StorageError::protected_);
    EXPECT_EQ(check(owned, {{QStringLiteral("com.example.other"), QStringLiteral("Other")}}), std::nullopt);
}

TEST(CleanLastChecks, AnItemReplacedOrGoneSinceTheScanHasChanged) {
    TempHome home;
    const QString path = home.file(QStringLiteral("Library/Caches/data.bin"));
    testsupport::writeFile(path, "old");
    // Has to be built before the swap, because it carries the identity of the old file.
    const CleanCandidate scanned = candidateFor(path, QStringLiteral("Data"));
    // The new file exists before the old one goes, so it cannot reuse its inode.
    const QString replacement = home.file(QStringLiteral("Library/Caches/new.bin"));
    testsupport::writeFile(replacement, "new");
    // The rename puts a different file at the same path. The path still exists and is still a
    // file, so only the identity can reveal the change.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(check(scanned), StorageError::changed);

    const QString gone = home.file(QStringLiteral("Library/Caches/gone"));
    testsupport::makeFolder(gone);
    const CleanCandidate vanished = candidateFor(gone, QStringLiteral("Gone"));
    // An item that has disappeared gives the same error as one that was replaced.
    ASSERT_EQ(::rmdir(QFile::encodeName(gone).constData()), 0);
    EXPECT_EQ(check(vanished), StorageError::changed);
}

// Sets up a project that its package.json confirms and a git that reports no repository, so
// neither check stands in the way unless a test changes it. What remains is the check under test.
class ProjectChecks : public ::testing::Test {
protected:
    ProjectChecks() {
        testsupport::writeFile(project + QStringLiteral("/package.json"), "{}");
        tools.answer(QStringLiteral("/usr/bin/git"),
                     "fatal: not a git repository (or any of the parent directories): .git", 128);
    }

    // The folder is made before `candidateFor` runs, so that there is something on disk to take
    // the identity from. The `Project` validation carries the project root, which the marker and
    // git checks need besides the artifact's own path.
    CleanCandidate artifact(const QString& name) {
        testsupport::makeFolder(project + u'/' + name);
        CleanCandidate candidate = candidateFor(project + u'/' + name, QStringLiteral("~/Developer/app/") + name,
                                                CleanRule::Project{project});
        candidate.rule.group = CleanGroup::developer;
        candidate.rule.safety = CleanSafety::review;
        return candidate;
    }

    TempHome home;
    // Initialised from `home`, so it must stay declared after it. The constructor body runs once
    // `tools` exists as well.
    QString project = home.file(QStringLiteral("Developer/app"));
    removaltest::FakeTools tools;
};

TEST_F(ProjectChecks, SecretsAreSearchedThroughABuildFolderButOnlyAtTheTopOfADependencyFolder) {
    const CleanCandidate dist = artifact(QStringLiteral("dist"));
    // A build folder is searched to its full depth, so a .env file two folders down is enough to
    // keep it.
    testsupport::writeFile(project + QStringLiteral("/dist/assets/deep/.env"), "TOKEN=1");
    EXPECT_EQ(check(dist), StorageError::secrets);

    // In a dependency folder the search stops at the top level, so the .env inside pkg is not
    // counted.
    const CleanCandidate modules = artifact(QStringLiteral("node_modules"));
    testsupport::writeFile(project + QStringLiteral("/node_modules/pkg/.env"), "TOKEN=1");
    EXPECT_EQ(check(modules), std::nullopt);

    // The same folder is refused once a key file lies directly in it, and the capitals show that
    // the extension is matched without regard to case.
    testsupport::writeFile(project + QStringLiteral("/node_modules/server.PEM"), "key");
    EXPECT_EQ(check(modules), StorageError::secrets);
    // The key file has to go first, or the last check would pass because of it and say nothing
    // about the .git folder.
    ASSERT_TRUE(QFile::remove(project + QStringLiteral("/node_modules/server.PEM")));
    testsupport::makeFolder(project + QStringLiteral("/node_modules/.git"));
    EXPECT_EQ(check(modules), StorageError::secrets);
}

TEST_F(ProjectChecks, AFolderTheProjectMarkersDoNotConfirmIsProtected) {
    const CleanCandidate vendor = artifact(QStringLiteral("vendor"));  // no composer.json beside it
    EXPECT_EQ(check(vendor), StorageError::protected_);
    // An empty request list shows the order of the checks: the project markers are consulted
    // first, and git is not started for a folder they do not confirm.
    EXPECT_TRUE(tools.requestsTo(QStringLiteral("/usr/bin/git")).isEmpty());
}

TEST_F(ProjectChecks, OnlyAClearNoFromGitLetsAnArtifactGo) {
    const CleanCandidate build = artifact(QStringLiteral("dist"));
    struct Case {
        QByteArray output;
        int status;
        std::optional<StorageError> result;
    };
    // Status 0 lets the artifact go when the output is empty and keeps it when a file is listed.
    // Status 128 is not enough to decide: the "not a git repository" message lets it go, while the
    // ownership error leaves the question open and counts as tracked.
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"dist/bundle.js", 0, StorageError::tracked},
        {"fatal: not a git repository (or any of the parent directories): .git", 128, std::nullopt},
        {"fatal: detected dubious ownership in repository", 128, StorageError::tracked},
    };
    for (const Case& c : cases) {
        tools.answer(QStringLiteral("/usr/bin/git"), c.output, c.status);
        EXPECT_EQ(check(build), c.result) << c.output.constData();
    }
    const QList<platform::ProcessRequest> requests = tools.requestsTo(QStringLiteral("/usr/bin/git"));
    ASSERT_FALSE(requests.isEmpty());
    // Running with -C in the project root lets git take the bare name "dist" as a path relative to
    // it. The "--" makes sure that the name is not read as an option.
    EXPECT_EQ(requests[0].arguments, (QStringList{QStringLiteral("-C"), project, QStringLiteral("ls-files"),
                                                  QStringLiteral("--"), QStringLiteral("dist")}));
    EXPECT_EQ(requests[0].timeout, 30.0);

    // This second set of tools takes over from the fixture's and has no answer for git. Failing to
    // start is treated as tracked, so the artifact stays.
    removaltest::FakeTools noGit;  // git cannot be started at all
    EXPECT_EQ(check(build), StorageError::tracked);
}

TEST_F(ProjectChecks, OpenFilesInsideKeepAnArtifactAndUnknownOpenFilesKeepEveryOne) {
    const CleanCandidate build = artifact(QStringLiteral("dist"));
    // A file inside dist keeps it. The path ending in "dis" is a leading part of the artifact's
    // path as text, yet names something else, so it does not.
    EXPECT_EQ(check(build, {}, QStringList{project + QStringLiteral("/dist/server.log")}), StorageError::inUse);
    EXPECT_EQ(check(build, {}, QStringList{project + QStringLiteral("/dis")}), std::nullopt);
    // Unknown open files are treated as if one of them were inside the artifact.
    EXPECT_EQ(check(build, {}, std::nullopt), StorageError::inUse);

    // The uv cache follows the same rule although it is not a project artifact: with the open
    // files unknown it stays, and with an empty list it may go.
    testsupport::makeFolder(home.file(QStringLiteral(".cache/uv")));
    const CleanCandidate uv = candidateFor(home.file(QStringLiteral(".cache/uv")), QStringLiteral("uv Cache"),
                                           CleanRule::UvCache{});
    EXPECT_EQ(check(uv, {}, std::nullopt), StorageError::inUse);
    EXPECT_EQ(check(uv), std::nullopt);
}

TEST(CleanLastChecks, UnreadablePartsOrAFailedListingCountAsSecrets) {
    TempHome home;
    const QString build = home.file(QStringLiteral("Developer/app/build"));
    testsupport::writeFile(build + QStringLiteral("/sub/out.o"), "o");
    const QString modules = home.file(QStringLiteral("Developer/app/node_modules"));
    testsupport::makeFolder(modules);

    // The flag selects the dependency folder search, which looks at the top level alone; a build
    // folder is passed with false and searched throughout. Both folders hold nothing secret here,
    // so later results come from the injected errors.
    EXPECT_FALSE(CleanScanner::containsProtectedProjectData(build, false));
    EXPECT_FALSE(CleanScanner::containsProtectedProjectData(modules, true));
    // A folder that cannot be listed gives true in both modes: what could not be looked at is
    // treated as secret.
    EXPECT_TRUE(CleanScanner::containsProtectedProjectData(home.file(QStringLiteral("Developer/app/missing")), true));
    EXPECT_TRUE(CleanScanner::containsProtectedProjectData(home.file(QStringLiteral("Developer/app/missing")), false));

    const std::string unreadable = QFile::encodeName(build + QStringLiteral("/sub")).toStdString();
    // The first hook can make a folder fail by returning an errno for its path, and 0 leaves the
    // others alone. It holds its own copy of the string because it is kept for later walks. The
    // error sits one level down, so a failure below the top has to carry through to the result.
    platform::testing::setWalkFaults(
        {[unreadable](std::string_view path) { return path == unreadable ? EACCES : 0; }, {}});
    EXPECT_TRUE(CleanScanner::containsProtectedProjectData(build, false));
    // An entry whose attributes cannot be read could be a folder never entered.
    const std::string object = QFile::encodeName(build + QStringLiteral("/sub/out.o")).toStdString();
    platform::testing::setWalkFaults({{}, [object](std::string_view path) { return path == object ? EIO : 0; }});
    EXPECT_TRUE(CleanScanner::containsProtectedProjectData(build, false));
    // The faults stay installed until cleared and would otherwise affect the walks of later tests.
    platform::testing::clearWalkFaults();
}

TEST(CleanLastChecks, LeftoversOfAnInstalledOrRunningAppAndUnusableSimulatorsAreProtected) {
    TempHome home;
    const QString system = home.root() + QStringLiteral("/system");
    platform::testing::setSystemRoot(system);
    // The installed app's identifier is longer than the leftover's: com.x.app.pro extends
    // com.x.app by a dotted part, which is enough to treat the leftover as still belonging to
    // something installed.
    removaltest::makeApp(system + QStringLiteral("/Applications/Pro.app"), QStringLiteral("com.x.app.pro"));
    const QString leftover = home.file(QStringLiteral("Library/Application Support/com.x.app"));
    const QString other = home.file(QStringLiteral("Library/Application Support/com.y.tool"));
    testsupport::makeFolder(leftover);
    testsupport::makeFolder(other);

    EXPECT_EQ(check(candidateFor(leftover, QStringLiteral("com.x.app"), CleanRule::Orphan{QStringLiteral("com.x.app")})),
              StorageError::protected_);
    // No installed app is related to com.y.tool, so the folder may go. The same candidate is
    // refused next, when a running helper extends its identifier, so installed and running apps
    // are both consulted.
    const CleanCandidate orphan =
        candidateFor(other, QStringLiteral("com.y.tool"), CleanRule::Orphan{QStringLiteral("com.y.tool")});
    EXPECT_EQ(check(orphan), std::nullopt);
    EXPECT_EQ(check(orphan, {{QStringLiteral("com.y.tool.helper"), QStringLiteral("Helper")}}),
              StorageError::protected_);
    // The simulator checks below do not need the substitute system, and the override must not
    // outlast the test.
    platform::testing::setSystemRoot(QString());

    const QString device = home.file(QStringLiteral("Library/Developer/CoreSimulator/Devices/D1"));
    testsupport::makeFolder(device + QStringLiteral("/data"));
    // The item to remove is the data folder, while the validation names the device folder above
    // it, where device.plist is read from.
    const CleanCandidate simulator =
        candidateFor(device + QStringLiteral("/data"), QStringLiteral("iPhone"), CleanRule::Simulator{device});
    EXPECT_EQ(check(simulator), StorageError::protected_);  // no description at all
    // Rewrites the description while the candidate stays the same, so each check below has to read
    // the state from disk again.
    const auto describe = [&](std::int64_t state) {
        testsupport::writeFile(device + QStringLiteral("/device.plist"),
                               testsupport::encodeXmlPlist(testsupport::plistDict({
                                   {QStringLiteral("state"), platform::PlistValue{state}},
                                   {QStringLiteral("name"), platform::PlistValue{QStringLiteral("iPhone 15")}},
                               })));
    };
    describe(3);  // booted
    EXPECT_EQ(check(simulator), StorageError::protected_);
    describe(1);  // shut down
    EXPECT_EQ(check(simulator), std::nullopt);
}

TEST(CleanOpenFiles, LsofFieldsGiveTheOpenPathsInOrder) {
    // Each field ends with a NUL and each group with a newline. Fields starting with "n" give
    // paths, while "p" and "f" fields are skipped, as are blank lines. A repeated path is kept
    // twice, and a bare "n" yields an empty path, so the result has five entries.
    static const char fields[] =
        "p812\0\nfcwd\0n/Users/u/x/build\0\nftxt\0n/usr/bin/node\0\np913\0\nn/Users/u/x/build/out.log\0"
        "\n\n\0n/Users/u/x/build\0\nn\0";
    // The length is given explicitly because the text contains NULs that would otherwise end it
    // after "p812". The 1 taken off is the terminator that the compiler adds to the literal.
    const QString output = QString::fromUtf8(fields, sizeof fields - 1);
    EXPECT_EQ(CleanScanner::openPathsFromLsofFields(output),
              (QStringList{QStringLiteral("/Users/u/x/build"), QStringLiteral("/usr/bin/node"),
                           QStringLiteral("/Users/u/x/build/out.log"), QStringLiteral("/Users/u/x/build"),
                           QString()}));

    // A file inside the folder makes it in use. "buil" is a leading part of the same text but not
    // a parent folder, so it must not match.
    EXPECT_TRUE(CleanScanner::isInUse(QStringLiteral("/Users/u/x/build"),
                                      QStringList{QStringLiteral("/Users/u/x/build/out.log")}));
    EXPECT_FALSE(CleanScanner::isInUse(QStringLiteral("/Users/u/x/buil"),
                                       QStringList{QStringLiteral("/Users/u/x/build/out.log")}));
    // With no list at all the answer is true, and with an empty list it is false. Callers must
    // keep the two apart.
    EXPECT_TRUE(CleanScanner::isInUse(QStringLiteral("/Users/u/x/build"), std::nullopt));
    EXPECT_FALSE(CleanScanner::isInUse(QStringLiteral("/Users/u/x/build"), QStringList()));
    // lsof's text names a folder that is not UTF-8 with U+FFFD for its bytes.
    const QString latin = platform::fileNameText(QByteArrayLiteral("/Users/u/caf\xE9/build"));
    EXPECT_TRUE(CleanScanner::isInUse(latin, QStringList{QStringLiteral("/Users/u/caf\uFFFD/build/out.log")}));
    EXPECT_FALSE(CleanScanner::isInUse(latin, QStringList{QStringLiteral("/Users/u/cafe/build/out.log")}));
}

TEST(CleanOpenFiles, AFailedLsofListsNothingAndIsNoEmptyList) {
    removaltest::FakeTools tools;
    // The output holds a readable path, but exit status 1 makes the whole listing unusable.
    // Returning the partial list would make files look closed that may be open. The length of 12
    // keeps the NULs within the array.
    tools.answer(QStringLiteral("/usr/sbin/lsof"), QByteArray("p1\0\nn/tmp/a\0", 12), 1);
    EXPECT_EQ(CleanScanner::openFilePaths(), std::nullopt);
    tools.answer(QStringLiteral("/usr/sbin/lsof"), QByteArray("p1\0\nn/tmp/a\0", 12), 0);
    EXPECT_EQ(CleanScanner::openFilePaths(), QStringList{QStringLiteral("/tmp/a")});

    const QList<platform::ProcessRequest> requests = tools.requestsTo(QStringLiteral("/usr/sbin/lsof"));
    ASSERT_EQ(requests.size(), 2);
    // -F0n asks for name fields ended by NULs, the format read by `openPathsFromLsofFields`. The
    // user filter carries this process's own user id, so the expected list is built at run time.
    EXPECT_EQ(requests[0].arguments,
              (QStringList{QStringLiteral("-w"), QStringLiteral("-n"), QStringLiteral("-P"), QStringLiteral("-b"),
                           QStringLiteral("-a"), QStringLiteral("-u"), QString::number(::getuid()),
                           QStringLiteral("-F0n")}));
    // A bounded wait keeps a stuck lsof from blocking the removal.
    EXPECT_EQ(requests[0].timeout, 20.0);
}

// The real tools of this machine, where the engine's reading of their
// output meets what they really print.
TEST(CleanLastChecksWithRealTools, LsofSeesAFileThisProcessHoldsOpen) {
    TempHome home;
    const QString path = home.file(QStringLiteral("Developer/app/build/server.log"));
    testsupport::writeFile(path, "log");
    // Has to stay open while lsof runs. It is closed when the test ends.
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    const std::optional<QStringList> open = CleanScanner::openFilePaths();
    ASSERT_TRUE(open) << "lsof failed";
    // Requires the exact path, so the home's path as the test spells it must be the one that lsof
    // prints.
    EXPECT_TRUE(open->contains(path));
    EXPECT_TRUE(CleanScanner::isInUse(home.file(QStringLiteral("Developer/app/build")), open));
}

TEST(CleanLastChecksWithRealTools, GitKeepsATrackedArtifactAndLetsOthersGo) {
    TempHome home;
    const QString project = home.file(QStringLiteral("Developer/app"));
    testsupport::writeFile(project + QStringLiteral("/package.json"), "{}");
    testsupport::writeFile(project + QStringLiteral("/dist/index.js"), "js");
    testsupport::writeFile(project + QStringLiteral("/build/out.o"), "o");
    // Builds a new candidate on each call, after the git commands before it have run.
    const auto artifact = [&](const QString& name) {
        return candidateFor(project + u'/' + name, name, CleanRule::Project{project});
    };
    EXPECT_EQ(check(artifact(QStringLiteral("dist"))), std::nullopt);  // not a repository yet

    // The status is asserted because the verdicts below would be meaningless if the setup had
    // failed.
    ASSERT_EQ(SystemCommand::run(QStringLiteral("/usr/bin/git"), {QStringLiteral("init"), QStringLiteral("-q"), project})
                  .status,
              0);
    // Adding to the index is enough for `ls-files` to list the file, so no commit is needed. Just
    // dist is added, which leaves build untracked in the same repository.
    ASSERT_EQ(SystemCommand::run(QStringLiteral("/usr/bin/git"),
                                 {QStringLiteral("-C"), project, QStringLiteral("add"), QStringLiteral("dist")})
                  .status,
              0);
    EXPECT_EQ(check(artifact(QStringLiteral("dist"))), StorageError::tracked);
    EXPECT_EQ(check(artifact(QStringLiteral("build"))), std::nullopt);
}

}  // namespace

namespace {

// Uses the real git, since a fake answer could not show that a process that hangs is really
// stopped. The check waits for git's time limit, so this test is slow by design.
TEST(CleanLastChecksGit, AGitThatHangsIsStoppedAndCountsAsTracked) {
    TempHome home;
    const QString project = home.file(QStringLiteral("Developer/app"));
    testsupport::writeFile(project + QStringLiteral("/package.json"), "{}");
    testsupport::makeFolder(project + QStringLiteral("/dist"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), project}), 0);
    // An index that is a FIFO: git waits for a writer that never comes.
    QFile::remove(project + QStringLiteral("/.git/index"));
    // `mkfifo` fails if the path exists, so an index left by `init` has to be removed first.
    // Opening a FIFO for reading blocks until a writer appears, which leaves `ls-files` stuck.
    ASSERT_EQ(::mkfifo(QFile::encodeName(project + QStringLiteral("/.git/index")).constData(), 0600), 0);
    CleanCandidate dist = candidateFor(project + QStringLiteral("/dist"), QStringLiteral("dist"),
                                       CleanRule::Project{project});
    // Matches what `ProjectChecks::artifact` sets, as this test does not use that fixture.
    dist.rule.group = CleanGroup::developer;
    dist.rule.safety = CleanSafety::review;

    // Before the time-out, this check never came back.
    EXPECT_EQ(check(dist), StorageError::tracked);
}

}  // namespace
