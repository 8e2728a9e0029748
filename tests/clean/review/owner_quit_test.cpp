#include "clean/review/clean_actions.h"

#include "clean/engine/linux_folders.h"
#include "platform/application_bundles.h"
#include "platform/linux/running_application_text.h"
#include "platform/running_applications.h"
#include "platform/running_programs.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/proc_fixture.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/background_work.h"
#include "workspace/idle_hold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>

namespace {

using platform::RunningApplication;

RunningApplication instance(int pid) {
    RunningApplication app;
    app.pid = pid;
    app.bundleIdentifier = QStringLiteral("com.example.editor");
    app.localizedName = QStringLiteral("Editor");
    app.startTime = 1000 + pid;
    return app;
}

// Plays the running applications: which instances exist, which refuse to
// quit, and after how many checks each is gone.
class OwnerQuitTest : public shelltest::ShellTest {
protected:
    OwnerQuitTest() {
        CleanActions::testing::setQuitInterval(std::chrono::milliseconds(1));
        CleanActions::testing::setActiveApps([] { return QList<CleanActiveApp>{}; });
        CleanActions::testing::setScanner([this](const QList<CleanActiveApp>&, bool, const TaskHandle&) {
            ++scans;
            return CleanReport{};
        });
        platform::testing::setRunningApplications([this] { return running; });
        platform::testing::setTerminate([this](const RunningApplication& app) {
            asked.append(app.pid);
            return !refusing.contains(app.pid);
        });
        platform::testing::setIsTerminated([this](const RunningApplication& app) {
            ++checks[app.pid];
            return checks[app.pid] >= goneAfter.value(app.pid, 1'000'000);
        });
    }
    ~OwnerQuitTest() override {
        BackgroundWork::pool().waitForDone();
        QCoreApplication::processEvents();
        platform::testing::setRunningApplications({});
        platform::testing::setTerminate({});
        platform::testing::setIsTerminated({});
        CleanActions::testing::setQuitInterval(std::chrono::milliseconds(250));
        CleanActions::testing::setScanner({});
        CleanActions::testing::setActiveApps({});
    }

    // Asks to quit the application (the editor unless named) and confirms.
    void quitConfirmed() { quitConfirmed(editor); }
    void quitConfirmed(const CleanActiveApp& app) {
        Workspace& ws = workspace();
        CleanActions::quitCacheOwner(ws, app);
        ASSERT_TRUE(ws.pending().has_value());
        const Review review = *ws.pending();
        ws.pending.set(std::nullopt);
        review.action();
    }

    bool settled() {
        return QTest::qWaitFor([this] { return !IdleHold::held(workspace()) && !workspace().cleanScanning(); }, 5000);
    }

    const CleanActiveApp editor{QStringLiteral("com.example.editor"), QStringLiteral("Editor")};
    std::vector<RunningApplication> running;
    QList<int> refusing;
    QHash<int, int> goneAfter;
    std::map<int, int> checks;
    QList<int> asked;
    std::atomic<int> scans = 0;
};

TEST_F(OwnerQuitTest, TheConfirmationNamesTheApplication) {
    CleanActions::quitCacheOwner(workspace(), editor);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Quit Editor?"));
    EXPECT_EQ(workspace().pending()->message, QStringLiteral("Save your work in Editor before closing it."));
    EXPECT_EQ(workspace().pending()->actionTitle, QStringLiteral("Quit"));
}

TEST_F(OwnerQuitTest, NoInstanceLeftRescansAtOnce) {
    quitConfirmed();
    EXPECT_TRUE(workspace().cleanScanning());
    ASSERT_TRUE(settled());
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(OwnerQuitTest, EveryInstanceIsAskedAndOneRefusalStopsWithoutWaiting) {
    running = {instance(11), instance(12), instance(13)};
    refusing = {11};
    quitConfirmed();
    EXPECT_EQ(asked, (QList<int>{11, 12, 13}));
    EXPECT_EQ(workspace().cleanOutcome(), QStringLiteral("Editor is still running."));
    EXPECT_FALSE(IdleHold::held(workspace()));
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(scans, 0);
}

TEST_F(OwnerQuitTest, AnApplicationThatQuitsIsFollowedByARescan) {
    running = {instance(21), instance(22)};
    goneAfter = {{21, 1}, {22, 3}};
    quitConfirmed();
    EXPECT_TRUE(IdleHold::held(workspace()));
    EXPECT_FALSE(workspace().busy());
    ASSERT_TRUE(settled());
    EXPECT_EQ(checks[22], 3);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(workspace().cleanOutcome(), std::nullopt);
}

TEST_F(OwnerQuitTest, AfterTheTwentiethWaitItGivesUpWithoutAnotherCheck) {
    running = {instance(31)};
    quitConfirmed();
    ASSERT_TRUE(settled());
    EXPECT_EQ(checks[31], 20);
    EXPECT_EQ(workspace().cleanOutcome(), QStringLiteral("Editor is still running."));
    EXPECT_EQ(scans, 0);
}

TEST_F(OwnerQuitTest, TheRescanStillRefusesWhileBusy) {
    running = {instance(41)};
    goneAfter = {{41, 2}};
    workspace().busy.set(true);
    quitConfirmed();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !IdleHold::held(workspace()); }, 5000));
    EXPECT_EQ(checks[41], 2);
    EXPECT_FALSE(workspace().cleanScanning());
    EXPECT_EQ(scans, 0);
}

// Chromium's snap runs a `chrome`, as Google Chrome does: each owner's quit
// reaches its own processes only, the snap's by where they run from, in a
// fixture process table.
TEST_F(OwnerQuitTest, ASnapsOwnerQuitsItsProgramsAndNoProgramOnlyNamedLikeThem) {
    const QString proc = home.root() + QStringLiteral("/proc");
    const auto process = [&](int pid, int parent, const QString& program) {
        testsupport::writeFixtureProcess(proc, pid, parent, program);
    };
    const QString snapChrome = QStringLiteral("/snap/chromium/2890/usr/lib/chromium-browser/chrome");
    process(50, 1, snapChrome);
    process(51, 50, snapChrome);
    process(52, 1, QStringLiteral("/snap/chromium/2890/usr/lib/chromium-browser/chrome_crashpad_handler"));
    process(60, 1, QStringLiteral("/opt/google/chrome/chrome"));
    goneAfter = {{50, 1}, {52, 1}, {60, 1}};
    platform::testing::setProcessTableRoot(proc);
    const auto restore = qScopeGuard([] { platform::testing::setProcessTableRoot(QString()); });

    quitConfirmed(CleanActiveApp{QStringLiteral("chromium"), QStringLiteral("chromium")});
    ASSERT_TRUE(settled());
    EXPECT_EQ(asked, (QList<int>{50, 52}));
    asked.clear();
    quitConfirmed(CleanActiveApp{QStringLiteral("chrome"), QStringLiteral("chrome")});
    ASSERT_TRUE(settled());
    EXPECT_EQ(asked, QList<int>{60});
    EXPECT_EQ(scans, 2);
}

// Flathub's Chromium runs a `chrome` too: quitting the Flatpak reaches its
// own processes only, and quitting Google Chrome's program reaches no
// process run in any Flatpak, in a fixture process table.
TEST_F(OwnerQuitTest, AFlatpaksOwnerQuitsItsProcessesAndNoProgramOnlyNamedLikeThem) {
    const QString proc = home.root() + QStringLiteral("/proc");
    const auto process = [&](int pid, int parent, const QString& program, const QByteArray& environ) {
        testsupport::writeFixtureProcess(proc, pid, parent, program, environ);
    };
    const QByteArray chromium = QByteArrayLiteral("PATH=/app/bin\0FLATPAK_ID=org.chromium.Chromium\0");
    process(70, 1, QStringLiteral("/app/chromium/chrome"), chromium);
    process(71, 70, QStringLiteral("/app/chromium/chrome"), chromium);
    process(72, 1, QStringLiteral("/app/chromium/chrome_crashpad_handler"), chromium);
    process(80, 1, QStringLiteral("/app/bin/chrome"), QByteArrayLiteral("FLATPAK_ID=org.example.Kiosk\0"));
    process(60, 1, QStringLiteral("/opt/google/chrome/chrome"), QByteArrayLiteral("PATH=/bin\0"));
    process(61, 60, QStringLiteral("/opt/google/chrome/chrome"), QByteArrayLiteral("PATH=/bin\0"));
    goneAfter = {{60, 1}, {70, 1}, {72, 1}};
    // The instances of a Flatpak come from the table, as a desktop id does.
    platform::testing::setRunningApplications({});
    platform::testing::setProcessTableRoot(proc);
    const auto restore = qScopeGuard([] { platform::testing::setProcessTableRoot(QString()); });

    quitConfirmed(CleanActiveApp{QStringLiteral("chrome"), QStringLiteral("chrome")});
    ASSERT_TRUE(settled());
    EXPECT_EQ(asked, QList<int>{60});
    asked.clear();
    quitConfirmed(CleanActiveApp{QStringLiteral("org.chromium.Chromium"), QStringLiteral("org.chromium.Chromium")});
    ASSERT_TRUE(settled());
    EXPECT_EQ(asked, (QList<int>{70, 72}));
    EXPECT_EQ(scans, 2);
}

// Copies of sleep named like Firefox's Linux executable, started from no
// desktop file, as from a terminal. The lookup by program name sees only
// these (a Firefox the user runs is never asked to quit); the signal and the
// checks are the real ones. Not reaped until the test says so, so that once
// one has ended the process table shows it as a zombie.
// Owners played by real processes: the table, the request and the checks
// are the system's own, with pauses long enough for a loaded machine to end
// a signalled process within the twenty checks.
class RealProcessOwner : public OwnerQuitTest {
protected:
    RealProcessOwner() {
        CleanActions::testing::setQuitInterval(std::chrono::milliseconds(25));
        platform::testing::setRunningApplications({});
        platform::testing::setTerminate({});
        platform::testing::setIsTerminated({});
    }
};

class ProgramByName : public RealProcessOwner {
protected:
    ProgramByName() {
        platform::testing::setRunningProgramProcesses([this](const QString& name) {
            std::vector<RunningApplication> found;
            if (name != firefox.id) return found;
            for (const pid_t child : children)
                if (const auto process = running(child)) found.push_back(*process);
            return found;
        });
    }
    ~ProgramByName() override {
        platform::testing::setRunningProgramProcesses({});
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // The child as the process table shows it while it runs the program.
    std::optional<RunningApplication> running(pid_t child) const {
        const QString process = QStringLiteral("/proc/%1").arg(child);
        if (QFileInfo(process + QStringLiteral("/exe")).symLinkTarget() != program) return std::nullopt;
        QFile stat(process + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
        return RunningApplication{int(child), firefox.id, std::nullopt, platform::proc::startTime(stat.readAll())};
    }

    // Starts the program and waits until the table names it.
    std::optional<RunningApplication> start() {
        if (!QFile::exists(program)) {
            QDir().mkpath(QFileInfo(program).path());
            QFile::copy(QStringLiteral("/bin/sleep"), program);
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        const QByteArray path = QFile::encodeName(program);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(path.constData(), "firefox", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child < 0) return std::nullopt;
        children.append(child);
        for (int tries = 0; tries < 500; ++tries) {
            if (const auto process = running(child)) return process;
            QThread::msleep(10);
        }
        return std::nullopt;
    }

    // How the child ended: the signal that ended it, or 0.
    int reap(pid_t child) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return -1;
        children.removeOne(child);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    const CleanActiveApp firefox{QStringLiteral("firefox"), QStringLiteral("firefox")};
    const QString program = home.file(QStringLiteral("bin/firefox"));
    QList<pid_t> children;
};

TEST_F(ProgramByName, QuitEndsEveryProcessOfTheProgramAndRescans) {
    ASSERT_TRUE(CleanScanner::isLinuxApplicationName(QStringLiteral("firefox")));
    const auto first = start();
    const auto second = start();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bundleIdentifier, QStringLiteral("firefox"));
    ASSERT_TRUE(first->startTime);

    quitConfirmed(firefox);
    // Ended but not reaped, both count as gone: the rescan follows.
    ASSERT_TRUE(settled());
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(workspace().cleanOutcome(), std::nullopt);
    EXPECT_EQ(reap(first->pid), SIGTERM);
    EXPECT_EQ(reap(second->pid), SIGTERM);
}

TEST_F(ProgramByName, AProcessThatIgnoresTheRequestIsStillRunning) {
    const auto process = start();
    ASSERT_TRUE(process);
    // Stopped, it cannot act on the signal while the wait lasts. The stop
    // must have taken effect first: a child not yet scheduled would take the
    // lower-numbered SIGTERM before its pending SIGSTOP and end.
    ASSERT_EQ(::kill(process->pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(process->pid, &status, WUNTRACED), process->pid);
    ASSERT_TRUE(WIFSTOPPED(status));

    quitConfirmed(firefox);
    ASSERT_TRUE(settled());
    EXPECT_EQ(workspace().cleanOutcome(), QStringLiteral("firefox is still running."));
    EXPECT_EQ(scans, 0);
    EXPECT_FALSE(platform::isTerminated(*process));
}

TEST_F(ProgramByName, NoProcessOfTheProgramLeftRescansAtOnce) {
    const auto process = start();
    ASSERT_TRUE(process);
    // Ended before the confirmation, not reaped: a zombie runs no program.
    ASSERT_EQ(::kill(process->pid, SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::isTerminated(*process); }, 5000));

    quitConfirmed(firefox);
    EXPECT_TRUE(workspace().cleanScanning());
    ASSERT_TRUE(settled());
    EXPECT_EQ(scans, 1);
}

// A copy of sleep run as ~/Downloads/Tool.AppImage, the owner the scan
// names by the image's path, and a copy of sleep started from it with the
// variables it passes on. Processes are the real ones; each is killed and
// reaped at the end.
class AppImageOwner : public RealProcessOwner {
protected:
    AppImageOwner() {
        for (const QString& program : {image, server}) {
            QDir().mkpath(QFileInfo(program).path());
            QFile::copy(QStringLiteral("/bin/sleep"), program);
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    ~AppImageOwner() override {
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // Starts `program` with `variables` only, the request to quit ignored
    // when `ignoresQuit`, and waits until the table names the program.
    pid_t start(const QString& program, const QByteArrayList& variables = {}, bool ignoresQuit = false) {
        const QByteArray path = QFile::encodeName(program);
        std::vector<char*> envp;
        for (const QByteArray& variable : variables) envp.push_back(const_cast<char*>(variable.constData()));
        envp.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // An ignored signal stays ignored across exec.
            if (ignoresQuit) ::signal(SIGTERM, SIG_IGN);
            char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("60"), nullptr};
            ::execve(path.constData(), argv, envp.data());
            ::_exit(127);
        }
        if (child < 0) return 0;
        children.append(child);
        const QString exe = QStringLiteral("/proc/%1/exe").arg(child);
        return QTest::qWaitFor([&] { return QFileInfo(exe).symLinkTarget() == program; }, 5000) ? child : 0;
    }

    // How the child ended: the signal that ended it, 0 for another end, -1
    // while it runs.
    int ended(pid_t child) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) != child) return -1;
        children.removeOne(child);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    const QString image = home.file(QStringLiteral("Downloads/Tool.AppImage"));
    const QString server = home.file(QStringLiteral("bin/server"));
    const QByteArrayList inherited{"APPIMAGE=" + QFile::encodeName(image),
                                   "APPDIR=" + QFile::encodeName(home.file(QStringLiteral("mount_Tool")))};
    const CleanActiveApp tool{image, QStringLiteral("Tool.AppImage")};
    QList<pid_t> children;
};

TEST_F(AppImageOwner, QuitEndsTheImageAndRescansButNeverWhatItStarted) {
    const pid_t running = start(image);
    const pid_t started = start(server, inherited);
    ASSERT_TRUE(running && started);

    quitConfirmed(tool);
    ASSERT_TRUE(settled());
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(workspace().cleanOutcome(), std::nullopt);
    int end = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (end = ended(running)) != -1; }, 5000));
    EXPECT_EQ(end, SIGTERM);
    EXPECT_EQ(ended(started), -1);
}

TEST_F(AppImageOwner, AnImageThatIgnoresTheRequestIsStillRunning) {
    const pid_t running = start(image, {}, true);
    ASSERT_TRUE(running);

    quitConfirmed(tool);
    ASSERT_TRUE(settled());
    EXPECT_EQ(workspace().cleanOutcome(), QStringLiteral("Tool.AppImage is still running."));
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(ended(running), -1);
}

}  // namespace
