#pragma once

#include <functional>

namespace platform {

// Runs `work` on a thread of its own that nobody joins, for work that must
// never hold up its caller or the application's exit. False when no thread
// could be had (the system is out of them); `work` has then not run, and
// the caller decides what to do instead.
bool startDetached(std::function<void()> work);

}  // namespace platform
