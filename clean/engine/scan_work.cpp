#include "clean/engine/scan_work.h"

#include <memory>
#include <system_error>
#include <thread>

namespace CleanScanWork {

void async(std::function<void()> work) {
    // Shared, so the item is still there when no thread could take it.
    auto item = std::make_shared<std::function<void()>>(std::move(work));
    try {
        std::thread([item] { (*item)(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the item runs on the caller's thread, late
        // but not lost, and its collector still counts it.
        (*item)();
    }
}

}  // namespace CleanScanWork
