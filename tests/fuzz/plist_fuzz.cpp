// libFuzzer entry for the property-list reader. Every input must come back
// as a value or as none, within the limits, without a crash or a sanitizer
// report.

#include "platform/property_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const platform::PlistValue& value, int depth, const platform::PlistLimits& limits, long& count) {
    ++count;
    if (count > limits.maxObjects || depth > limits.maxDepth) std::abort();
    if (const auto* items = value.array()) {
        for (const auto& item : *items) check(item, depth + 1, limits, count);
    } else if (const auto* members = value.dictionary()) {
        for (const auto& member : *members) check(member.value, depth + 1, limits, count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::PlistLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxObjects = 20000;
    limits.maxDepth = 32;
    const auto value = platform::parsePropertyList(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), limits);
    if (value) {
        long count = 0;
        check(*value, 0, limits, count);
    }
    return 0;
}
