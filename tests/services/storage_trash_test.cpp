/*
 * Checks which items may be moved to Trash, and what the caller is told when one may not. Most
 * tests build a real file or folder, record it as a DiskEntry with its identity, and pass it to
 * Storage::validate, which returns no value for an allowed item and a StorageError for a refused
 * one. The batch tests go through Storage::trash instead, and compare the OperationResult with
 * what is left on disk. The TrashMode decides which locations count, so a path accepted in one
 * mode can be refused in another.
 */
#include "services/storage_trash.h"

#include "platform/application_bundles.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>

#include <limits>

#include <gtest/gtest.h>

namespace {

using testsupport::kDay;
constexpr char kTrashedUuid[] = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";

// QFileInfo::exists follows links and is false for a dangling one, so the second test is needed to
// see a link whose target is gone.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The texts are compared in full, and the batch tests below quote some of them again inside
// failure lines, so a change of wording has to be made in both places.
TEST(StorageErrorText, EachRefusalHasItsFixedMessage) {
    EXPECT_EQ(description(StorageError::changed),
              QStringLiteral("The item has changed since the scan. Refresh and review it again."));
    EXPECT_EQ(description(StorageError::protected_),
              QStringLiteral("This location is protected, linked, or currently in use."));
    EXPECT_EQ(
        description(StorageError::inUse),
        QStringLiteral("A running process has files open here. Stop it (for example a dev server) and try again."));
    EXPECT_EQ(description(StorageError::tracked),
              QStringLiteral("Git tracks files in this folder, so it is not a build artifact."));
    EXPECT_EQ(description(StorageError::secrets),
              QStringLiteral("Holds a repository, .env or key file, so it was kept."));
}

TEST(OperationResultMessage, CountsInTheSingularOnlyForOneAndAddsALinePerFailure) {
    struct Case {
        int completed;
        QStringList failures;
        const char* message;
    };
    // The singular depends on the completed count alone: the last row has two failures but still
    // says "1 item". Failures follow on their own lines, with no newline at the end.
    const Case cases[] = {
        {0, {}, "0 items moved to Trash."},
        {1, {}, "1 item moved to Trash."},
        {2, {}, "2 items moved to Trash."},
        {1, {QStringLiteral("a: gone"), QStringLiteral("b: kept")}, "1 item moved to Trash.\na: gone\nb: kept"},
    };
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    for (const Case& c : cases)
        EXPECT_EQ((OperationResult{c.completed, c.failures}.message()), QString::fromUtf8(c.message));
}

// A fixture home with its own Trash, a system root and an empty process
// table.
class TrashChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With this variable unset, Trash falls back to .local/share/Trash in the home, which is
        // where trashed() looks.
        environment.unset("XDG_DATA_HOME");
        platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
        // The folder is left empty, so processes that really run on the machine cannot influence a
        // check.
        testsupport::makeFolder(home.root() + QStringLiteral("/proc"));
        platform::testing::setProcessTableRoot(home.root() + QStringLiteral("/proc"));
    }
    // Replaces the paths given in SetUp while the home still exists. The members are destroyed
    // only after this returns, so the settings never point into a deleted folder.
    void TearDown() override {
        platform::testing::setProcessTableRoot(QString());
        platform::testing::setSystemRoot(QString());
    }

    QString path(const QString& relative) const { return home.file(relative); }
    // Lets a test write "/Applications/Foo.app" and get a path under the substituted system root
    // instead of the real one.
    QString system(const char* absolute) const { return platform::systemPath(QString::fromUtf8(absolute)); }
    QString trashed(const QString& name) const { return path(QStringLiteral(".local/share/Trash/files/") + name); }

    // An entry as a listing records it: the item's path, name and identity.
    static DiskEntry entryFor(const QString& itemPath) {
        DiskEntry entry;
        entry.url = itemPath;
        entry.name = Storage::lastPathComponent(itemPath);
        // The identity is read at this moment, so whatever a test does to the path afterwards
        // happens after the scan, as far as the entry knows.
        entry.identity = FileIdentity::read(itemPath);
        return entry;
    }
    // The item has to be written before entryFor runs, because the identity is read from disk. The
    // same order holds in folder().
    DiskEntry file(const QString& itemPath) {
        testsupport::writeFile(itemPath, "data");
        return entryFor(itemPath);
    }
    DiskEntry folder(const QString& itemPath) {
        testsupport::makeFolder(itemPath);
        return entryFor(itemPath);
    }
    static std::optional<StorageError> check(const DiskEntry& entry, Storage::TrashMode mode) {
        return Storage::validate(entry, mode);
    }

    testsupport::TempHome home;
    // Names both variables the tests alter: SetUp unsets the first, one test sets it again, and
    // the user-dirs test unsets the second.
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
};

TEST_F(TrashChecksTest, AnalysisActsOnlyInsideTheUsersOwnFolders) {
    using Storage::TrashMode;
    EXPECT_EQ(check(file(path(QStringLiteral("Downloads/a.zip"))), TrashMode::analysis), std::nullopt);
    EXPECT_EQ(check(folder(path(QStringLiteral("Projects/old/build"))), TrashMode::analysis), std::nullopt);
    // Each of these exists with a fresh identity, so the refusal comes from its location.
    // Downloads itself is refused although its contents are allowed, and "DownloadsOld/a" would
    // slip through if folders were compared as plain string prefixes without a separator.
    const DiskEntry refused[] = {
        folder(path(QStringLiteral("Downloads"))),
        folder(path(QStringLiteral("Documents/repo/.git/objects"))),
        folder(path(QStringLiteral("Documents/Tool.app"))),
        file(path(QStringLiteral("Documents/Tool.app/Contents/Info.plist"))),
        file(path(QStringLiteral("Desktop/.hidden"))),
        folder(path(QStringLiteral("Library/Caches/x"))),
        folder(path(QStringLiteral("DownloadsOld/a"))),
        entryFor(home.path()),
    };
    for (const DiskEntry& entry : refused)
        EXPECT_EQ(check(entry, TrashMode::analysis), StorageError::protected_) << qPrintable(entry.url);
}

TEST_F(TrashChecksTest, AnalysisActsInTheUsersFoldersAsUserDirsNamesThem) {
    using Storage::TrashMode;
    // Makes .config in the fixture home the place where user-dirs.dirs is looked up; a value
    // inherited from the real session would hide the file written next.
    environment.unset("XDG_CONFIG_HOME");
    testsupport::writeFile(path(QStringLiteral(".config/user-dirs.dirs")),
                           "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"
                           "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\nXDG_VIDEOS_DIR=\"$HOME/V\u00eddeos\"\n"
                           "XDG_MUSIC_DIR=\"$HOME/M\u00fasica\"\nXDG_PICTURES_DIR=\"$HOME/Im\u00e1genes\"\n"
                           "XDG_TEMPLATES_DIR=\"$HOME/Plantillas\"\n");
    // The last item shows that the default name Downloads stays allowed even though the file names
    // Descargas as the download folder.
    for (const char* item : {"Escritorio/nota.txt", "Documentos/informe", "Descargas/a.zip", "V\u00eddeos/clip.mp4",
                             "M\u00fasica/disco", "Im\u00e1genes/foto.png", "Downloads/b.zip"}) {
        const QString itemPath = path(QString::fromUtf8(item));
        // A dot in the relative path selects a file, otherwise a folder is made: "Descargas/a.zip"
        // becomes a file and "Documentos/informe" a folder.
        const DiskEntry entry = QString::fromUtf8(item).contains(u'.') ? file(itemPath) : folder(itemPath);
        EXPECT_EQ(check(entry, TrashMode::analysis), std::nullopt) << item;
    }
    // The rules for the default names carry over to the configured ones: the folder itself and
    // hidden items are refused. Plantillas is refused although the file names it, because being
    // listed there is not enough to make a folder allowed.
    const DiskEntry refused[] = {
        folder(path(QStringLiteral("Descargas"))),
        folder(path(QStringLiteral("Escritorio"))),
        file(path(QStringLiteral("Descargas/.oculto"))),
        folder(path(QStringLiteral("Plantillas/x"))),
        folder(path(QStringLiteral("Library/Caches/x"))),
    };
    for (const DiskEntry& entry : refused)
        EXPECT_EQ(check(entry, TrashMode::analysis), StorageError::protected_) << qPrintable(entry.url);
}

TEST_F(TrashChecksTest, AnItemThatIsNoLongerTheOneMeasuredHasChanged) {
    using Storage::TrashMode;
    DiskEntry replaced = file(path(QStringLiteral("Downloads/a.zip")));
    // The new file is made while the old one still holds its inode, so the
    // two cannot share one, then takes its place.
    testsupport::writeFile(replaced.url + QStringLiteral(".new"), "other");
    // Renaming over the old file leaves the path as it was but puts another inode behind it, which
    // a check by path alone would miss.
    ASSERT_EQ(std::rename(QFile::encodeName(replaced.url + QStringLiteral(".new")).constData(),
                       QFile::encodeName(replaced.url).constData()),
              0);
    // Confirms the setup before relying on it: if both identities were equal, the loop below would
    // prove nothing about replaced items.
    ASSERT_NE(FileIdentity::read(replaced.url), replaced.identity);

    DiskEntry unidentified = file(path(QStringLiteral("Downloads/b.zip")));
    // An entry without an identity cannot be matched to what is on disk, so it has to be refused
    // and not waved through.
    unidentified.identity.reset();
    DiskEntry gone = file(path(QStringLiteral("Downloads/c.zip")));
    QFile::remove(gone.url);
    const QString pipe = path(QStringLiteral("Downloads/pipe"));
    testsupport::makeFolder(path(QStringLiteral("Downloads")));
    // A pipe is neither a regular file nor a folder. Nothing replaces it between the reading of
    // its identity and the check, yet the expected answer is still changed, not protected_.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (const DiskEntry& entry : {replaced, unidentified, gone, entryFor(pipe)})
        EXPECT_EQ(check(entry, TrashMode::analysis), StorageError::changed) << qPrintable(entry.url);
}

TEST_F(TrashChecksTest, AnItemReachedThroughALinkIsProtectedWhereverTheLinkLeads) {
    testsupport::makeFolder(home.root() + QStringLiteral("/code"));
    // The link is a parent folder, not the item. Projects is an allowed name and build.log is an
    // ordinary file with a matching identity, so only the link on the way to it can cause the
    // refusal.
    testsupport::makeSymlink(home.root() + QStringLiteral("/code"), path(QStringLiteral("Projects")));
    const DiskEntry entry = file(path(QStringLiteral("Projects/build.log")));
    EXPECT_EQ(check(entry, Storage::TrashMode::analysis), StorageError::protected_);
    // The same item by its real path would be outside the allowed folders.
    EXPECT_TRUE(exists(home.root() + QStringLiteral("/code/build.log")));
}

TEST_F(TrashChecksTest, BundleActsOnApplicationsThatAreNotRunning) {
    using Storage::TrashMode;
    EXPECT_EQ(check(folder(system("/Applications/Foo.app")), TrashMode::bundle), std::nullopt);
    EXPECT_EQ(check(folder(system("/Applications/Utilities/Foo.app")), TrashMode::bundle), std::nullopt);
    EXPECT_EQ(check(folder(path(QStringLiteral("Applications/Bar.app"))), TrashMode::bundle), std::nullopt);
    // Covers the suffix, which must be exactly ".app" in lower case, and the location: a bundle in
    // Downloads or in /System/Applications is refused even with the right name.
    for (const DiskEntry& entry :
         {folder(system("/Applications/Foo.APP")), folder(system("/System/Applications/Foo.app")),
          folder(system("/Applications/Foo")), folder(path(QStringLiteral("Downloads/Foo.app")))})
        EXPECT_EQ(check(entry, TrashMode::bundle), StorageError::protected_) << qPrintable(entry.url);

    const DiskEntry running = folder(system("/Applications/Running.app"));
    // On Linux, the exe link in a process's numbered folder leads to the program it runs. Process
    // 4242 is made to run from inside the bundle, which otherwise looks like the accepted ones, so
    // this link alone causes the refusal.
    testsupport::makeSymlink(running.url + QStringLiteral("/Contents/MacOS/Running"),
                             home.root() + QStringLiteral("/proc/4242/exe"));
    EXPECT_EQ(check(running, TrashMode::bundle), StorageError::protected_);
}

TEST_F(TrashChecksTest, LeftoverActsDirectlyInsideTheLibraryDataFolders) {
    using Storage::TrashMode;
    // Pins the size of the list, so adding or removing a root needs a deliberate change here too.
    EXPECT_EQ(Storage::leftoverRoots().size(), 14);
    EXPECT_EQ(check(folder(path(QStringLiteral("Library/Caches/com.example.app"))), TrashMode::leftover), std::nullopt);
    EXPECT_EQ(
        check(file(path(QStringLiteral("Library/Preferences/ByHost/com.example.app.plist"))), TrashMode::leftover),
        std::nullopt);
    EXPECT_EQ(check(file(path(QStringLiteral("Library/LaunchAgents/com.example.agent.plist"))), TrashMode::leftover),
              std::nullopt);
    // Depth matters in both directions: Library/Caches/com.example.app passes above, while the
    // folder inside it and Library/Caches itself are refused. Library/Mail is not one of the
    // roots.
    for (const DiskEntry& entry :
         {folder(path(QStringLiteral("Library/Caches/com.example.app/sub"))),
          folder(path(QStringLiteral("Library/Caches"))), folder(path(QStringLiteral("Library/Mail/x")))})
        EXPECT_EQ(check(entry, TrashMode::leftover), StorageError::protected_) << qPrintable(entry.url);
}

TEST_F(TrashChecksTest, ConversationActsOnConversationFilesOlderThanThirtyDays) {
    using Storage::TrashMode;
    // The identity is recorded before the times are set back, so the accepted cases also show that
    // a new modification time does not make an item count as changed.
    const auto aged = [this](const QString& relative, int days) {
        DiskEntry entry = file(path(relative));
        testsupport::setTimes(entry.url, QDateTime::currentSecsSinceEpoch() - days * kDay);
        return entry;
    };
    const QString uuid = QString::fromLatin1(kTrashedUuid);
    EXPECT_EQ(check(aged(QStringLiteral(".codex/sessions/rollout-a.jsonl"), 31), TrashMode::conversation),
              std::nullopt);
    EXPECT_EQ(check(aged(QStringLiteral(".claude/projects/app/") + uuid + QStringLiteral(".jsonl"), 31),
                    TrashMode::conversation),
              std::nullopt);
    // Same folder and name pattern as the accepted 31-day file, so only the age of 29 days can
    // cause the refusal.
    EXPECT_EQ(check(aged(QStringLiteral(".codex/sessions/rollout-b.jsonl"), 29), TrashMode::conversation),
              StorageError::protected_);
    // Old enough at 90 days, but the name lacks the "rollout-" form, so age alone does not make a
    // file a conversation.
    EXPECT_EQ(check(aged(QStringLiteral(".codex/sessions/notes.jsonl"), 90), TrashMode::conversation),
              StorageError::protected_);
    // The name and age would both pass; it is refused because it is a folder.
    DiskEntry folderNamedLikeOne = folder(path(QStringLiteral(".codex/sessions/rollout-c.jsonl")));
    testsupport::setTimes(folderNamedLikeOne.url, QDateTime::currentSecsSinceEpoch() - 90 * kDay);
    EXPECT_EQ(check(folderNamedLikeOne, TrashMode::conversation), StorageError::protected_);
}

TEST_F(TrashChecksTest, TrashMovesWhatPassesAndReportsTheRest) {
    const DiskEntry good = file(path(QStringLiteral("Downloads/a.zip")));
    const DiskEntry refused = folder(path(QStringLiteral("Library/Caches/x")));
    const DiskEntry second = folder(path(QStringLiteral("Documents/old")));

    // The refused entry stands in the middle, so the move of the third shows that this mode
    // carries on after a failure.
    const OperationResult result = Storage::trash({good, refused, second}, Storage::TrashMode::analysis);

    EXPECT_EQ(result.completed, 2);
    // A failure line is the entry's name, a colon and the text of the error.
    EXPECT_EQ(result.failures,
              QStringList{QStringLiteral("x: This location is protected, linked, or currently in use.")});
    EXPECT_FALSE(exists(good.url));
    EXPECT_TRUE(exists(trashed(QStringLiteral("a.zip"))));
    EXPECT_TRUE(exists(trashed(QStringLiteral("old"))));
    EXPECT_TRUE(exists(refused.url));
}

TEST_F(TrashChecksTest, ABundleFailureStopsTheBatch) {
    DiskEntry first = folder(system("/Applications/First.app"));
    // Altering the recorded inode makes the entry stale without touching the disk, so the check
    // reports it as changed.
    first.identity->inode += 1;
    const DiskEntry next = folder(system("/Applications/Next.app"));

    // The second bundle is valid, yet it must stay in place and get no failure line of its own:
    // the batch ends at the first failure.
    const OperationResult result = Storage::trash({first, next}, Storage::TrashMode::bundle);

    EXPECT_EQ(result.completed, 0);
    EXPECT_EQ(
        result.failures,
        QStringList{QStringLiteral("First.app: The item has changed since the scan. Refresh and review it again.")});
    EXPECT_TRUE(exists(next.url));
    EXPECT_EQ(result.message(),
              QStringLiteral("0 items moved to Trash.\nFirst.app: The item has changed since the scan. Refresh and "
                             "review it again."));

    // Leftovers go on past a failure.
    DiskEntry changed = folder(path(QStringLiteral("Library/Caches/com.a")));
    changed.identity->inode += 1;
    const DiskEntry fine = folder(path(QStringLiteral("Library/Caches/com.b")));
    // Again a stale entry followed by a good one, but in this mode the good one is moved: one
    // completed, one failure.
    const OperationResult leftovers = Storage::trash({changed, fine}, Storage::TrashMode::leftover);
    EXPECT_EQ(leftovers.completed, 1);
    EXPECT_EQ(leftovers.failures.size(), 1);
    EXPECT_FALSE(exists(fine.url));
}

TEST_F(TrashChecksTest, AFailedMoveIsReportedAndDeletesNothing) {
    const DiskEntry entry = file(path(QStringLiteral("Downloads/a.zip")));
    testsupport::writeFile(home.root() + QStringLiteral("/blocker"), "file");
    // The parent of this data folder is a regular file, so no Trash can be created below it. The
    // entry still passes validation, which puts the failure in the move itself.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.root() + QStringLiteral("/blocker/data")));

    const OperationResult result = Storage::trash({entry}, Storage::TrashMode::analysis);

    EXPECT_EQ(result.completed, 0);
    // This must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(result.failures.size(), 1);
    // Only the name prefix is compared, since the rest of the text depends on how the move failed.
    EXPECT_TRUE(result.failures[0].startsWith(QStringLiteral("a.zip: "))) << qPrintable(result.failures[0]);
    EXPECT_TRUE(exists(entry.url));
}

TEST_F(TrashChecksTest, TheCheckedPathIsThePathThatMoves) {
    // "x/.." names another folder when x is a link: the check and the move
    // must both use the standard form of the path.
    testsupport::writeFile(path(QStringLiteral("Downloads/a.zip")), "checked");
    testsupport::writeFile(path(QStringLiteral("Documents/a.zip")), "elsewhere");
    testsupport::makeFolder(path(QStringLiteral("Documents/sub")));
    testsupport::makeSymlink(path(QStringLiteral("Documents/sub")), path(QStringLiteral("Downloads/x")));
    DiskEntry entry;
    // Followed on disk, x leads to Documents/sub and ".." from there to Documents, which gives
    // Documents/a.zip. Tidied as text, "x/.." cancels out and gives Downloads/a.zip.
    entry.url = path(QStringLiteral("Downloads/x/../a.zip"));
    entry.name = QStringLiteral("a.zip");
    // Taken from the file in Downloads, so a check that followed the link would meet the other
    // a.zip and report a change.
    entry.identity = FileIdentity::read(path(QStringLiteral("Downloads/a.zip")));

    const OperationResult result = Storage::trash({entry}, Storage::TrashMode::analysis);

    // A completed move shows that the check used the tidied path; the two lines after it show that
    // the move did as well.
    EXPECT_EQ(result.completed, 1);
    EXPECT_FALSE(exists(path(QStringLiteral("Downloads/a.zip"))));
    EXPECT_TRUE(exists(path(QStringLiteral("Documents/a.zip"))));
}

}  // namespace
