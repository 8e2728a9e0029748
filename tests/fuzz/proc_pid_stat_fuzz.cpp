// libFuzzer entry for the process table's own reading: a process's
// /proc/PID/stat, /proc/PID/statm and /proc/uptime, turned into the columns
// ps would print.

#include "platform/linux/kernel_text.h"
#include "tests/fuzz/fuzz_input.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const QByteArray bytes = fuzz::bytes(data, size);
    const double uptime = platform::kernel::parseUptime(bytes).value_or(0.0);
    (void)platform::kernel::parseStatmResident(text);
    if (const auto fields = platform::kernel::parseProcessStat(text)) {
        const double cpu = platform::kernel::psCpuPercent(fields->userTicks + fields->systemTicks, fields->startTicks,
                                                          uptime, 100);
        if (!std::isfinite(cpu) || cpu < 0) std::abort();
        (void)platform::kernel::psCommandText(fields->command);
    }
    return 0;
}
