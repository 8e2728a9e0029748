#include "platform/standard_folders.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::StandardFolder;
using testsupport::TempHome;

class StandardFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment.unset(name);
    }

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
    for (const Case& row : {Case{StandardFolder::cache, "XDG_CACHE_HOME", ".cache"},
                            Case{StandardFolder::config, "XDG_CONFIG_HOME", ".config"},
                            Case{StandardFolder::data, "XDG_DATA_HOME", ".local/share"}}) {
        SCOPED_TRACE(row.variable);
        EXPECT_EQ(platform::standardFolder(row.kind), home.file(QString::fromUtf8(row.fallback)));
        environment.set(row.variable, "relative/folder");
        EXPECT_EQ(platform::standardFolder(row.kind), home.file(QString::fromUtf8(row.fallback)));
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
    EXPECT_EQ(platform::standardFolder(StandardFolder::desktop), home.file(QStringLiteral("Desktop")));
    EXPECT_EQ(platform::standardFolder(StandardFolder::downloads), home.file(QStringLiteral("Downloads")));
}

}  // namespace
