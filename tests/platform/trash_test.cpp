/*
 * Moves real files and folders to the trash inside a temporary home and checks where they land,
 * which folders get made and what is reported on failure. The fixture redirects the home, holds
 * XDG_DATA_HOME for the length of a test and runs from a separate working folder. Each test using
 * it sets or unsets that variable before calling moveToTrash, because the variable decides which
 * data folder the call uses. The last test needs no fixture: it passes path strings to the check
 * that recognises a genuine trash location.
 */
#include "platform/trash.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

using testsupport::exists;

// Gives 0 when stat fails, so a folder that was never made fails a comparison with 0700 instead of
// passing unnoticed. The mask keeps the setuid, setgid and sticky bits, so one of those set by
// mistake would fail it too.
mode_t permissions(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Runs the test from a working folder of its own, where Qt's stray
// "files" folder would appear.
class WorkingFolder {
public:
    // The old path is saved in the initializer list, before the body changes folder. The new
    // folder must be made first, since setCurrent cannot enter one that does not exist.
    explicit WorkingFolder(const QString& path) : previous_(QDir::currentPath()) {
        testsupport::makeFolder(path);
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// The order of the members matters: `working` builds its path from `home`, so `home` must come
// first. They are destroyed in reverse, which takes the process out of the temporary tree before
// `home` goes.
class TrashTest : public ::testing::Test {
protected:
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    WorkingFolder working{home.root() + QStringLiteral("/work")};
};

TEST_F(TrashTest, MakesAMissingDataFolderPrivateAndMovesIntoTheHomeTrash) {
    environment.unset("XDG_DATA_HOME");
    const QString item = home.file(QStringLiteral("Downloads/report.pdf"));
    testsupport::writeFile(item, "pdf");

    const platform::TrashMove move = platform::moveToTrash(item);

    ASSERT_TRUE(move.moved) << qPrintable(move.error);
    EXPECT_EQ(move.location, home.file(QStringLiteral(".local/share/Trash/files/report.pdf")));
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(move.location));
    EXPECT_TRUE(exists(home.file(QStringLiteral(".local/share/Trash/info/report.pdf.trashinfo"))));
    // Both levels were missing, so both must come out private, not just the innermost one.
    EXPECT_EQ(permissions(home.file(QStringLiteral(".local"))), 0700u);
    EXPECT_EQ(permissions(home.file(QStringLiteral(".local/share"))), 0700u);
    EXPECT_FALSE(exists(home.root() + QStringLiteral("/work/files")));
}

TEST_F(TrashTest, UsesTheDataFolderTheEnvironmentNamesAndMovesFolders) {
    const QString dataHome = home.root() + QStringLiteral("/xdg/data");
    environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString folder = home.file(QStringLiteral("Projects/old"));
    testsupport::writeFile(folder + QStringLiteral("/inner.txt"), "x");

    const platform::TrashMove move = platform::moveToTrash(folder);

    ASSERT_TRUE(move.moved) << qPrintable(move.error);
    EXPECT_EQ(move.location, dataHome + QStringLiteral("/Trash/files/old"));
    EXPECT_TRUE(exists(move.location + QStringLiteral("/inner.txt")));
    EXPECT_EQ(permissions(dataHome), 0700u);
    // With the variable set, the default place under the home must stay untouched, even by an
    // empty folder.
    EXPECT_FALSE(exists(home.file(QStringLiteral(".local"))));
}

TEST_F(TrashTest, ADataFolderThatCannotBeMadeFailsAndLeavesTheItemInPlace) {
    const QString blocker = home.root() + QStringLiteral("/not-a-folder");
    testsupport::writeFile(blocker, "file");
    // The data folder would lie beneath a regular file, so creating it fails whatever the user's
    // rights are, root included.
    environment.set("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    const QString item = home.file(QStringLiteral("Downloads/a.zip"));
    testsupport::writeFile(item, "zip");

    const platform::TrashMove move = platform::moveToTrash(item);

    EXPECT_FALSE(move.moved);
    EXPECT_FALSE(move.error.isEmpty());
    EXPECT_TRUE(exists(item));
    EXPECT_FALSE(exists(home.root() + QStringLiteral("/work/files")));
}

TEST_F(TrashTest, AMissingItemFailsWithThePlatformReason) {
    environment.unset("XDG_DATA_HOME");
    const platform::TrashMove move = platform::moveToTrash(home.file(QStringLiteral("Downloads/gone")));
    EXPECT_FALSE(move.moved);
    // This is the system's text for ENOENT, so the cause reaches the caller in place of a general
    // message.
    EXPECT_EQ(move.error, QStringLiteral("No such file or directory"));
}

TEST(TrashLocation, AcceptsOnlyTheFilesFolderOfARealTrash) {
    struct Case {
        const char* location;
        bool accepted;
    };
    // None of these paths is created here. They are judged against the data folder
    // /home/u/.local/share and user 1000, which is why .Trash-1000 passes and .Trash-1001 does
    // not. The path with ".." is refused even though it resolves to an accepted one.
    const Case cases[] = {
        {"/home/u/.local/share/Trash/files/a.zip", true},
        {"/home/u/.local/share/Trash/files/a/b", false},  // inside a trashed folder, not the item
        {"/home/u/.local/share/Trash/info/a.zip", false},
        {"/home/u/Downloads/Trash/files/a.zip", false},  // a "Trash" that is not the data folder's
        {"/media/usb/.Trash-1000/files/a.zip", true},
        {"/media/usb/.Trash-1001/files/a.zip", false},  // another user's
        {"/media/usb/.Trash/1000/files/a.zip", true},
        {"/media/usb/.Trash/1001/files/a.zip", false},
        {"./files/a.zip", false},  // Qt's stray move into the working folder
        {"files/a.zip", false},
        {"/work/files/a.zip", false},
        {"/home/u/.local/share/Trash/files/../files/a.zip", false},
        {"/home/u/.local/share/Trash/files/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            platform::isTrashFilesLocation(QString::fromUtf8(c.location), QStringLiteral("/home/u/.local/share"), 1000),
            c.accepted)
            << c.location;
    }
}

}  // namespace
