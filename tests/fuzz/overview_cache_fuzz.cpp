// libFuzzer entry for the overview's size cache: what decodes must encode
// and decode again to the same records.

#include "services/storage_reports.h"
#include "tests/fuzz/fuzz_input.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<QList<Storage::Cached>> records = Storage::decodeOverviewCache(fuzz::bytes(data, size));
    if (!records) return 0;
    const std::optional<QList<Storage::Cached>> again =
        Storage::decodeOverviewCache(Storage::encodeOverviewCache(*records));
    if (!again || again->size() != records->size()) std::abort();
    for (qsizetype i = 0; i < records->size(); ++i) {
        const Storage::Cached& a = (*records)[i];
        const Storage::Cached& b = (*again)[i];
        if (a.path != b.path || a.bytes != b.bytes || a.partial != b.partial) std::abort();
        if (!(a.at == b.at || (std::isnan(a.at) && std::isnan(b.at)))) std::abort();
    }
    return 0;
}
