#include "platform/queued_call.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Under ThreadSanitizer, with the project's suppressions: a call posted from a
// worker is handed over at the post, so what the worker wrote before posting
// is ordered before the call, and what it writes after posting is reported as
// the race it is. The worker runs in a child process of this test, whose
// reports are read from its output.
namespace {

constexpr char kChildMode[] = "VELMORET_QUEUED_CALL_CHILD";

int shared = 0;

// Run by the checks below only: does nothing in a test run of its own.
TEST(QueuedCallChild, WorkerPostsACallThatReadsWhatItWrites) {
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty()) GTEST_SKIP() << "run as a child of QueuedCall.TheThreadCheckerSeesTheHandOver";
    const bool writeAfterPosting = mode == "after";
    QObject receiver;
    int seen = -1;
    std::thread worker([&] {
        if (!writeAfterPosting) shared = 1;
        platform::postQueued(&receiver, [&seen] { seen = shared; });
        if (writeAfterPosting) shared = 2;
    });
    // The call is taken from the queue well after the worker's write: only
    // the order the code makes decides whether TSan reports it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int round = 0; round < 100 && seen < 0; ++round) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    // After posting, the worker's write races the call: any value it read is
    // one it may read.
    if (writeAfterPosting) {
        EXPECT_NE(seen, -1);
    } else {
        EXPECT_EQ(seen, 1);
    }
}

TEST(QueuedCall, TheThreadCheckerSeesTheHandOver) {
#ifndef VELMORET_THREAD_SANITIZER
    GTEST_SKIP() << "only a ThreadSanitizer build checks hand-overs";
#endif
    struct Case {
        const char* mode;
        bool reported;
    };
    for (const Case& check : {Case{"before", false}, Case{"after", true}}) {
        SCOPED_TRACE(check.mode);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildMode, check.mode);
        environment.insert("TSAN_OPTIONS", QStringLiteral("suppressions=%1:halt_on_error=0:exitcode=66")
                                               .arg(QStringLiteral(TSAN_SUPPRESSIONS)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=QueuedCallChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("WARNING: ThreadSanitizer: data race")), check.reported)
            << output.toStdString();
        if (check.reported) {
            EXPECT_TRUE(output.contains(QStringLiteral("queued_call_test.cpp")));
        }
    }
}

}  // namespace
