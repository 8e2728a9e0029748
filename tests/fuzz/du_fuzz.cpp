// libFuzzer entry for du's output, as the overview and the Clean
// measurement read it.

#include "services/storage_reports.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::text(data, size);
    (void)Storage::duSizeField(text);
    const Storage::DuSize ok = Storage::parseDuOutput(text, 0);
    const Storage::DuSize failed = Storage::parseDuOutput(text, 1);
    if (ok.bytes < 0 || !failed.incomplete) std::abort();
    return 0;
}
