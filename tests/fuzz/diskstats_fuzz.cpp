// libFuzzer entry for /proc/diskstats and the one-number sysfs attributes.

#include "platform/linux/kernel_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    (void)platform::kernel::parseDiskStats(text);
    (void)platform::kernel::parseSysfsNumber(text);
    (void)platform::kernel::parseGpuBusyPercent(text);
    return 0;
}
