#include "design/motion_preference.h"

#include "platform/desktop_motion.h"

#include <utility>

namespace Kestrin {

MotionPreference& MotionPreference::instance() {
    static MotionPreference* const preference = new MotionPreference(platform::readDesktopReduceMotion);
    return *preference;
}

MotionPreference::MotionPreference(Reader reader) : reader_(std::move(reader)) {}

MotionPreference::~MotionPreference() {
    if (thread_.joinable()) thread_.join();
}

void MotionPreference::start() {
    if (started_.exchange(true)) return;
    thread_ = std::thread([this] {
        const bool reduce = reader_ ? reader_().value_or(false) : false;
        {
            std::lock_guard lock(mutex_);
            answer_.store(reduce ? reduced : full);
        }
        answered_.notify_all();
    });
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
