/*
 * Tests how doWork runs a job on another thread and hands its result to a completion on the GUI
 * thread, with the busy flag as the gate between jobs. The completion needs the event loop, so the
 * tests start a job, look at the state right after the call, and then wait with the loop running
 * before they check the result.
 */
#include "tests/workspace/shell_test_support.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

namespace {

using shelltest::ShellTest;

class BackgroundWorkTest : public ShellTest {};

TEST_F(BackgroundWorkTest, RunsTheWorkAwayFromTheGuiThreadAndCompletesOnItOnceBusyIsClear) {
    Workspace& ws = workspace();
    ws.statusLine.set(QStringLiteral("Earlier result"));
    // The starting values are ones the checks below reject, so a completion that did not run
    // cannot pass as a good one.
    QThread* workThread = nullptr;
    QThread* completionThread = nullptr;
    bool busyAtCompletion = true;
    int result = 0;

    ws.doWork(
        [&workThread] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            completionThread = QThread::currentThread();
            busyAtCompletion = ws.busy();
            result = value;
        });
    // Checked before the event loop runs again: busy must be set, and the earlier status line
    // cleared, by the time doWork returns.
    EXPECT_TRUE(ws.busy());
    EXPECT_FALSE(ws.statusLine().has_value());
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, nullptr);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(completionThread, QThread::currentThread());
    EXPECT_FALSE(busyAtCompletion);
}

TEST_F(BackgroundWorkTest, ASecondStartWhileAJobRunsDoesNothing) {
    Workspace& ws = workspace();
    // Holds the first job inside its work until the test lets go, so the second doWork surely
    // meets a running job.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    int completions = 0;

    ws.doWork(
        [released, &started] {
            ++started;
            released.wait();
            return QString();
        },
        [&](const QString&) { ++completions; });
    ws.doWork(
        [&started] {
            ++started;
            return QString();
        },
        [&](const QString&) {
            ++completions;
            ws.statusLine.set(QStringLiteral("second"));
        });
    EXPECT_TRUE(ws.busy());
    release.set_value();
    ASSERT_TRUE(waitUntilIdle());
    // Leaves time for a second job that was queued instead of dropped to show up in the counts.
    QTest::qWait(50);

    EXPECT_EQ(started, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ws.statusLine().has_value());
}

TEST_F(BackgroundWorkTest, ACompletionCanStartTheNextJobAtOnce) {
    Workspace& ws = workspace();
    QStringList steps;
    bool busyAfterCompletion = false;
    ws.doWork([] { return 1; },
              [&](int) {
                  steps.append(QStringLiteral("first done"));
                  ws.doWork([] { return 2; }, [&](int) { steps.append(QStringLiteral("reloaded")); });
                  busyAfterCompletion = ws.busy();
              });
    // Waits for both steps rather than for idle, because busy is already clear when the first
    // completion runs.
    ASSERT_TRUE(QTest::qWaitFor([&steps] { return steps.size() == 2; }, 5000));
    EXPECT_TRUE(busyAfterCompletion);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("first done"), QStringLiteral("reloaded")}));
}

TEST_F(BackgroundWorkTest, NothingStartsWhileACleanRemovalHoldsBusy) {
    Workspace& ws = workspace();
    // No job is behind this flag, so nothing would clear it; the test waits a fixed time instead
    // of waiting for idle.
    ws.busy.set(true);
    std::atomic<bool> ran{false};
    ws.doWork(
        [&ran] {
            ran = true;
            return 0;
        },
        [](int) {});
    QTest::qWait(100);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ws.busy());
}

TEST_F(BackgroundWorkTest, AJobFinishingAfterTheUserMovedOnStillStoresItsResult) {
    Workspace& ws = workspace();
    ws.navigate(Page::analyze);
    ws.doWork([] { return DiskReport{{}, 3, false}; }, [&ws](DiskReport report) { ws.analysis.set(report); });
    // The page changes before the event loop can deliver the completion, however fast the work
    // was. The 3 in the report marks the stored result as this job's.
    ws.navigate(Page::settings);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(ws.analysis().has_value());
    EXPECT_EQ(ws.analysis()->skipped, 3);
}

}  // namespace
