// libFuzzer entry for what Homebrew prints: `brew outdated --json=v2`,
// `brew info --cask --installed --json=v2` and `brew list --versions`.

#include "services/homebrew_installed.h"
#include "services/package_updates.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::text(data, size);
    const PackageUpdates::Loaded loaded = PackageUpdates::fromOutput(SystemCommand::Output{text, 0, false});
    // Exactly one of the list and the error.
    if (loaded.updates.has_value() == !loaded.error.isEmpty()) std::abort();
    if (loaded.updates) {
        for (const PackageUpdate& update : loaded.updates->formulae) (void)PackageUpdates::isValidName(update.name);
    }
    (void)PackageUpdates::decode(fuzz::bytes(data, size));
    (void)HomebrewCasks::parseAppTokens(text);
    (void)InstalledCommandLineTool::parseList(text);
    return 0;
}
