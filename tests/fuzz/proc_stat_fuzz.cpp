// libFuzzer entry for the /proc stat texts: the machine's /proc/stat and a
// process's /proc/PID/stat.

#include "platform/linux/kernel_text.h"
#include "platform/linux/running_application_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    (void)platform::kernel::parseProcStat(text);
    (void)platform::proc::parentProcessId(text);
    (void)platform::proc::processState(text);
    (void)platform::proc::startTime(text);
    return 0;
}
