// libFuzzer entry for /proc/meminfo and /proc/pressure/memory.

#include "platform/linux/kernel_text.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    (void)platform::kernel::parseMeminfo(text);
    (void)platform::kernel::memoryUsageFromMeminfo(text);
    (void)platform::kernel::swapUsedFromMeminfo(text);
    // The other results are discarded; this one has a fixed set of answers to check.
    const int level = platform::kernel::memoryPressureFromText(text);
    // 3 is no valid level, so it aborts like a negative number or 5.
    if (level != 0 && level != 1 && level != 2 && level != 4) std::abort();
    return 0;
}
