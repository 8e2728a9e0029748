#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace OptimizeTasks {

// The text read as a decimal integer the strict way: an optional "+" or
// "-" and ASCII digits, nothing else (no blanks), within 64 bits.
std::optional<std::int64_t> wholeNumber(QStringView text);

}  // namespace OptimizeTasks
