// libFuzzer entry for the whitelist file: its bytes decoded as the reader
// decodes them, every pattern absolute, and the matcher asked about a few
// paths.

#include "platform/file_name.h"
#include "services/whitelist.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString home = QStringLiteral("/home/fuzz");
    const QStringList patterns = TirnWhitelist::parse(platform::fileNameText(fuzz::bytes(data, size)), home);
    for (const QString& pattern : patterns) {
        if (!pattern.startsWith(u'/')) std::abort();
    }
    for (const QString& path : {QStringLiteral("/home/fuzz/.cache/app"), QStringLiteral("/"),
                                QStringLiteral("/home/fuzz/Library/Caches/a b/*")}) {
        (void)TirnWhitelist::protects(path, patterns);
    }
    // A line naming a path must protect it, whatever characters it holds.
    if (!patterns.isEmpty() && !TirnWhitelist::protects(patterns.first(), patterns)) std::abort();
    return 0;
}
