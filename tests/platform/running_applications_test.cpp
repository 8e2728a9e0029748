#include "platform/running_applications.h"

#include "platform/application_bundles.h"
#include "platform/linux/running_application_text.h"
#include "platform/home.h"
#include "platform/machine_readings.h"
#include "platform/running_programs.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/proc_fixture.h"
#include "tests/support/plist_writer.h"
#include "tests/support/temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <pwd.h>

#include <unistd.h>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// A process name may itself hold spaces and parentheses, so the fields can be counted only from
// the last ')'. In "42 (a) b) (c) R 1234" that leaves "R 1234", and the parent is 1234. A doubled
// space before the number is tolerated. A line cut before the ')' or after the state, or a
// negative parent, gives no value.
TEST(RunningApplicationText, ParentIdIsCountedAfterTheLastParenthesis) {
    struct Case {
        QByteArray stat;
        std::optional<int> parent;
    };
    const Case cases[] = {
        {"42 (sleep) S 7 42 42 0 -1", 7}, {"42 (a) b) (c) R 1234 42 42", 1234}, {"42 (name with spaces) S  99 1", 99},
        {"42 (cut", std::nullopt},        {"42 (x) S", std::nullopt},           {"42 (x) S -3 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::proc::parentProcessId(c.stat), c.parent) << c.stat.constData();
}

// After the last ')' the state is word 0, which is field 3, so field 22 is word 19. In the full
// line the words run S, 1, 42, 42, 0, -1 and so on, and word 19 is 123456.
TEST(RunningApplicationText, StateAndStartTimeAreFieldsThreeAndTwentyTwo) {
    const QByteArray full = "42 (a (b) c) S 1 42 42 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 123456 5000 10 rest";
    EXPECT_EQ(platform::proc::processState(full), 'S');
    EXPECT_EQ(platform::proc::startTime(full), 123456u);
    EXPECT_EQ(platform::proc::processState("42 (x) Z 1 0"), 'Z');
    // A line too short for field 22 still gives its state, as the line above shows, but no start
    // time.
    EXPECT_EQ(platform::proc::startTime("42 (x) Z 1 0"), std::nullopt);
    EXPECT_EQ(platform::proc::processState("42 (cut"), std::nullopt);
    // Here word 19 is -7: a negative start time is refused instead of being wrapped into a huge
    // unsigned number.
    EXPECT_EQ(platform::proc::startTime("42 (x) S 1 42 42 0 -1 0 0 0 0 0 0 0 0 0 0 0 1 0 -7 0"), std::nullopt);
}

// The environment is a run of NUL-ended NAME=value entries. A Flatpak id is taken as it is, while
// GIO's desktop file counts only if the pid recorded beside it is the process's own, since
// children inherit both variables. Without that pid there is no id. The name has to match whole,
// so XFLATPAK_ID is passed over, and an empty FLATPAK_ID gives none.
TEST(RunningApplicationText, DesktopIdComesFromFlatpakOrFromGioForThisVeryProcess) {
    struct Case {
        QByteArray environ;
        int pid;
        std::optional<QString> id;
    };
    // QByteArrayLiteral keeps the NULs inside the text. A QByteArray made from a plain character
    // pointer would end at the first one and lose the entries after it.
    const Case cases[] = {
        {QByteArrayLiteral("A=1\0FLATPAK_ID=org.gnome.Maps\0"), 5, QStringLiteral("org.gnome.Maps")},
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.TextEditor.desktop\0"
                           "GIO_LAUNCHED_DESKTOP_FILE_PID=5\0"),
         5, QStringLiteral("org.gnome.TextEditor")},
        // Inherited from the program GIO launched: a child, not a launch.
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.Terminal.desktop\0"
                           "GIO_LAUNCHED_DESKTOP_FILE_PID=4\0"),
         5, std::nullopt},
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/x/y.desktop\0"), 5, std::nullopt},
        {QByteArrayLiteral("XFLATPAK_ID=org.fake\0FLATPAK_ID=\0"), 5, std::nullopt},
        {QByteArray(), 5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::proc::desktopIdFromEnvironment(c.environ, c.pid), c.id);
}

// The name must come from the [Desktop Entry] group: the action's "New Window" stands earlier in
// the file and is passed over, and so is the translated Name[de]. Spaces around the '=' and at the
// end of the value are dropped.
TEST(RunningApplicationText, DesktopNameIsTheEntrysOwnUntranslatedName) {
    const QByteArray file =
        "[Desktop Action new]\nName=New Window\n\n[Desktop Entry]\nType=Application\n"
        "Name[de]=Texteditor\nName = Text Editor \nExec=gnome-text-editor\n";
    EXPECT_EQ(platform::proc::desktopEntryName(file), QStringLiteral("Text Editor"));
    // A file with no [Desktop Entry] group has no name, even though an action in it has one.
    EXPECT_EQ(platform::proc::desktopEntryName("[Desktop Action x]\nName=Other\n"), std::nullopt);
}

TEST(RunningApplications, GioLaunchNamesTheApplicationAndOtherUsersAreLeftOut) {
    testsupport::TempHome fixture;
    const QString proc = fixture.root() + QStringLiteral("/proc");
    const QString desktop = fixture.root() + QStringLiteral("/share/applications/org.example.Editor.desktop");
    testsupport::writeFile(desktop, "[Desktop Entry]\nName=Example Editor\n");
    // Lays out what the reader needs for one process: the link to its executable, its environment
    // and its stat line. The line stops soon after the parent, well before the start time field.
    auto writeProcess = [&](int pid, int parent, const QByteArray& environ) {
        const QString folder = proc + u'/' + QString::number(pid);
        testsupport::makeSymlink(QStringLiteral("/usr/bin/editor"), folder + QStringLiteral("/exe"));
        testsupport::writeFile(folder + QStringLiteral("/environ"), environ);
        testsupport::writeFile(folder + QStringLiteral("/stat"),
                               QByteArray::number(pid) + " (editor) S " + QByteArray::number(parent) + " 0\n");
    };
    // The closing NUL is added as a single character, because a NUL written in the string literal
    // would be lost when the literal is appended.
    const QByteArray launched = "GIO_LAUNCHED_DESKTOP_FILE=" + QFile::encodeName(desktop) + '\0';
    writeProcess(10, 1, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=10" + '\0');
    // Process 11 carries the variables of its parent 10 unchanged. The recorded pid 10 is not its
    // own, so it must not show up as a second Example Editor.
    writeProcess(11, 10, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=10" + '\0');
    // Giving a folder to another user takes root, so other users are covered only when the tests
    // run as root. Process 12 names its own pid and would count as a launch if its owner were
    // ignored.
    if (::getuid() == 0) {
        writeProcess(12, 1, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=12" + '\0');
        ASSERT_EQ(::chown(QFile::encodeName(proc + QStringLiteral("/12")).constData(), 65534, 65534), 0);
    }

    const auto applications = platform::runningApplications(proc);
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].pid, 10);
    EXPECT_EQ(applications[0].bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(applications[0].localizedName, QStringLiteral("Example Editor"));
    // A table root that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(platform::runningApplications(fixture.root() + QStringLiteral("/missing")).empty());
}

// The one variable that identifies the application comes last, behind two megabytes of others. A
// reader that stops at a fixed size would miss it and the list would be empty.
TEST(RunningApplications, AnApplicationWithAnEnvironmentOfMegabytesIsStillKnown) {
    testsupport::TempHome fixture;
    const QString process = fixture.root() + QStringLiteral("/proc/20");
    testsupport::makeSymlink(QStringLiteral("/usr/bin/editor"), process + QStringLiteral("/exe"));
    // Two megabytes of variables, as the kernel lets a process start with.
    QByteArray environ;
    // Each round adds a little over 1000 bytes, so about two thousand variables are written. The
    // current size goes into the name, which keeps the names distinct.
    while (environ.size() < 2 * 1024 * 1024) environ += "BUILD_FLAGS_" + QByteArray::number(environ.size()) + '=' +
                                                         QByteArray(1000, 'x') + '\0';
    testsupport::writeFile(process + QStringLiteral("/environ"),
                           environ + "FLATPAK_ID=org.example.Editor" + '\0');
    testsupport::writeFile(process + QStringLiteral("/stat"), "20 (editor) S 1 0\n");

    const auto applications = platform::runningApplications(fixture.root() + QStringLiteral("/proc"));
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].bundleIdentifier, QStringLiteral("org.example.Editor"));
}

// A copy of /bin/sleep inside Run.app, with its identifier, running for a
// minute unless a test ends it; killed and reaped at the end.
class RunningBundle : public ::testing::Test {
protected:
    RunningBundle() {
        const QString contents = home.file(QStringLiteral("Applications/Run.app/Contents"));
        testsupport::writeFile(contents + QStringLiteral("/Info.plist"),
                               testsupport::encodeXmlPlist(testsupport::plistDict({
                                   {QStringLiteral("CFBundleIdentifier"), platform::PlistValue{QStringLiteral("com.example.run")}},
                                   {QStringLiteral("CFBundleName"), platform::PlistValue{QStringLiteral("Run")}},
                               })));
        executable = contents + QStringLiteral("/MacOS/Run");
        testsupport::makeFolder(contents + QStringLiteral("/MacOS"));
        // A copy and not a link: the kernel reports the resolved path of an executable, so a link
        // would show up as the real sleep outside the bundle.
        QFile::copy(QStringLiteral("/bin/sleep"), executable);
        QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~RunningBundle() override {
        platform::testing::setRunningApplications({});
        platform::testing::setTerminate({});
        platform::testing::setIsTerminated({});
        process.kill();
        process.waitForFinished();
    }

    // Gives the record of the process just started, as the lookup by identifier reports it, or
    // nothing if the start fails or the record does not appear within about two seconds (200
    // tries, 10 ms apart).
    std::optional<platform::RunningApplication> start() {
        process.start(executable, {QStringLiteral("60")});
        if (!process.waitForStarted()) return std::nullopt;
        // The kernel names the new executable once exec is done.
        for (int tries = 0; tries < 200; ++tries) {
            for (const auto& application :
                 platform::runningApplicationsWithBundleIdentifier(QStringLiteral("com.example.run"))) {
                // The pid is compared too, so that the tests signal the child started here and not
                // another process with the same identifier.
                if (application.pid == process.processId()) return application;
            }
            QThread::msleep(10);
        }
        return std::nullopt;
    }

    // Declared before `process` and so destroyed after it: the folder outlives the process that
    // runs from it.
    testsupport::TempHome home;
    QString executable;
    QProcess process;
};

TEST_F(RunningBundle, TerminateEndsTheSameProcessAndIsTerminatedSeesIt) {
    const auto application = start();
    ASSERT_TRUE(application);
    EXPECT_EQ(application->localizedName, QStringLiteral("Run"));
    ASSERT_TRUE(application->startTime);
    EXPECT_FALSE(platform::isTerminated(*application));
    // Identifiers are compared with their case.
    EXPECT_TRUE(platform::runningApplicationsWithBundleIdentifier(QStringLiteral("COM.EXAMPLE.RUN")).empty());

    // Another start time behind the same pid: refused, and the process lives.
    platform::RunningApplication other = *application;
    // Stands for a pid that was given to a new process: the recorded one counts as ended, and the
    // one now holding the pid must not get the signal.
    other.startTime = *application->startTime + 1;
    EXPECT_TRUE(platform::isTerminated(other));
    EXPECT_FALSE(platform::terminate(other));
    platform::RunningApplication unknown = *application;
    // Without a start time there is no telling whether the pid still means the same process, so
    // terminate refuses.
    unknown.startTime.reset();
    EXPECT_FALSE(platform::terminate(unknown));
    EXPECT_EQ(process.state(), QProcess::Running);
    // Gives a signal sent by mistake 100 ms to show. QProcess learns of its child's end while it
    // waits, so the state alone would not prove much.
    EXPECT_FALSE(process.waitForFinished(100));

    ASSERT_TRUE(platform::terminate(*application));
    ASSERT_TRUE(process.waitForFinished(5000));
    // QProcess reports death by a signal as a crash, with the signal's number as the exit code.
    // That tells SIGTERM from a normal exit and from SIGKILL.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), SIGTERM);
    EXPECT_TRUE(platform::isTerminated(*application));
    // The process has been reaped by now, so nothing is left to signal and terminate says so.
    EXPECT_FALSE(platform::terminate(*application));
}

TEST_F(RunningBundle, AZombieCountsAsTerminatedAndIsNeverSignalled) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0) ::_exit(0);
    // Not reaped yet: the table shows it as a zombie.
    QElapsedTimer clock;
    clock.start();
    // The start time is left out at first: isTerminated can recognise a zombie without one.
    platform::RunningApplication zombie{static_cast<int>(child), QStringLiteral("com.example.z"), {}, std::nullopt};
    while (!platform::isTerminated(zombie) && clock.elapsed() < 5000) QThread::msleep(5);
    EXPECT_TRUE(platform::isTerminated(zombie));
    // With a start time set, the refusal below cannot come from its being absent.
    zombie.startTime = 0;
    EXPECT_FALSE(platform::terminate(zombie));
    int status = 0;
    // Getting the child here shows that it was still unreaped during the checks, so isTerminated
    // saw a zombie and not an empty pid.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
}

TEST_F(RunningBundle, TheSeamsStandInForTheTableAndTheSignal) {
    const platform::RunningApplication played{4242, QStringLiteral("com.example.run"), QStringLiteral("Played"), 7};
    platform::testing::setRunningApplications([&] {
        return std::vector{played, platform::RunningApplication{4243, QStringLiteral("other"), {}, 8}};
    });
    QList<int> asked;
    platform::testing::setTerminate([&asked](const platform::RunningApplication& application) {
        asked.append(application.pid);
        return false;
    });
    platform::testing::setIsTerminated([](const platform::RunningApplication&) { return true; });

    const auto found = platform::runningApplicationsWithBundleIdentifier(QStringLiteral("com.example.run"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].localizedName, QStringLiteral("Played"));
    EXPECT_FALSE(platform::terminate(found[0]));
    EXPECT_EQ(asked, QList<int>{4242});
    EXPECT_TRUE(platform::isTerminated(found[0]));

    platform::testing::setRunningApplications({});
    EXPECT_TRUE(platform::runningApplicationsWithBundleIdentifier(QStringLiteral("other")).empty());
}

// The processes the kernel lists as `pid`'s children.
QList<int> childrenOf(int pid) {
    // Lists the children of the process's main thread. A file that cannot be opened, as when the
    // process is gone, gives the same empty list as having no children.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<int> children;
    if (!file.open(QIODevice::ReadOnly)) return children;
    // The kernel puts a space after each pid, the last one too, so splitting leaves an empty word
    // that must not become pid 0.
    for (const QByteArray& word : file.readAll().split(' '))
        if (!word.trimmed().isEmpty()) children.append(word.trimmed().toInt());
    return children;
}

TEST(RunningPrograms, AProgramIsFoundByItsNameWithoutItsOwnHelpers) {
    // A shell named uniquely that runs itself once more, which runs sleep:
    // the second is the first one's helper.
    testsupport::TempHome home;
    // The pid keeps test runs going on at once apart. The name is also longer than the 15
    // characters the kernel keeps in the stat line, so finding it whole means it was not taken
    // from there.
    const QString name = QStringLiteral("velmoret-program-%1").arg(::getpid());
    const QString shell = home.file(QStringLiteral("bin/") + name);
    testsupport::makeFolder(home.file(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), shell));
    QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = QFile::encodeName(shell);
    // The ':' after each command keeps the shells from replacing themselves with their last
    // command. So the tree stays outer shell, inner shell, sleep, with the inner shell a child of
    // one running the same program.
    const QByteArray script = "'" + path + "' -c 'sleep 60; :'; :";
    // The child makes itself the leader of a new process group, so one signal to the group later
    // ends both shells and the sleep.
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        ::setpgid(0, 0);
        ::execl(path.constData(), name.toLocal8Bit().constData(), "-c", script.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the helper runs sleep, each has run its program.
    QElapsedTimer clock;
    clock.start();
    const auto helperBusy = [outer] {
        const QList<int> helpers = childrenOf(outer);
        return helpers.size() == 1 && !childrenOf(helpers.first()).isEmpty();
    };
    while (!helperBusy() && clock.elapsed() < 5000) QThread::msleep(5);
    // Asked once more after the loop, which also ends when the five seconds are up.
    ASSERT_TRUE(helperBusy());

    EXPECT_TRUE(platform::runningProgramNames().contains(name));
    const auto processes = platform::runningProgramProcesses(name);
    // Two processes run this program, but the inner shell's parent runs it too, so only the outer
    // one is listed.
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0].pid, outer);
    EXPECT_EQ(processes[0].bundleIdentifier, name);
    EXPECT_FALSE(processes[0].localizedName);
    EXPECT_TRUE(processes[0].startTime);
    EXPECT_FALSE(platform::isTerminated(processes[0]));
    // The whole name has to match: one more letter finds nothing.
    EXPECT_TRUE(platform::runningProgramProcesses(name + QStringLiteral("x")).empty());

    // Ended and not reaped yet: a zombie runs no program. A process on its
    // way out stops running its program a moment before it is a zombie.
    ::kill(-outer, SIGKILL);
    clock.restart();
    // Waits for both conditions, because the program can vanish from the lookup slightly before
    // the process counts as terminated.
    while ((!platform::runningProgramProcesses(name).empty() || !platform::isTerminated(processes[0])) &&
           clock.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_TRUE(platform::runningProgramProcesses(name).empty());
    EXPECT_TRUE(platform::isTerminated(processes[0]));
    int status = 0;
    // Only the outer shell is a child of this test, so it is the only one to reap here.
    EXPECT_EQ(::waitpid(outer, &status, 0), outer);
    EXPECT_TRUE(WIFSIGNALED(status));
}

// A program run from a snap's mount is that snap's, and one run in a Flatpak
// that Flatpak's, whatever its name: the snap and the Flatpak Chromium's
// `chrome` beside Google Chrome's, in a fixture table.
TEST(RunningPrograms, AProgramRunFromASnapOrInAFlatpakIsKnownByItsSandbox) {
    testsupport::TempHome fixture;
    const QString proc = fixture.root() + QStringLiteral("/proc");
    const auto process = [&](int pid, int parent, const QString& executable, const QByteArray& environ = {}) {
        testsupport::writeFixtureProcess(proc, pid, parent, executable, environ);
    };
    // The snap's name is the part after /snap and the revision follows it: here chromium and 2890.
    const QString snapChrome = QStringLiteral("/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    process(10, 1, snapChrome);
    process(11, 10, snapChrome);  // its helper
    process(12, 1, QStringLiteral("/snap/chromium/2890/usr/lib/chromium-browser/chrome_crashpad_handler"));
    // Where /snap is a link to snapd's own folder.
    process(20, 1, QStringLiteral("/var/lib/snapd/snap/discord/212/usr/share/discord/Discord"));
    process(30, 1, QStringLiteral("/opt/google/chrome/chrome"));
    // Named like a snap's mount, or straight in it with no revision: no snap.
    process(31, 1, QStringLiteral("/snapshots/chromium/1/chrome"));
    process(32, 1, QStringLiteral("/snap/chrome"));
    // Flathub's Chromium and its helper; a Flatpak id set empty is none.
    const QByteArray flatpak = QByteArrayLiteral("PATH=/app/bin\0FLATPAK_ID=org.chromium.Chromium\0");
    process(40, 1, QStringLiteral("/app/chromium/chrome"), flatpak);
    process(41, 40, QStringLiteral("/app/chromium/chrome"), flatpak);
    process(33, 1, QStringLiteral("/usr/local/bin/chrome"), QByteArrayLiteral("FLATPAK_ID=\0"));
    // Points the lookups below, which take no root, at the fixture table. The empty string at the
    // end of the test undoes it.
    platform::testing::setProcessTableRoot(proc);

    std::vector<platform::RunningProgram> programs = platform::runningPrograms();
    // Sorted by name, snap and Flatpak id, so the comparison does not depend on the order in which
    // the programs are returned.
    std::sort(programs.begin(), programs.end(), [](const auto& lhs, const auto& rhs) {
        return std::tie(lhs.name, lhs.snap, lhs.flatpak) < std::tie(rhs.name, rhs.snap, rhs.flatpak);
    });
    // The ten processes come down to five entries, one for each distinct mix of name, snap and
    // Flatpak id: 10 and 11 share one, 40 and 41 another, and 30 to 33 are all plain chrome.
    const std::vector<platform::RunningProgram> expected{
        {QStringLiteral("Discord"), QStringLiteral("discord"), {}},
        {QStringLiteral("chrome"), {}, {}},
        {QStringLiteral("chrome"), {}, QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("chrome"), QStringLiteral("chromium"), {}},
        {QStringLiteral("chrome_crashpad_handler"), QStringLiteral("chromium"), {}},
    };
    EXPECT_EQ(programs, expected);

    const auto pids = [](const std::vector<platform::RunningApplication>& processes) {
        std::vector<int> found;
        for (const auto& each : processes) found.push_back(each.pid);
        return found;
    };
    const auto chromium = platform::runningSnapProcesses(QStringLiteral("chromium"));
    // Process 11 is left out as the helper of 10. The crash handler 12 has parent 1, so it stands
    // on its own though it belongs to the same snap.
    EXPECT_EQ(pids(chromium), (std::vector<int>{10, 12}));
    for (const auto& each : chromium) EXPECT_EQ(each.bundleIdentifier, QStringLiteral("chromium"));
    EXPECT_EQ(pids(platform::runningSnapProcesses(QStringLiteral("discord"))), std::vector<int>{20});
    // An empty name must not match the processes that belong to no snap. On the next line, a
    // program's name is not taken for a snap's.
    EXPECT_TRUE(platform::runningSnapProcesses(QString()).empty());
    EXPECT_TRUE(platform::runningSnapProcesses(QStringLiteral("chrome")).empty());
    // A lookup by program name still takes in the snap's 10 but not the Flatpak's 40. Naming the
    // chromium snap in the second argument, as below, drops 10 as well.
    EXPECT_EQ(pids(platform::runningProgramProcesses(QStringLiteral("chrome"))),
              (std::vector<int>{10, 30, 31, 32, 33}));
    EXPECT_EQ(pids(platform::runningProgramProcesses(QStringLiteral("chrome"), {QStringLiteral("chromium")})),
              (std::vector<int>{30, 31, 32, 33}));
    platform::testing::setProcessTableRoot(QString());
}

// Copies of sleep and sh in a fixture home play an AppImage and the
// programs its runtime starts from the image's mount. Each runs in a process
// group of its own with only the variables given, killed and reaped at the
// end.
class RunningAppImage : public ::testing::Test {
protected:
    // Runs even if a test stopped early at a failed assertion. The negative number reaches the
    // whole group, so helpers started by a program end with it.
    ~RunningAppImage() override {
        for (const pid_t group : groups) {
            ::kill(-group, SIGKILL);
            ::waitpid(group, nullptr, 0);
        }
    }

    QString copy(const QString& from, const QString& relative) {
        const QString to = home.file(relative);
        testsupport::makeFolder(to.left(to.lastIndexOf(u'/')));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a path.
        EXPECT_TRUE(QFile::copy(from, to));
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return to;
    }

    // Starts `program` and waits until the kernel names it as the
    // process's executable; 0 when it never does.
    pid_t start(const QString& program, const QByteArrayList& arguments, const QByteArrayList& variables) {
        const QByteArray path = QFile::encodeName(program);
        // The pointers refer to bytes held by `path` and the two lists, which stay alive past the
        // fork. execve does not write to them, so casting const away is sound. Both arrays are
        // built before the fork, leaving the child nothing to allocate.
        std::vector<char*> argv{const_cast<char*>(path.constData())};
        for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const QByteArray& variable : variables) envp.push_back(const_cast<char*>(variable.constData()));
        envp.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);
            ::execve(path.constData(), argv.data(), envp.data());
            ::_exit(127);
        }
        // A failed fork is not recorded: the destructor would turn its -1 into pid 1.
        if (child < 0) return 0;
        // Recorded before the wait, so a child that fails to run its program is still reaped.
        groups.append(child);
        return eventually([&] { return runs(child, program); }) ? child : 0;
    }

    static bool runs(int pid, const QString& program) {
        // Until execve is done the link names the test program itself, so a match proves the
        // switch. The kernel gives the resolved path, so `program` must not lead through links.
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program;
    }

    // Polls every 5 ms for up to five seconds, then asks once more, so the result is the
    // condition's state at the return. The check must therefore bear being repeated.
    template <typename Check>
    static bool eventually(Check check) {
        QElapsedTimer clock;
        clock.start();
        while (!check() && clock.elapsed() < 5000) QThread::msleep(5);
        return check();
    }

    static std::vector<int> pids(const std::vector<platform::RunningApplication>& processes) {
        std::vector<int> found;
        for (const auto& process : processes) found.push_back(process.pid);
        return found;
    }

    testsupport::TempHome home;
    // Pids of the started children, which are also their group ids, since each child makes itself
    // a group leader.
    QList<pid_t> groups;
};

// A process belongs to an image if it runs the image file itself, or if its executable lies in the
// mount named by APPDIR and APPIMAGE names that image. The variables alone are not enough: the
// server inherits both but runs from bin, outside the mount.
TEST_F(RunningAppImage, TheImageRunsInItsOwnProcessesNotInThoseThatInheritedItsName) {
    const QString image = copy(QStringLiteral("/bin/sleep"), QStringLiteral("Downloads/Tool.AppImage"));
    // Just a path: no such file is made, and the lookup by it must still find the program whose
    // APPIMAGE names it.
    const QString other = home.file(QStringLiteral("Downloads/Other.AppImage"));
    const QString mount = home.file(QStringLiteral("mount_Tool"));
    const QString appRun = copy(QStringLiteral("/bin/sh"), QStringLiteral("mount_Tool/AppRun"));
    const QString inside = copy(QStringLiteral("/bin/sleep"), QStringLiteral("mount_Tool/usr/bin/tool"));
    const QString server = copy(QStringLiteral("/bin/sleep"), QStringLiteral("bin/server"));
    // The image named through a linked folder is the same image.
    testsupport::makeSymlink(home.file(QStringLiteral("Downloads")), home.file(QStringLiteral("linked")));
    const QByteArray mountVariable = "APPDIR=" + QFile::encodeName(mount);
    const auto named = [](const QString& path) { return "APPIMAGE=" + QFile::encodeName(path); };

    // The image started as a program.
    const pid_t direct = start(image, {"60"}, {});
    // The program in the mount, which starts the image once more: that one
    // is its helper.
    const pid_t program = start(appRun, {"-c", "'" + QFile::encodeName(image) + "' 60; :"},
                                {named(home.file(QStringLiteral("linked/Tool.AppImage"))), mountVariable});
    // Started from the program, with the variables it inherited.
    const pid_t inherited = start(server, {"60"}, {named(image), mountVariable});
    // Another image's program in a mount.
    const pid_t another = start(inside, {"60"}, {named(other), mountVariable});
    ASSERT_TRUE(direct && program && inherited && another);
    // The shell's script has a command after the image, so AppRun stays as the parent. Checking
    // before its child runs the image would not show that a helper is left out.
    ASSERT_TRUE(eventually([&] {
        const QList<int> helpers = childrenOf(program);
        return helpers.size() == 1 && runs(helpers.first(), image);
    }));

    const auto processes = platform::runningAppImageProcesses(image);
    // Pids are expected in rising order. They can wrap around, so the process started first need
    // not have the lower one. The helper is missing because its parent `program` is already
    // counted.
    EXPECT_EQ(pids(processes), (std::vector<int>{std::min(direct, program), std::max(direct, program)}));
    for (const auto& process : processes) {
        // The identifier is the path that was asked for, also for the program whose APPIMAGE went
        // through the linked folder.
        EXPECT_EQ(process.bundleIdentifier, image);
        EXPECT_FALSE(process.localizedName);
        EXPECT_TRUE(process.startTime);
    }
    EXPECT_EQ(pids(platform::runningAppImageProcesses(other)), std::vector<int>{another});
    EXPECT_TRUE(platform::runningAppImageProcesses(home.file(QStringLiteral("Downloads/Gone.AppImage"))).empty());
}

TEST(MachineFacts, ProcessorsLoginNameAndSystemVersion) {
    // Some processors may be offline, so the active count can be lower than the total but not
    // higher, and at least one is running this test.
    EXPECT_GE(platform::processorCount(), platform::activeProcessorCount());
    EXPECT_GE(platform::activeProcessorCount(), 1);
    EXPECT_FALSE(platform::operatingSystemVersion().isEmpty());
    // The expected name comes from the user database by the real user id, so a USER variable that
    // differs would not change it.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform::loginName(), QString::fromLocal8Bit(entry->pw_name));
}

}  // namespace
