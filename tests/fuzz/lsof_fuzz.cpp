// libFuzzer entry for lsof's NUL-separated field output and the in-use
// check over the paths it names.

#include "clean/engine/last_checks.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList paths = CleanScanner::openPathsFromLsofFields(fuzz::text(data, size));
    for (const QString& path : paths) {
        if (!path.isEmpty() && !CleanScanner::isInUse(path, paths)) std::abort();
    }
    (void)CleanScanner::isInUse(QStringLiteral("/home/fuzz/.cache"), paths);
    return 0;
}
