// libFuzzer entry for the texts that tie a process to a desktop entry: a
// desktop file's Name, and the launch variables in /proc/PID/environ.

#include "platform/linux/running_application_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    (void)platform::proc::desktopEntryName(text);
    (void)platform::proc::desktopIdFromEnvironment(text, 4242);
    (void)platform::proc::environmentValue(text, QByteArrayLiteral("FLATPAK_ID"));
    return 0;
}
