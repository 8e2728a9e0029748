// libFuzzer entry for the parse of ps's process table: any text gives rows
// and zombie parents, within what the text can hold.

#include "services/process_table.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::text(data, size);
    // Every other pid has a footprint, so both memory sources are taken.
    const ProcessTable::Listing listing = ProcessTable::parse(text, [](std::int64_t pid) {
        return pid % 2 == 0 ? std::optional<std::int64_t>(pid) : std::nullopt;
    });
    if (listing.zombies.size() > 3) std::abort();
    std::int64_t named = 0;
    for (const ZombieParent& parent : listing.zombies) {
        if (parent.count <= 0) std::abort();
        named += parent.count;
    }
    if (named > listing.zombieCount) std::abort();
    return 0;
}
