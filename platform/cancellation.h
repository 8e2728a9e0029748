#pragma once

#include <atomic>
#include <memory>
#include <optional>

namespace platform {

// A cancellation flag shared between the code that starts a job and the
// walks that run inside it. Copies share one flag.
class CancellationToken {
public:
    CancellationToken();
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Makes `token` the current job's token on this thread for the scope's life,
// the way a task's cancellation is visible to everything it calls.
class CancellationScope {
public:
    explicit CancellationScope(const CancellationToken& token);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    const CancellationToken* previous_;
};

// Whether the job that runs on this thread has been cancelled; false outside
// any scope.
bool isCurrentJobCancelled();

// The token of the job that runs on this thread, none outside any scope:
// work that the job hands to other threads takes it along, so a cancelled
// job's helpers see it too.
std::optional<CancellationToken> currentJob();

}  // namespace platform
