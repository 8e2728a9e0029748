// libFuzzer entry for .trashinfo files, in the home trash and in another
// file system's trash (paths relative to its top folder).

#include "platform/trash.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    for (const QString& top : {QString(), QStringLiteral("/media/fuzz")}) {
        const std::optional<QString> original = platform::trashInfoOriginalPath(text, top);
        if (original && !original->startsWith(u'/')) std::abort();
    }
    return 0;
}
