#include "services/tree_walk.h"

#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/file_name.h"
#include "services/measuring_threads.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Storage {

namespace {

// A walk stays on its own thread until it has visited this many items, and
// asks again for helpers it could not have each time it visits as many
// more: most folders are small, and starting a thread costs more than
// walking a small folder.
constexpr std::int64_t kShareAfter = 4096;
// Helpers one walk takes at most: with the calling thread, a few threads.
constexpr int kWalkHelpers = 5;
// Items a thread takes from the shared budget at once while plenty is left,
// so that the threads do not meet on one counter at every item.
constexpr std::int64_t kBudgetBatch = 64;

std::atomic<int> helpersForEveryWalk{0};

class SharedWalk {
public:
    SharedWalk(Budget& budget, const MeasureErrorHandler& onError)
        : budget_(budget), onError_(onError), job_(platform::currentJob()),
          helpersWanted_(helpersForEveryWalk.load(std::memory_order_relaxed)), handEagerly_(helpersWanted_ > 0),
          files_(budget.files) {
        if (helpersWanted_ == 0) helpersWanted_ = kWalkHelpers;
    }

    TreeSize run(const QString& path) {
        Walker self{true};
        // Folders, links and special files add nothing themselves: where the
        // folder listing names their type, their attributes are not read.
        {
            platform::DirectoryWalk walk(platform::fileNameBytes(path).toStdString(), errorHandler(),
                                         platform::WalkAttributes::regularFiles);
            if (handEagerly_) takeHelpers();
            walkOne(walk, self);
        }
        finishFolder(self);
        workOn(self);
        for (std::thread& helper : helpers_) helper.join();
        giveBackHelpers(static_cast<int>(helpers_.size()));

        TreeSize size;
        size.bytes = bytes_ + self.bytes;
        size.partial = partial_.load(std::memory_order_relaxed) || outOfTimeOrCancelled();
        // Every thread gave back what it held at the end of its last folder.
        budget_.files = files_.load(std::memory_order_relaxed);
        return size;
    }

private:
    // What one thread keeps to itself while it walks.
    struct Walker {
        bool calling = false;
        std::int64_t allowance = 0;  // budget items taken and not spent yet
        std::int64_t bytes = 0;
        std::int64_t visited = 0;
    };

    bool outOfTimeOrCancelled() const {
        return platform::uptimeReached(budget_.deadline) || platform::isCurrentJobCancelled();
    }

    platform::DirectoryWalk::ErrorHandler errorHandler() {
        return [this](const std::string& failed, int error) {
            partial_.store(true, std::memory_order_relaxed);
            if (!onError_) return;
            std::lock_guard lock(errorLock_);
            onError_(platform::fileNameText(QByteArray::fromStdString(failed)), error);
        };
    }

    // One item of the budget for this thread; false when none is left.
    bool takeItem(Walker& self) {
        if (self.allowance > 0) {
            --self.allowance;
            return true;
        }
        return takeShared(self) || waitForItem(self);
    }

    bool takeShared(Walker& self) {
        std::int64_t left = files_.load(std::memory_order_relaxed);
        for (;;) {
            if (left <= 0) return false;
            // Near the end, one at a time, so that little is held back.
            const std::int64_t batch = left > kBudgetBatch * 16 ? kBudgetBatch : 1;
            if (files_.compare_exchange_weak(left, left - batch, std::memory_order_relaxed)) {
                self.allowance = batch - 1;
                return true;
            }
        }
    }

    // The shared items are gone, but the budget is not spent while another
    // thread still holds items of a batch, or the one it took to find the end
    // of its folder: they come back when it ends that folder. The budget is
    // spent only once every thread inside a folder waits here too.
    bool waitForItem(Walker& self) {
        std::unique_lock lock(queueLock_);
        ++parked_;
        for (;;) {
            if (stopped_.load(std::memory_order_relaxed)) break;
            if (takeShared(self)) {
                --parked_;
                return true;
            }
            if (parked_ == walking_) {
                stopLocked();
                break;
            }
            itemsReturned_.wait(lock);
        }
        --parked_;
        return false;
    }

    // Every thread ends at its next item; the folders not taken yet stay unread.
    void stop() {
        std::lock_guard lock(queueLock_);
        stopLocked();
    }

    void stopLocked() {
        partial_.store(true, std::memory_order_relaxed);
        stopped_.store(true, std::memory_order_relaxed);
        queueChanged_.notify_all();
        itemsReturned_.notify_all();
    }

    void walkOne(platform::DirectoryWalk& walk, Walker& self) {
        platform::WalkItem item;
        for (;;) {
            if (stopped_.load(std::memory_order_relaxed)) return;
            if (!takeItem(self)) {
                stop();
                return;
            }
            if (outOfTimeOrCancelled()) {
                ++self.allowance;
                stop();
                return;
            }
            if (!walk.next(item)) {
                ++self.allowance;
                return;
            }
            if (self.calling && ++self.visited % kShareAfter == 0) takeHelpers();
            if (handEagerly_ || waiting_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed))
                share(walk);
            if (item.statError != 0) {
                partial_.store(true, std::memory_order_relaxed);
                walk.skipDescendants();
                continue;
            }
            if (S_ISLNK(item.st.st_mode)) {
                walk.skipDescendants();
                continue;
            }
            if (!S_ISREG(item.st.st_mode)) continue;
            // A file with one link cannot meet itself again, so only
            // multiply linked files need remembering, across all threads.
            if (item.st.st_nlink > 1) {
                std::lock_guard lock(seenLock_);
                if (!seen_.insert(FileIdentity::fromStat(item.st)).second) continue;
            }
            self.bytes += allocatedBytes(item.st);
        }
    }

    void share(platform::DirectoryWalk& walk) {
        std::optional<platform::FolderRest> rest = walk.handOff();
        if (!rest) return;
        std::lock_guard lock(queueLock_);
        queue_.push_back(std::move(*rest));
        queued_.fetch_add(1, std::memory_order_relaxed);
        queueChanged_.notify_one();
    }

    // Takes the helpers this walk still lacks, as many as are free.
    void takeHelpers() {
        const int wanted = helpersWanted_ - static_cast<int>(helpers_.size());
        if (wanted <= 0) return;
        const int granted = borrowHelpers(wanted);
        for (int started = 0; started < granted; ++started) {
            try {
                helpers_.emplace_back([this] { help(); });
            } catch (const std::system_error&) {
                // No thread to be had now: walk with those there are.
                giveBackHelpers(granted - started);
                return;
            }
        }
    }

    void help() {
        std::optional<platform::CancellationScope> scope;
        if (job_) scope.emplace(*job_);
        Walker self;
        workOn(self);
        std::lock_guard lock(queueLock_);
        bytes_ += self.bytes;
    }

    // Walks the rests of folders handed off until the whole tree is walked
    // or the walk has stopped.
    void workOn(Walker& self) {
        while (std::optional<platform::FolderRest> rest = nextRest()) {
            {
                platform::DirectoryWalk walk(std::move(*rest), errorHandler(), platform::WalkAttributes::regularFiles);
                walkOne(walk, self);
            }
            finishFolder(self);
        }
    }

    std::optional<platform::FolderRest> nextRest() {
        std::unique_lock lock(queueLock_);
        for (;;) {
            if (stopped_.load(std::memory_order_relaxed)) return std::nullopt;
            if (!queue_.empty()) {
                platform::FolderRest rest = std::move(queue_.front());
                queue_.pop_front();
                queued_.fetch_sub(1, std::memory_order_relaxed);
                ++walking_;
                return rest;
            }
            if (walking_ == 0) return std::nullopt;
            waiting_.fetch_add(1, std::memory_order_relaxed);
            queueChanged_.wait(lock);
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    // Gives back the items this thread holds, for a thread that waits for
    // one, and wakes the threads that wait for the walk's end or for items.
    void finishFolder(Walker& self) {
        std::lock_guard lock(queueLock_);
        files_.fetch_add(self.allowance, std::memory_order_relaxed);
        self.allowance = 0;
        if (--walking_ == 0 && queue_.empty()) queueChanged_.notify_all();
        if (parked_ > 0) itemsReturned_.notify_all();
    }

    Budget& budget_;
    const MeasureErrorHandler& onError_;
    const std::optional<platform::CancellationToken> job_;
    int helpersWanted_;
    const bool handEagerly_;
    std::vector<std::thread> helpers_;  // started and joined by the calling thread

    alignas(64) std::atomic<std::int64_t> files_;
    alignas(64) std::atomic<bool> stopped_{false};
    std::atomic<bool> partial_{false};
    std::atomic<int> waiting_{0};  // threads waiting for a folder's rest
    std::atomic<int> queued_{0};   // rests in the queue

    std::mutex errorLock_;
    std::mutex seenLock_;
    std::unordered_set<FileIdentity> seen_;

    std::mutex queueLock_;  // guards queue_, walking_, parked_, bytes_
    std::condition_variable queueChanged_;
    std::condition_variable itemsReturned_;  // items given back, or a thread left its folder
    std::deque<platform::FolderRest> queue_;
    int walking_ = 1;  // threads inside a walk; the calling thread begins in one
    int parked_ = 0;   // of those, the threads waiting for a budget item
    std::int64_t bytes_ = 0;
};

}  // namespace

std::int64_t allocatedBytes(const struct stat& st) { return static_cast<std::int64_t>(st.st_blocks) * 512; }

TreeSize walkTree(const QString& path, Budget& budget, const MeasureErrorHandler& onError) {
    SharedWalk walk(budget, onError);
    return walk.run(path);
}

namespace testing {

void shareEveryWalk(int helpers) { helpersForEveryWalk.store(helpers, std::memory_order_relaxed); }

}  // namespace testing

}  // namespace Storage
