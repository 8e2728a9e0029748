#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace testsupport {

// A /proc/PID/stat line as the kernel writes it: 52 fields, those the
// process list reads as given, the others plausible.
QByteArray procStatLine(std::int64_t pid, const QByteArray& command, char state, std::int64_t parent,
                        std::uint64_t userTicks, std::uint64_t systemTicks, std::uint64_t startTicks,
                        std::int64_t residentPages);

// Writes process `pid` into the fixture process table `proc` (a folder
// standing for /proc): its program link `exe`, a short stat line naming its
// parent and, when given, its environment (NUL-separated NAME=VALUE entries).
void writeFixtureProcess(const QString& proc, int pid, int parent, const QString& program,
                         const QByteArray& environ = {});

}  // namespace testsupport
