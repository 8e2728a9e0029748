#include "clean/engine/scan_work.h"

#include "platform/cancellation.h"
#include "platform/detached_thread.h"

#include <memory>

namespace CleanScanWork {

void async(std::function<void()> work) {
    // Shared, so the item is still there when no thread could take it.
    auto item = std::make_shared<std::function<void()>>(std::move(work));
    // The item belongs to the scan that started it: when that scan is
    // cancelled, the item's walks see it and end early.
    const std::optional<platform::CancellationToken> job = platform::currentJob();
    const bool started = platform::startDetached([item, job] {
        std::optional<platform::CancellationScope> scope;
        if (job) scope.emplace(*job);
        (*item)();
    });
    // No thread to be had: the item runs on the caller's thread, late but
    // not lost, and its collector still counts it.
    if (!started) (*item)();
}

}  // namespace CleanScanWork
