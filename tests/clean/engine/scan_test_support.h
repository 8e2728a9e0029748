#pragma once

#include <condition_variable>
#include <mutex>

// A one-way gate: threads wait at it until a test opens it. Tests use it
// to hold probes and measurements past a deadline and to know when they
// have finished.
class Gate {
public:
    // Notifies with the lock held: a waiter may destroy the gate as soon as
    // it sees it open.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
