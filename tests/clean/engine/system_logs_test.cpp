/*
 * Tests finding old system logs and removing them through a root shell script, inside a fake
 * system root under a temporary home. scan returns each file with a fingerprint; remove compares
 * the fingerprints again, then launches one script that gets path and fingerprint pairs and
 * compares once more. The process runner is replaced, so a test can record the launch, change
 * files at the moment between the two checks, or run the real script without the approval prompt.
 * A test that expects a launch has to install its answer before it calls remove.
 */
#include "clean/engine/system_logs.h"

#include "platform/process.h"
#include "platform/system_root.h"
#include "services/admin_shell.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

using testsupport::kDay;

// The answer when remove's own check fails, before anything is launched.
const QString kChangedSinceScan = QStringLiteral("A log file changed after the scan. Scan again to review it.");
// The answer once the script has run and at least one file was left in place. Other files of the
// same batch may be gone by then.
const QString kNotRemoved = QStringLiteral("A system log changed or could not be removed.");

using testsupport::now;

// What GNU stat prints for the file: the form the root script compares.
QString statFingerprint(const QString& path) {
    QProcess stat;
    // Device, inode, modification time in seconds and size, joined by colons. The output ends in a
    // newline, which has to be trimmed before comparing.
    stat.start(QStringLiteral("/usr/bin/stat"), {QStringLiteral("-c"), QStringLiteral("%d:%i:%Y:%s"), path});
    stat.waitForFinished();
    return QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
}

// Runs what the approval prompt would run, without the prompt: the launcher
// is stripped and "/bin/sh -c SCRIPT velmoret ARG..." runs as it stands.
platform::ProcessResult runWithoutLauncher(const platform::ProcessRequest& request) {
    // The request's program is the launcher and is ignored. The first argument, the shell, becomes
    // the program and the rest its arguments. Error output is merged in, so the result holds
    // whatever the script printed on either channel.
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(request.arguments.value(0), request.arguments.mid(1));
    shell.waitForFinished(60000);
    return platform::ProcessResult{shell.readAll(), shell.exitCode(), std::nullopt};
}

// Points the code at the fake root for the length of one test. The root and the process runner are
// global state, so both have to be reset afterwards.
class SystemLogs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
        testsupport::makeFolder(logs());
    }
    // The runner installed by answerLaunches holds a pointer to this fixture, and often references
    // to a test's locals, so it must not stay installed after the test.
    void TearDown() override {
        platform::testing::clearProcessRunner();
        platform::testing::setSystemRoot(QString());
    }

    // Asks the code under test for the folder, so the path follows whatever root is set at the
    // moment of the call.
    QString logs() const { return CleanSystemLogs::root(); }
    QString log(const QString& relative) const { return logs() + u'/' + relative; }

    // A file in the log folder last changed `age` seconds ago.
    QString write(const QString& relative, std::int64_t age, const QByteArray& contents = "line\n") {
        const QString path = log(relative);
        testsupport::writeFile(path, contents);
        // The time is set last, because writing the contents would move it back to the present.
        testsupport::setTimes(path, now() - age);
        return path;
    }

    // Records every launch and answers each with `answer`.
    void answerLaunches(std::function<platform::ProcessResult(const platform::ProcessRequest&)> answer) {
        platform::testing::setProcessRunner([this, answer](const platform::ProcessRequest& request) {
            // The launch is recorded before the answer runs, so launches counts requests whatever
            // the answer does.
            launches.append(request);
            return answer(request);
        });
    }

    TempHome home;
    QList<platform::ProcessRequest> launches;
};

TEST_F(SystemLogs, TheRootIsTheSystemLogFolder) {
    // Undoes the fake root from SetUp, since the real path shows only with an empty root. Nothing
    // is read or written there.
    platform::testing::setSystemRoot(QString());
    EXPECT_EQ(CleanSystemLogs::root(), QStringLiteral("/private/var/log"));
}

// Accepted are regular files ending in .log, .gz or .asl in lower case and at least eight days
// old. a/b/deep.asl lies on the third level and counts, a/b/c/too-deep.log lies on the fourth and
// does not.
TEST_F(SystemLogs, ScanFindsOldRegularLogsAtMostThreeLevelsDown) {
    const QString rotated = write(QStringLiteral("system.log.0.gz"), 9 * kDay, QByteArray(5000, 'x'));
    const QString justOldEnough = write(QStringLiteral("install.log"), 8 * kDay);
    const QString threeDown = write(QStringLiteral("a/b/deep.asl"), 30 * kDay);
    write(QStringLiteral("recent.log"), 7 * kDay);
    // Short of eight days by 100 seconds, a margin wide enough that the time the test takes cannot
    // push the file over the limit.
    write(QStringLiteral("almost.log"), 8 * kDay - 100);
    write(QStringLiteral("a/b/c/too-deep.log"), 30 * kDay);
    write(QStringLiteral("upper.LOG"), 30 * kDay);
    write(QStringLiteral("notes.txt"), 30 * kDay);
    write(QStringLiteral("daily.log.1"), 30 * kDay);
    write(QStringLiteral("target.txt"), 30 * kDay);
    // The link has an accepted ending and its target is old, so only its being a link keeps it
    // out.
    testsupport::makeSymlink(log(QStringLiteral("target.txt")), log(QStringLiteral("linked.log")));
    testsupport::makeFolder(log(QStringLiteral("folder.log")));
    testsupport::setTimes(log(QStringLiteral("folder.log")), now() - 30 * kDay);
    // A folder reached through a link is not a place logs are taken from.
    testsupport::makeSymlink(log(QStringLiteral("a")), log(QStringLiteral("via-link")));

    const QList<SystemLogFile> files = CleanSystemLogs::scan();

    QSet<QString> found;
    for (const SystemLogFile& file : files) found.insert(file.url);
    EXPECT_EQ(found, (QSet<QString>{rotated, justOldEnough, threeDown}));
    for (const SystemLogFile& file : files) {
        if (file.url != rotated) continue;
        // The size is the space allocated on disk, not the 5000 bytes of content.
        EXPECT_EQ(file.bytes, testsupport::allocatedSize(rotated));
        EXPECT_GT(file.bytes, 0);
        // The scan has to build the same text as stat does, character for character, because the
        // script compares the two as strings.
        EXPECT_EQ(file.fingerprint, statFingerprint(rotated));
        EXPECT_EQ(file.fingerprint.split(u':').size(), 4);
    }
}

// Of the files in the second folder, syslog.1 fails on its ending, recent.log on its age,
// too-deep.log on its level and daemon.log on being open. Two remain, plus one from the first
// folder.
TEST_F(SystemLogs, TheLinuxFolderIsWalkedAfterTheMacOneByTheSameTests) {
    const QString linuxLogs = home.root() + QStringLiteral("/system/var/log");
    EXPECT_EQ(CleanSystemLogs::roots(), (QStringList{logs(), linuxLogs}));
    const auto writeLinux = [&](const QString& relative, std::int64_t age) {
        const QString path = linuxLogs + u'/' + relative;
        testsupport::writeFile(path, "line\n");
        testsupport::setTimes(path, now() - age);
        return path;
    };
    const QString mac = write(QStringLiteral("install.log"), 9 * kDay);
    const QString rotated = writeLinux(QStringLiteral("syslog.2.gz"), 9 * kDay);
    const QString deep = writeLinux(QStringLiteral("a/b/old.log"), 30 * kDay);
    writeLinux(QStringLiteral("syslog.1"), 30 * kDay);
    writeLinux(QStringLiteral("recent.log"), 2 * kDay);
    writeLinux(QStringLiteral("a/b/c/too-deep.log"), 30 * kDay);
    // An old log that a process still holds open is in use.
    const QString held = writeLinux(QStringLiteral("daemon.log"), 30 * kDay);
    QFile open(held);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));

    QStringList found;
    for (const SystemLogFile& file : CleanSystemLogs::scan()) found.append(file.url);
    ASSERT_EQ(found.size(), 3);
    // Only the order of the two folders is fixed. Within a folder files may come in any order,
    // hence the set below.
    EXPECT_EQ(found.first(), mac);
    EXPECT_EQ(QSet<QString>(found.cbegin(), found.cend()), (QSet<QString>{mac, rotated, deep}));

    // Where the shown folder lies: that of the first file found.
    EXPECT_EQ(CleanSystemLogs::rootOf({SystemLogFile{rotated, 0, {}}}), linuxLogs);
    // With no files there is nothing to place, and the first root is the fallback.
    EXPECT_EQ(CleanSystemLogs::rootOf({}), logs());
}

TEST_F(SystemLogs, TheScriptRemovesLinuxLogsButKeepsOneHeldOpen) {
    const QString linuxLogs = home.root() + QStringLiteral("/system/var/log");
    const QString plain = linuxLogs + QStringLiteral("/kern.log.4.gz");
    const QString held = linuxLogs + QStringLiteral("/held.log");
    for (const QString& path : {plain, held}) {
        testsupport::writeFile(path, "line\n");
        testsupport::setTimes(path, now() - 10 * kDay);
    }
    // The scan has to run before the file is opened, because it would leave out a file that is in
    // use.
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    ASSERT_EQ(scanned.size(), 2);

    // Opened by this very process after the scan, just before the script runs.
    QFile open(held);
    answerLaunches([&](const platform::ProcessRequest& request) {
        EXPECT_TRUE(open.open(QIODevice::ReadOnly));
        return runWithoutLauncher(request);
    });

    // One kept file is enough for the failure message, even though the other one was removed.
    EXPECT_EQ(CleanSystemLogs::remove(scanned), kNotRemoved);
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_TRUE(QFileInfo::exists(held));
}

TEST_F(SystemLogs, AMissingOrEmptyFolderGivesNothing) {
    // SetUp made the first folder and left it empty, while the second one does not exist. After
    // the root is moved, both are missing.
    EXPECT_TRUE(CleanSystemLogs::scan().isEmpty());
    platform::testing::setSystemRoot(home.root() + QStringLiteral("/nowhere"));
    EXPECT_TRUE(CleanSystemLogs::scan().isEmpty());
}

TEST_F(SystemLogs, NothingChosenIsAChangedScanAndShowsNoPrompt) {
    // The answer reports success, so a launch made by mistake would be recorded instead of opening
    // a real prompt.
    answerLaunches([](const platform::ProcessRequest&) { return platform::ProcessResult{{}, 0, std::nullopt}; });
    EXPECT_EQ(CleanSystemLogs::remove({}), kChangedSinceScan);
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(SystemLogs, AFileChangedSinceTheScanStopsTheWholeBatchBeforeThePrompt) {
    const QString first = write(QStringLiteral("first.log"), 10 * kDay);
    const QString grown = write(QStringLiteral("grown.log"), 10 * kDay);
    const QString moved = write(QStringLiteral("sub/moved.log"), 10 * kDay);
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    ASSERT_EQ(scanned.size(), 3);
    answerLaunches([](const platform::ProcessRequest&) { return platform::ProcessResult{{}, 0, std::nullopt}; });

    QFile file(grown);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more\n");
    file.close();
    // Puts the file back to ten days old, so its age cannot be the reason for the refusal. The
    // size has still gone from 5 to 10 bytes, which changes the fingerprint.
    testsupport::setTimes(grown, now() - 10 * kDay);
    EXPECT_EQ(CleanSystemLogs::remove(scanned), kChangedSinceScan);

    // The same file behind a folder that became a link is refused too.
    ASSERT_TRUE(QFile::rename(grown, home.root() + QStringLiteral("/grown.log")));
    // Renaming the folder leaves the file's inode, time and size as they were. The old path still
    // leads to it through the link with a matching fingerprint, so the refusal has to come from
    // the link in the path.
    ASSERT_TRUE(QFile::rename(log(QStringLiteral("sub")), log(QStringLiteral("real-sub"))));
    testsupport::makeSymlink(log(QStringLiteral("real-sub")), log(QStringLiteral("sub")));
    QList<SystemLogFile> behindLink;
    for (const SystemLogFile& entry : scanned) {
        if (entry.url == moved) behindLink.append(entry);
    }
    EXPECT_EQ(CleanSystemLogs::remove(behindLink), kChangedSinceScan);

    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(log(QStringLiteral("real-sub/moved.log"))));
}

// Spaces, quotes, a command substitution and a leading dash would break a script that had the
// names pasted into its text. They are passed as separate arguments instead.
TEST_F(SystemLogs, TheScriptRemovesEveryCheckedFileWhateverItsName) {
    const QList<QString> paths{
        write(QStringLiteral("with space.log"), 10 * kDay),
        write(QStringLiteral("it's \"quoted\" $(echo no).log"), 10 * kDay),
        write(QStringLiteral("-leading-dash.gz"), 10 * kDay),
        write(QStringLiteral("DiagnosticMessages/2024.01.01.asl"), 10 * kDay),
    };
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    ASSERT_EQ(scanned.size(), 4);
    answerLaunches(runWithoutLauncher);

    EXPECT_EQ(CleanSystemLogs::remove(scanned), std::nullopt);

    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, AdminShell::launcher());
    EXPECT_EQ(launches[0].timeout, 300.0);
    const QStringList arguments = launches[0].arguments;
    // Four fixed arguments, then two for each file: 4 + 2 * 4 = 12 here.
    ASSERT_EQ(arguments.size(), 4 + 2 * scanned.size());
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    // With -c the shell takes the argument after the script as $0, so this name fills that place
    // and the first path becomes $1.
    EXPECT_EQ(arguments[3], QStringLiteral("velmoret"));
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        // Pairs keep the order of the list given to remove: file 0 sits at 4 and 5, file 3 at 10
        // and 11.
        EXPECT_EQ(arguments[4 + 2 * i], scanned[i].url);
        EXPECT_EQ(arguments[5 + 2 * i], scanned[i].fingerprint);
    }
    for (const QString& path : paths) EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
}

// A file that no longer matches is skipped and does not stop the script, so plain.log still goes
// while the other two stay.
TEST_F(SystemLogs, TheScriptKeepsWhatChangedBetweenTheCheckAndItsRun) {
    const QString touched = write(QStringLiteral("touched.log"), 10 * kDay);
    const QString plain = write(QStringLiteral("plain.log"), 10 * kDay);
    const QString swapped = write(QStringLiteral("swapped.log"), 10 * kDay);
    const QString outside = home.root() + QStringLiteral("/precious.txt");
    testsupport::writeFile(outside, "keep me");
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    ASSERT_EQ(scanned.size(), 3);

    // Between the last check and the root script: one file is written to,
    // another is replaced by a link to a file outside the folder.
    answerLaunches([&](const platform::ProcessRequest& request) {
        QFile file(touched);
        EXPECT_TRUE(file.open(QIODevice::Append));
        // Ten more bytes take the file from 5 to 15, and its modification time moves to the
        // present, so two parts of the fingerprint differ.
        file.write("late line\n");
        file.close();
        EXPECT_TRUE(QFile::remove(swapped));
        testsupport::makeSymlink(outside, swapped);
        return runWithoutLauncher(request);
    });

    EXPECT_EQ(CleanSystemLogs::remove(scanned), kNotRemoved);
    EXPECT_TRUE(QFileInfo::exists(touched));
    EXPECT_FALSE(QFileInfo::exists(plain));
    // The link itself has to survive as well as the file it points to.
    EXPECT_TRUE(QFileInfo(swapped).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(SystemLogs, TheScriptTrustsNoPathItIsGiven) {
    const QString inside = write(QStringLiteral("kept.log"), 10 * kDay);
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    ASSERT_EQ(scanned.size(), 1);
    const QString outsideLog = home.root() + QStringLiteral("/elsewhere.log");
    testsupport::writeFile(outsideLog, "x");
    const QString wrongKind = write(QStringLiteral("notes.txt"), 10 * kDay);
    // The folder has to exist for sub/../kept.log to lead to the real file, so the path is refused
    // for its form and not because it is missing.
    testsupport::makeFolder(log(QStringLiteral("sub")));
    const QString dotted = log(QStringLiteral("sub/../kept.log"));

    // Arguments changed on their way to the script: every pair names a real
    // file with its right fingerprint, yet none may go.
    answerLaunches([&](const platform::ProcessRequest& request) {
        platform::ProcessRequest tampered = request;
        // Keeps the shell, the -c, the script and its name, and drops the one real pair. Three
        // other pairs and a lone path follow.
        tampered.arguments = request.arguments.mid(0, 4);
        tampered.arguments << outsideLog << statFingerprint(outsideLog) << wrongKind << statFingerprint(wrongKind)
                           << dotted << statFingerprint(inside) << inside;
        return runWithoutLauncher(tampered);
    });

    // The call still gets the one scanned file, so remove's own check passes and it is the script
    // that turns the pairs down.
    EXPECT_EQ(CleanSystemLogs::remove(scanned), kNotRemoved);
    EXPECT_TRUE(QFileInfo::exists(outsideLog));
    EXPECT_TRUE(QFileInfo::exists(wrongKind));
    // The odd last argument, the path alone, is not a pair.
    EXPECT_TRUE(QFileInfo::exists(inside));
}

// When the launcher itself fails, here with exit code 126, its message is passed on without the
// trailing newline and takes the place of the general text about logs that were not removed.
TEST_F(SystemLogs, ADismissedPromptReportsTheLaunchersOwnWords) {
    const QString path = write(QStringLiteral("system.log"), 10 * kDay);
    const QList<SystemLogFile> scanned = CleanSystemLogs::scan();
    answerLaunches([](const platform::ProcessRequest&) {
        return platform::ProcessResult{"Error executing command as another user: Request dismissed\n", 126,
                                       std::nullopt};
    });
    EXPECT_EQ(CleanSystemLogs::remove(scanned),
              QStringLiteral("Error executing command as another user: Request dismissed"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace
