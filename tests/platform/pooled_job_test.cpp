#include "platform/pooled_job.h"

#include "tests/platform/checked_child.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

// Under ThreadSanitizer, with the project's suppressions: a job started on a
// pool is handed over at the start, even when it waits in the pool's queue
// and is taken from there under Qt's lock, which TSan cannot see. What the
// starting thread wrote before the start is ordered before the job; what it
// writes after the start is reported as the race it is. The pool runs in a
// child process of this test, whose reports are read from its output.
namespace {

using testsupport::kCheckedChildMode;

int handed = 0;

// Run by the checks below only: does nothing in a test run of its own.
TEST(PooledJobChild, AJobThatWaitsInTheQueueReadsWhatWasWrittenBeforeItsStart) {
    const QByteArray mode = qgetenv(kCheckedChildMode);
    if (mode.isEmpty()) GTEST_SKIP() << "run as a child of PooledJob.TheThreadCheckerSeesTheHandOver";
    const bool writeAfterStarting = mode == "after";
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // The pool's one thread is held by a job that waits on semaphores of
    // Qt's, which order nothing that TSan can see.
    QSemaphore holding;
    QSemaphore going;
    platform::startPooled(pool, [&] {
        holding.release();
        going.acquire();
    });
    holding.acquire();
    std::atomic<int> seen{-1};
    if (!writeAfterStarting) handed = 1;
    platform::startPooled(pool, [&seen] { seen = handed; });
    if (writeAfterStarting) handed = 2;
    going.release();
    pool.waitForDone();
    // After the start, the write races the job: any value it read is one it
    // may read.
    if (writeAfterStarting) {
        EXPECT_NE(seen.load(), -1);
    } else {
        EXPECT_EQ(seen.load(), 1);
    }
}

TEST(PooledJob, TheThreadCheckerSeesTheHandOver) {
#ifndef VELMORET_THREAD_SANITIZER
    GTEST_SKIP() << "only a ThreadSanitizer build checks hand-overs";
#endif
    struct Case {
        const char* mode;
        bool reported;
    };
    for (const Case& check : {Case{"before", false}, Case{"after", true}}) {
        SCOPED_TRACE(check.mode);
        const QString output = testsupport::runCheckedChild(QStringLiteral("PooledJobChild.*"), check.mode);
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("WARNING: ThreadSanitizer: data race")), check.reported)
            << output.toStdString();
        if (check.reported) {
            EXPECT_TRUE(output.contains(QStringLiteral("pooled_job_test.cpp")));
        }
    }
}

}  // namespace
