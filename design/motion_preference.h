#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace Kestrin {

// The desktop's reduce-motion setting, read once on a thread of its own (the
// read runs outside programs) and kept for the life of the process. Animated
// views take it when they start; until the desktop has answered they wait,
// and a desktop with nothing to say means full motion.
class MotionPreference {
public:
    // How the desktop is asked; blocks, and runs off the GUI thread.
    using Reader = std::function<std::optional<bool>()>;

    // The process's instance. It is never destroyed: a read may still be
    // running when the process ends.
    static MotionPreference& instance();

    explicit MotionPreference(Reader reader);
    // Waits for a read that is still running.
    ~MotionPreference();
    MotionPreference(const MotionPreference&) = delete;
    MotionPreference& operator=(const MotionPreference&) = delete;

    // Starts the one read; later calls do nothing.
    void start();

    // Whether to keep still; none until the read has ended.
    std::optional<bool> reduceMotion() const;

    // Waits until the read has ended or `limit` has passed, so that the first
    // window can show its cube at once; whether the answer is known.
    bool waitForAnswer(std::chrono::milliseconds limit);

private:
    enum Answer : int { unknown, full, reduced };

    Reader reader_;
    std::atomic<bool> started_{false};
    std::atomic<int> answer_{unknown};
    std::mutex mutex_;
    std::condition_variable answered_;
};

}  // namespace Kestrin
