#include "design/motion_preference.h"

#include "platform/desktop_motion.h"
#include "platform/detached_thread.h"

#include <utility>

namespace Kestrin {

MotionPreference& MotionPreference::instance() {
    static MotionPreference* const preference = new MotionPreference(platform::readDesktopReduceMotion);
    return *preference;
}

MotionPreference::MotionPreference(Reader reader) : reader_(std::move(reader)) {}

MotionPreference::~MotionPreference() {
    if (!started_.load()) return;
    // The reading thread answers and wakes this wait while it holds the lock,
    // its last touch of this object: once the answer is seen here under the
    // lock, the thread has let go of the object.
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return answer_.load() != unknown; });
}

void MotionPreference::start() {
    if (started_.exchange(true)) return;
    // Detached, not joined: the process's instance is never destroyed, and
    // its thread must not be left to the end of the process unjoined.
    const bool started = platform::startDetached([this] {
        const bool reduce = reader_ ? reader_().value_or(false) : false;
        std::lock_guard lock(mutex_);
        answer_.store(reduce ? reduced : full);
        answered_.notify_all();
    });
    // No thread to be had: nothing to wait for, and full motion.
    if (!started) answer_.store(full);
}

bool MotionPreference::waitForAnswer(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, limit, [this] { return answer_.load() != unknown; });
}

std::optional<bool> MotionPreference::reduceMotion() const {
    switch (answer_.load()) {
    case full:
        return false;
    case reduced:
        return true;
    default:
        return std::nullopt;
    }
}

}  // namespace Kestrin
