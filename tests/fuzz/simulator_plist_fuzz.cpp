// libFuzzer entry for a simulator device's device.plist, read through the
// Clean engine's own reader.

#include "clean/engine/simulator_devices.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write(QStringLiteral("Devices/FUZZ/device.plist"), fuzz::bytes(data, size));
    const std::optional<QString> name = CleanScanner::simulatorName(fuzz::scratch() + QStringLiteral("/Devices/FUZZ"));
    if (name && name->isNull()) std::abort();
    return 0;
}
