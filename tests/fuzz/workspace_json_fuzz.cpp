// libFuzzer entry for the workspace.json an editor keeps for a project.

#include "clean/engine/editor_workspace.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<QString> target = CleanScanner::Probes::workspaceTarget(fuzz::bytes(data, size));
    if (target && target->size() > 1 && target->endsWith(u'/')) std::abort();
    return 0;
}
