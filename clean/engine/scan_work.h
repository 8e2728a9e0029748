#pragma once

// How the scan's collectors run their work and how the scan waits for them:
// work items on threads of the engine's own, and a one-shot resumption
// handle that the waiting scan blocks on until a collector resumes it or
// the collector's deadline passes.

#include "platform/cancellation.h"
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace CleanScanWork {

// Runs `work` side by side with every other item, on a thread of its own
// that nobody joins: an item still running when the scan has moved on runs
// to its end and its result is dropped by its collector. Probes may block
// for seconds on outside tools, so they are never queued behind each other.
// The item runs as part of the caller's current job (its cancellation).
void async(std::function<void()> work);

}  // namespace CleanScanWork

// The waiting scan's side of a collector: the collector keeps the
// continuation and calls it exactly once; the scan blocks in wait().
template <typename T>
class CleanScanWaiter {
public:
    CleanScanWaiter() : state_(std::make_shared<State>()) {}

    std::function<void(T)> continuation() const {
        return [state = state_](T value) {
            {
                std::lock_guard lock(state->mutex);
                state->value = std::move(value);
            }
            state->resumed.notify_all();
        };
    }

    // Blocks until the continuation is called. When the uptime reaches
    // `deadline` first, or the calling job is cancelled, runs `onDeadline`
    // once (the collector's complete(), which resumes the scan unless a
    // worker is resuming it already) and goes on waiting for the value.
    T wait(double deadline, const std::function<void()>& onDeadline) {
        // How often a waiting scan looks whether its job was cancelled.
        constexpr double cancellationPoll = 0.05;
        std::unique_lock lock(state_->mutex);
        bool deadlineRun = false;
        while (!state_->value) {
            if (deadlineRun) {
                state_->resumed.wait(lock);
                continue;
            }
            const double left = deadline - platform::uptime();
            if (left <= 0 || platform::isCurrentJobCancelled()) {
                deadlineRun = true;
                lock.unlock();
                onDeadline();
                lock.lock();
                continue;
            }
            state_->resumed.wait_for(lock, std::chrono::duration<double>(std::min(left, cancellationPoll)));
        }
        return std::move(*state_->value);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable resumed;
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};
