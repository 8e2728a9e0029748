/*
 * Checks that a home folder whose name is not valid UTF-8 is used under its exact bytes. One test
 * points HOME at such a folder, then writes the operation log, the overview cache, a whitelist and
 * a trashed file, and looks for the results under the raw byte path. The faked system root and
 * process runner are in place only while the storage overview is taken.
 */
#include "platform/file_name.h"
#include "platform/folder_listing.h"
#include "platform/home.h"
#include "platform/process.h"
#include "platform/system_root.h"
#include "platform/trash.h"
#include "services/operation_log.h"
#include "services/storage_reports.h"
#include "services/whitelist.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Works on raw bytes with no QString in between, so a path that was converted wrongly elsewhere
// shows up as a missing file.
bool isFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A home folder named with the byte 0xFF: every file kept under it lands in
// it, and no folder named with "?" or U+FFFD appears beside it.
TEST(HomeNotUtf8, TheFilesKeptUnderItLandInIt) {
    testsupport::TempHome fixture;
    testsupport::ScopedEnvironment environment{"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    const QByteArray root = QFile::encodeName(fixture.root());
    const QByteArray homeBytes = root + "/h\xFF";
    ASSERT_EQ(::mkdir(homeBytes.constData(), 0700), 0);
    environment.set("HOME", homeBytes);
    // With these set, the trash could land outside the home; unset, it falls back to .local/share
    // below it.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) environment.unset(name);
    const QString home = platform::homePath();
    ASSERT_EQ(platform::fileNameBytes(home), homeBytes);

    OperationLog::write(QStringLiteral("clean"), OperationLog::makeRunId(),
                        {{QStringLiteral("REMOVED"), QStringLiteral("PATH"), QString()}});
    EXPECT_TRUE(isFile(homeBytes + "/Library/Logs/Velmoret/operations.log"));

    platform::testing::setSystemRoot(fixture.root() + QStringLiteral("/system"));
    // Answers each request with size 8, a tab, the argument at index 1 and a closing NUL, so no
    // real command runs.
    platform::testing::setProcessRunner([](const platform::ProcessRequest& request) {
        return platform::ProcessResult{"8\t" + platform::fileNameBytes(request.arguments.value(1)) + '\0', 0,
                                       std::nullopt};
    });
    const DiskReport overview = Storage::overview(false);
    platform::testing::clearProcessRunner();
    platform::testing::setSystemRoot(QString());
    ASSERT_FALSE(overview.entries.isEmpty());
    EXPECT_EQ(overview.entries[0].url, home);
    EXPECT_TRUE(isFile(homeBytes + "/Library/Caches/Velmoret/overview_sizes.json"));

    testsupport::writeFile(home + QStringLiteral("/.config/tirn/whitelist"), "~/keep\n");
    EXPECT_EQ(TirnWhitelist::patterns(), QStringList{home + QStringLiteral("/keep")});

    testsupport::writeFile(home + QStringLiteral("/Downloads/a.txt"), "a");
    const platform::TrashMove move = platform::moveToTrash(home + QStringLiteral("/Downloads/a.txt"));
    ASSERT_TRUE(move.moved) << move.error.toStdString();
    EXPECT_EQ(move.location, home + QStringLiteral("/.local/share/Trash/files/a.txt"));
    EXPECT_TRUE(isFile(homeBytes + "/.local/share/Trash/files/a.txt"));

    // The system root was never created on disk, so just the fixture's own "home" and the 0xFF
    // folder may show up.
    QStringList beside;
    for (const platform::FolderChild& child : platform::listFolder(fixture.root())) beside.append(child.name);
    beside.sort();
    EXPECT_EQ(beside, (QStringList{QStringLiteral("home"), platform::fileNameText("h\xFF")}));
}

}  // namespace
