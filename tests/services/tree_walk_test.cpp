#include "services/tree_walk.h"

#include "platform/cancellation.h"
#include "platform/directory_walk.h"
#include "services/storage.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using testsupport::allocatedSize;

constexpr int kHelpers = 3;
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

// What the walk's threads did, seen through the hook every reported item
// passes: how many items, and how many after the job was cancelled. When
// told to hold, the first thread to meet a hard link is held there until
// another thread meets one too.
class WalkWatch {
public:
    WalkWatch(std::int64_t cancelAt, platform::CancellationToken token, bool hold)
        : cancelAt_(cancelAt), token_(std::move(token)), hold_(hold) {}

    int onItem(std::string_view path) {
        if (token_.isCancelled()) ++afterCancel_;
        if (++visited_ == cancelAt_) token_.cancel();
        if (!hold_ || !path.ends_with("/link.bin")) return 0;
        std::unique_lock lock(mutex_);
        if (!heldThread_) {
            // By now this thread has handed over the rest of a folder
            // above, where other links lie: another thread must meet one.
            heldThread_ = std::this_thread::get_id();
            spread_ = released_.wait_for(lock, std::chrono::seconds(10), [this] { return elsewhere_; });
        } else if (*heldThread_ != std::this_thread::get_id() && !elsewhere_) {
            elsewhere_ = true;
            released_.notify_all();
        }
        return 0;
    }

    std::int64_t visited() const { return visited_; }
    std::int64_t afterCancel() const { return afterCancel_; }
    bool spread() {
        std::lock_guard lock(mutex_);
        return spread_;
    }

private:
    const std::int64_t cancelAt_;
    const platform::CancellationToken token_;
    const bool hold_;
    std::atomic<std::int64_t> visited_{0};
    std::atomic<std::int64_t> afterCancel_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    std::optional<std::thread::id> heldThread_;
    bool elsewhere_ = false;
    bool spread_ = false;
};

class TreeWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Storage::testing::shareEveryWalk(kHelpers);
        // 28 items: four folders of two folders, each of these with a file
        // of its own and a hard link to one shared file outside the tree.
        testsupport::writeAllocatedFile(home.file(QStringLiteral("shared.bin")), 64 * 1024);
        for (const QString& folder : folders()) {
            testsupport::writeAllocatedFile(file(folder + QStringLiteral("/own.bin")), 8192);
            testsupport::makeHardLink(home.file(QStringLiteral("shared.bin")), file(folder + QStringLiteral("/link.bin")));
        }
    }

    void TearDown() override {
        platform::testing::clearWalkFaults();
        Storage::testing::shareEveryWalk(0);
    }

    static QStringList folders() {
        QStringList all;
        for (const char* top : {"a", "b", "c", "d"})
            for (const char* inner : {"s1", "s2"}) all.append(QStringLiteral("%1/%2").arg(top, inner));
        return all;
    }

    // The bytes of the tree without the folders under `left out`: the shared
    // file once, and every own file.
    std::int64_t expectedBytes(const QString& leftOut = {}) const {
        std::int64_t total = allocatedSize(home.file(QStringLiteral("shared.bin")));
        for (const QString& folder : folders())
            if (leftOut.isEmpty() || !folder.startsWith(leftOut + u'/'))
                total += allocatedSize(file(folder + QStringLiteral("/own.bin")));
        return total;
    }

    QString file(const QString& relative) const { return home.file(QStringLiteral("tree/") + relative); }
    QString file(const char* relative) const { return file(QString::fromUtf8(relative)); }

    testsupport::TempHome home;
};

TEST_F(TreeWalkTest, ThreadsSharingOneTreeKeepEveryRuleOfOneWalk) {
    const std::int64_t all = expectedBytes();
    constexpr std::int64_t kItems = 28;
    struct Case {
        const char* name;
        std::int64_t files;          // the budget
        const char* unreadable;      // a folder that fails to open, or none
        std::int64_t cancelAt;       // the item at which the job is cancelled, or 0
        std::int64_t bytes;          // -1: any lower bound of the whole
        bool partial;
        bool apart;                  // links of the one file met by two threads
    };
    const Case cases[] = {
        {"hard links once", kUnlimited, nullptr, 0, all, false, true},
        {"a shared budget", 12, nullptr, 0, -1, true, false},
        {"an unreadable subfolder", kUnlimited, "b", 0, expectedBytes(QStringLiteral("b")), true, false},
        {"cancellation", kUnlimited, nullptr, 12, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::CancellationToken job;
        WalkWatch watch(c.cancelAt, job, c.apart);
        platform::testing::WalkFaults faults;
        faults.readAttributes = [&watch](std::string_view path) { return watch.onItem(path); };
        if (c.unreadable) {
            faults.openDirectory = [blocked = QFile::encodeName(file(c.unreadable)).toStdString()](
                                       std::string_view path) { return path == blocked ? EACCES : 0; };
        }
        platform::testing::setWalkFaults(faults);
        QList<QPair<QString, int>> errors;
        Storage::Budget budget{c.files, std::numeric_limits<double>::infinity()};

        std::optional<DiskEntry> entry;
        {
            platform::CancellationScope scope(job);
            entry = Storage::measure(home.file(QStringLiteral("tree")), QStringLiteral("Group"), budget, false,
                                     [&errors](const QString& path, int error) { errors.append({path, error}); });
        }
        platform::testing::clearWalkFaults();

        ASSERT_TRUE(entry);
        // Two threads met a link of the one file: it still counts once.
        if (c.apart) {
            EXPECT_TRUE(watch.spread()) << "no other thread met a link while one was held at one";
        }
        EXPECT_EQ(entry->partial, c.partial);
        if (c.bytes >= 0) {
            EXPECT_EQ(entry->bytes, c.bytes);
        } else {
            EXPECT_LT(entry->bytes, all);
        }
        // Every item visited costs one, whichever thread visited it.
        if (c.files != kUnlimited) {
            EXPECT_EQ(watch.visited() + budget.files, c.files);
            EXPECT_GE(budget.files, 0);
        } else if (!c.cancelAt) {
            // Every item once: the six inside b are out of reach.
            EXPECT_EQ(watch.visited(), c.unreadable ? kItems - 6 : kItems);
        }
        if (c.cancelAt) {
            // At most the item each thread had in hand.
            EXPECT_LE(watch.afterCancel(), kHelpers + 1);
        }
        if (c.unreadable) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].first, file(c.unreadable));
            EXPECT_EQ(errors[0].second, EACCES);
        } else {
            EXPECT_TRUE(errors.isEmpty());
        }
    }
}

TEST_F(TreeWalkTest, ABudgetAboveTheItemCountNeverEndsPartial) {
    // Large enough that the threads take the budget in batches while plenty
    // is left: 40 folders of 75 files, and one file six folders down.
    constexpr int kFolders = 40;
    constexpr int kFiles = 75;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int f = 0; f < kFiles; ++f)
            testsupport::writeFile(home.file(QStringLiteral("wide/%1/%2.txt").arg(folder).arg(f)));
    testsupport::writeFile(home.file(QStringLiteral("wide/a/b/c/d/e/f/deep.txt")));
    const std::int64_t items = kFolders * (kFiles + 1) + 6 + 1;

    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        Storage::Budget roomy{items + 1, std::numeric_limits<double>::infinity()};
        const auto measured = Storage::measure(home.file(QStringLiteral("wide")), QStringLiteral("Group"), roomy, false);
        ASSERT_TRUE(measured);
        EXPECT_FALSE(measured->partial);
        EXPECT_EQ(roomy.files, 1);

        Storage::Budget exact{items, std::numeric_limits<double>::infinity()};
        EXPECT_TRUE(Storage::measure(home.file(QStringLiteral("wide")), QStringLiteral("Group"), exact, false)->partial)
            << "the budget runs out before the end of the walk is seen";
        EXPECT_EQ(exact.files, 0);
    }
}

}  // namespace
