#pragma once

#include <QByteArray>

#include <cstdint>

namespace testsupport {

// A /proc/PID/stat line as the kernel writes it: 52 fields, those the
// process list reads as given, the others plausible.
QByteArray procStatLine(std::int64_t pid, const QByteArray& command, char state, std::int64_t parent,
                        std::uint64_t userTicks, std::uint64_t systemTicks, std::uint64_t startTicks,
                        std::int64_t residentPages);

}  // namespace testsupport
