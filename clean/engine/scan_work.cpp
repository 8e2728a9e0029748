#include "clean/engine/scan_work.h"

#include "platform/cancellation.h"

#include <memory>
#include <system_error>
#include <thread>

namespace CleanScanWork {

void async(std::function<void()> work) {
    // Shared, so the item is still there when no thread could take it.
    auto item = std::make_shared<std::function<void()>>(std::move(work));
    // The item belongs to the scan that started it: when that scan is
    // cancelled, the item's walks see it and end early.
    const std::optional<platform::CancellationToken> job = platform::currentJob();
    try {
        std::thread([item, job] {
            std::optional<platform::CancellationScope> scope;
            if (job) scope.emplace(*job);
            (*item)();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the item runs on the caller's thread, late
        // but not lost, and its collector still counts it.
        (*item)();
    }
}

}  // namespace CleanScanWork
