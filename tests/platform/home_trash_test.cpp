/*
 * Pins down where the home Trash lies and which information file belongs to an entry in it. The
 * fixture supplies a temporary home and a guard for XDG_DATA_HOME. The tests first settle that
 * variable, then compare the returned paths with ones built from the same home.
 */
#include "platform/trash.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

class HomeTrashTest : public ::testing::Test {
protected:
    TempHome home;
    // Each test sets or unsets the variable before asking for a path, so the runner's own value
    // does not decide the result.
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
};

TEST_F(HomeTrashTest, LiesInTheDataFolderOfTheEnvironmentOrOfTheHome) {
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(platform::homeTrashPath(), home.file(QStringLiteral(".local/share/Trash")));
    EXPECT_EQ(platform::homeTrashFilesPath(), home.file(QStringLiteral(".local/share/Trash/files")));

    // A data folder that is not absolute is ignored.
    environment.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(platform::homeTrashFilesPath(), home.file(QStringLiteral(".local/share/Trash/files")));

    const QString dataHome = home.root() + QStringLiteral("/xdg/data");
    // The trailing slash must not show up in the result as a doubled separator before Trash.
    environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome + QStringLiteral("/")));
    EXPECT_EQ(platform::homeTrashFilesPath(), dataHome + QStringLiteral("/Trash/files"));
}

TEST_F(HomeTrashTest, ADataFolderBehindALinkIsResolved) {
    const QString real = home.root() + QStringLiteral("/disk/share");
    testsupport::makeFolder(real + QStringLiteral("/Trash/files"));
    testsupport::makeFolder(home.file(QStringLiteral(".local")));
    testsupport::makeSymlink(real, home.file(QStringLiteral(".local/share")));

    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(platform::homeTrashFilesPath(), real + QStringLiteral("/Trash/files"));
    // The default below the home and a variable that names the link must both end at the same real
    // folder.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.file(QStringLiteral(".local/share"))));
    EXPECT_EQ(platform::homeTrashFilesPath(), real + QStringLiteral("/Trash/files"));
}

TEST_F(HomeTrashTest, InfoFileOnlyForEntriesDirectlyInFiles) {
    environment.unset("XDG_DATA_HOME");
    const QString trash = home.file(QStringLiteral(".local/share/Trash"));
    EXPECT_EQ(platform::homeTrashInfoPath(trash + QStringLiteral("/files/old project")),
              trash + QStringLiteral("/info/old project.trashinfo"));
    EXPECT_EQ(platform::homeTrashInfoPath(trash + QStringLiteral("/files/report.pdf/")),
              trash + QStringLiteral("/info/report.pdf.trashinfo"));
    EXPECT_EQ(platform::homeTrashInfoPath(trash + QStringLiteral("/files/old project/inner.txt")), std::nullopt);
    EXPECT_EQ(platform::homeTrashInfoPath(trash + QStringLiteral("/files")), std::nullopt);
    // This path starts with the files folder only as text: its ".." leads into info, so it is no
    // entry of files.
    EXPECT_EQ(platform::homeTrashInfoPath(trash + QStringLiteral("/files/../info/x.trashinfo")), std::nullopt);
    EXPECT_EQ(platform::homeTrashInfoPath(home.file(QStringLiteral("Downloads/files/a"))), std::nullopt);
}

}  // namespace
