#include "clean/review/clean_actions.h"

#include "platform/running_applications.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/background_work.h"
#include "workspace/idle_hold.h"

#include <QTest>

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

    // Asks to quit the editor and confirms.
    void quitConfirmed() {
        Workspace& ws = workspace();
        CleanActions::quitCacheOwner(ws, editor);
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

}  // namespace
