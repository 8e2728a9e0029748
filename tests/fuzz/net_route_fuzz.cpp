// libFuzzer entry for /proc/net/route.

#include "platform/linux/kernel_text.h"
#include "tests/fuzz/fuzz_input.h"

// The result is discarded, so only a crash or sanitizer report counts as failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::kernel::parseDefaultRoute(fuzz::bytes(data, size));
    return 0;
}
