#pragma once

#include "services/process_table.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The columns the process table sorts by; the raw value is the column's title.
enum class ProcessSort { name, memory, cpu, pid };

inline constexpr std::array<ProcessSort, 4> allProcessSorts{ProcessSort::name, ProcessSort::memory, ProcessSort::cpu,
                                                            ProcessSort::pid};

// "Name", "Mem", "% CPU", "PID".
QString rawValue(ProcessSort sort);

template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<ProcessSort> fromRaw<ProcessSort>(const QString& raw);

inline size_t qHash(ProcessSort sort, size_t seed = 0) { return qHash(static_cast<int>(sort), seed); }

// The sort key and its direction; the table opens on memory, largest first.
struct ProcessOrder {
    ProcessSort sort = ProcessSort::memory;
    bool ascending = false;

    friend bool operator==(const ProcessOrder&, const ProcessOrder&) = default;
};

// The rows, in their order, whose name holds `search` without regard to
// case, or whose pid written in decimal is `search`; all of them for an
// empty search. The search is taken as typed, blanks included.
QList<ProcessRow> filterProcesses(const QList<ProcessRow>& rows, const QString& search);

// Whether `lhs` goes before `rhs`. Names compare as the file manager orders
// them; equal keys go to the smaller pid first in either direction.
bool processLess(const ProcessRow& lhs, const ProcessRow& rhs, ProcessOrder order);

// Filters, then sorts.
QList<ProcessRow> orderedProcesses(const QList<ProcessRow>& rows, const QString& search, ProcessOrder order);

// The order after a click on `column`'s header: the same column flips its
// direction; another starts ascending for Name, descending for the others.
ProcessOrder clickColumn(ProcessOrder order, ProcessSort column);
