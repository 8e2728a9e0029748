#pragma once

// The kernel's own process table, read without running ps. Each process
// carries the columns the system's process list is made of, in the form
// procps's ps prints them, so both sources give the same rows.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct ProcessStatus {
    std::int64_t pid = 0;
    std::int64_t parent = 0;
    char state = '?';  // the kernel's one-letter state: R, S, D, Z, T, I, ...
    // Percent of one processor over the process's whole life, as ps computes
    // it: truncated to tenths, and to a whole number above 99.9.
    double cpu = 0;
    std::int64_t residentKilobytes = 0;
    // The command name, with the bytes ps replaces in the C locale replaced
    // the same way (controls by ".", bytes above 0x7F by "?").
    QString command;
};

// Every process of the table under `root` + "/proc" (root empty for the real
// machine; a fixture tree in tests), in pid order. A process that ends while
// the table is read is left out. Empty when the table cannot be read. None
// on a platform without a reader of its own, where ps must be asked.
std::optional<std::vector<ProcessStatus>> processStatuses(const QString& root);

}  // namespace platform
