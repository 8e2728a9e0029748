#include "platform/queued_call.h"

#include "tests/platform/checked_child.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Under ThreadSanitizer, with the project's suppressions: a call posted from a
// worker is handed over at the post, so what the worker wrote before posting
// is ordered before the call, and what it writes after posting is reported as
// the race it is. So is what a call's captured values do as Qt destroys them
// inside its own code. The worker runs in a child process of this test, whose
// reports are read from its output.
namespace {

using testsupport::kCheckedChildMode;

int shared = 0;

// Run by the checks below only: does nothing in a test run of its own.
TEST(QueuedCallChild, WorkerPostsACallThatReadsWhatItWrites) {
    const QByteArray mode = qgetenv(kCheckedChildMode);
    if (mode != "before" && mode != "after")
        GTEST_SKIP() << "run as a child of QueuedCall.TheThreadCheckerSeesTheHandOver";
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

// Writes `shared` as it goes, once: the value the call holds at the end does,
// the ones it was moved out of on its way there do not.
struct WritesAsItGoes {
    WritesAsItGoes() = default;
    WritesAsItGoes(WritesAsItGoes&& other) noexcept { other.last = false; }
    WritesAsItGoes& operator=(WritesAsItGoes&&) = delete;
    ~WritesAsItGoes() {
        if (last) shared = 3;
    }
    bool last = true;
};

// A call run at once on the worker is destroyed inside Qt's invokeMethod, so
// the write of its captured value has Qt's frame under it; the main thread's
// write, made beside it with nothing between, is a race all the same.
TEST(QueuedCallChild, WorkerRunsACallAtOnceWhoseCaptureWritesAsItGoes) {
    if (qgetenv(kCheckedChildMode) != "direct")
        GTEST_SKIP() << "run as a child of QueuedCall.TheThreadCheckerSeesTheHandOver";
    QObject receiver;
    int ran = 0;
    std::thread worker([&] {
        QMetaObject::invokeMethod(
            &receiver, [&ran, writes = WritesAsItGoes()] { ++ran; }, Qt::DirectConnection);
    });
    shared = 4;
    worker.join();
    EXPECT_EQ(ran, 1);
}

TEST(QueuedCall, TheThreadCheckerSeesTheHandOver) {
#ifndef VELMORET_THREAD_SANITIZER
    GTEST_SKIP() << "only a ThreadSanitizer build checks hand-overs";
#endif
    struct Case {
        const char* mode;
        const char* child;
        bool reported;
    };
    const Case cases[] = {
        {"before", "WorkerPostsACallThatReadsWhatItWrites", false},
        {"after", "WorkerPostsACallThatReadsWhatItWrites", true},
        {"direct", "WorkerRunsACallAtOnceWhoseCaptureWritesAsItGoes", true},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.mode);
        const QString output = testsupport::runCheckedChild(
            QStringLiteral("QueuedCallChild.") + QString::fromUtf8(check.child), check.mode);
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("WARNING: ThreadSanitizer: data race")), check.reported)
            << output.toStdString();
        if (check.reported) {
            EXPECT_TRUE(output.contains(QStringLiteral("queued_call_test.cpp")));
        }
    }
}

}  // namespace
