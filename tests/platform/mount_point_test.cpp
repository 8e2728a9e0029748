/*
 * Tests removal and trashing around mount points with real mounts. Each test prepares files in a
 * temporary home, then runs a shell script in a private mount namespace that mounts something and
 * calls the removal helper on an item. The helper prints its result as a line of JSON, which the
 * test parses. The files are then checked from outside the namespace, where the mounts are not
 * visible and the underlying folders show what was really changed.
 */
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

// Runs `script` (sh, with the helper as $0's argument "$H") in a private
// mount namespace, so its mounts never reach the machine and vanish with it.
struct Namespaced {
    // Stays -1 unless the process ended normally, so a crash or a timeout cannot pass for exit
    // code 0.
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

Namespaced runPrivately(const QString& script, const QStringList& arguments = {}) {
    QProcess process;
    // The word after the script becomes $0 and the helper's path $1. The prefix saves that path in
    // H and shifts, so inside `script` the first of `arguments` is $1 again.
    QStringList all{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                    QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("H=\"$1\"; shift; ") + script,
                    QStringLiteral("sh"), QStringLiteral(REMOVAL_HELPER)};
    all += arguments;
    process.start(QStringLiteral("unshare"), all);
    Namespaced result;
    // This is also false when unshare could not be started. The process is then killed and waited
    // for, and the caller gets the untouched result with status -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

QJsonObject outcome(const Namespaced& run) {
    // Reads the last line, so earlier output does no harm. Splitting empty output still yields one
    // element, which parses to an empty object whose "done" reads as false.
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

class MountPointTest : public ::testing::Test {
protected:
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    QString outside;

    void SetUp() override {
        environment.unset("XDG_DATA_HOME");
        // Tries a harmless mount first, as creating the namespace or mounting in it usually needs
        // privileges. Without them the tests are skipped, not failed.
        const Namespaced probe = runPrivately(QStringLiteral("mount -t tmpfs none /mnt"));
        if (probe.status != 0)
            GTEST_SKIP() << "the kernel refuses a private mount namespace here: " << probe.errors.constData();
        outside = home.root() + QStringLiteral("/outside");
        testsupport::writeFile(outside + QStringLiteral("/data/keep.txt"), "mounted data");
    }
};

TEST_F(MountPointTest, AMountInsideAChosenFolderIsNeverEnteredAndIsNamed) {
    const QString item = home.file(QStringLiteral(".cache/tool"));
    testsupport::writeFile(item + QStringLiteral("/a.bin"), "cache");
    testsupport::writeFile(item + QStringLiteral("/sub/b.bin"), "cache");
    testsupport::makeFolder(item + QStringLiteral("/sub/mnt"));

    // The helper runs only if the mount succeeded. A refused or partial removal still exits with
    // 0, so the status tells whether the script worked and the JSON tells how the removal went.
    const Namespaced run = runPrivately(QStringLiteral("mount --bind \"$1\" \"$2\" && \"$H\" remove \"$3\""),
                                        {outside + QStringLiteral("/data"), item + QStringLiteral("/sub/mnt"), item});
    ASSERT_EQ(run.status, 0) << run.errors.constData();
    const QJsonObject result = outcome(run);

    EXPECT_FALSE(result.value(QStringLiteral("done")).toBool());
    EXPECT_TRUE(result.value(QStringLiteral("reason")).toString().contains(item + QStringLiteral("/sub/mnt")))
        << qPrintable(result.value(QStringLiteral("reason")).toString());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/data/keep.txt")));
    // The removal is partial: the files around the mount are gone, while the mount point and the
    // folders leading to it remain.
    EXPECT_FALSE(QFile::exists(item + QStringLiteral("/a.bin")));
    EXPECT_FALSE(QFile::exists(item + QStringLiteral("/sub/b.bin")));
    EXPECT_TRUE(QFileInfo(item + QStringLiteral("/sub/mnt")).isDir());
}

TEST_F(MountPointTest, AnItemThatIsAMountPointIsRefusedByBothRemovals) {
    const QString item = home.file(QStringLiteral(".cache/mounted"));
    testsupport::makeFolder(item);

    const Namespaced run = runPrivately(
        QStringLiteral("mount --bind \"$1\" \"$2\" && \"$H\" remove \"$2\" && \"$H\" trash \"$2\""),
        {outside + QStringLiteral("/data"), item});
    ASSERT_EQ(run.status, 0) << run.errors.constData();
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    // The second helper call also depends on the first one exiting with 0, so two lines prove that
    // both removals were asked.
    ASSERT_EQ(lines.size(), 2) << run.output.constData();
    for (const QByteArray& line : lines) {
        const QJsonObject result = QJsonDocument::fromJson(line).object();
        EXPECT_FALSE(result.value(QStringLiteral("done")).toBool());
        EXPECT_EQ(result.value(QStringLiteral("refusal")).toString(), QStringLiteral("mountPoint"));
    }
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/data/keep.txt")));
    // Nothing of a trash was made on the mounted file system.
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/data/.Trash-0")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".local/share/Trash/files/mounted"))));
}

TEST_F(MountPointTest, AnItemOnAnotherMountGoesToThatMountsOwnTrash) {
    const QString volume = home.root() + QStringLiteral("/volume");
    testsupport::makeFolder(volume);
    testsupport::writeFile(outside + QStringLiteral("/disk/photos/a b%.jpg"), "jpeg");

    const Namespaced run = runPrivately(QStringLiteral("mount --bind \"$1\" \"$2\" && \"$H\" trash \"$3\""),
                                        {outside + QStringLiteral("/disk"), volume,
                                         volume + QStringLiteral("/photos/a b%.jpg")});
    ASSERT_EQ(run.status, 0) << run.errors.constData();
    const QJsonObject result = outcome(run);

    ASSERT_TRUE(result.value(QStringLiteral("done")).toBool()) << run.output.constData();
    // The number in .Trash-0 is the user id, 0 for root, under which the helper runs in the
    // namespace.
    EXPECT_EQ(result.value(QStringLiteral("location")).toString(),
              volume + QStringLiteral("/.Trash-0/files/a b%.jpg"));
    // Seen from outside the namespace, on the disk that was mounted.
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/disk/.Trash-0/files/a b%.jpg")));
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/disk/photos/a b%.jpg")));
    QFile info(outside + QStringLiteral("/disk/.Trash-0/info/a b%.jpg.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The recorded path is percent-encoded, with the space as %20 and the percent sign as %25,
    // while the names of the trashed file and of its information file keep both characters as they
    // are.
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(volume) + "/photos/a%20b%25.jpg\n"));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".local/share/Trash/files/a b%.jpg"))));
}

TEST_F(MountPointTest, AReadOnlyVolumeWithATrashFailsAtOnceAndKeepsTheItem) {
    const QString volume = home.root() + QStringLiteral("/volume");
    testsupport::makeFolder(volume);
    // With both trash folders in place, the failure comes from writing into them and not from
    // having to create them.
    testsupport::makeFolder(outside + QStringLiteral("/ro/.Trash-0/files"));
    testsupport::makeFolder(outside + QStringLiteral("/ro/.Trash-0/info"));
    testsupport::writeFile(outside + QStringLiteral("/ro/report.pdf"), "pdf");

    const Namespaced run = runPrivately(
        QStringLiteral("mount --bind \"$1\" \"$2\" && mount -o remount,bind,ro \"$2\" && \"$H\" trash \"$2/report.pdf\""),
        {outside + QStringLiteral("/ro"), volume});
    ASSERT_EQ(run.status, 0) << run.errors.constData();
    const QJsonObject result = outcome(run);

    EXPECT_FALSE(result.value(QStringLiteral("done")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("reason")).toString(), QStringLiteral("Read-only file system"));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/ro/report.pdf")));
}

}  // namespace
