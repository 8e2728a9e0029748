/*
 * Turns the process table's order into rows. Each sort key has a title that serves both as the
 * header text and as its raw value, and a search narrows a sample before the sort runs over what
 * is left. All functions here are free and hold no state, so the panel keeps the current order and
 * passes it in each time.
 */
#include "pages/status/process_order.h"

#include "services/finder_order.h"

#include <algorithm>

QString rawValue(ProcessSort sort) {
    switch (sort) {
    case ProcessSort::name:
        return QStringLiteral("Name");
    case ProcessSort::memory:
        return QStringLiteral("Mem");
    case ProcessSort::cpu:
        return QStringLiteral("% CPU");
    case ProcessSort::pid:
        return QStringLiteral("PID");
    }
    return {};
}

template <>
std::optional<ProcessSort> fromRaw<ProcessSort>(const QString& raw) {
    // Goes through rawValue itself, so the two directions cannot drift apart. The match is exact:
    // "Mem" gives memory, "mem" gives nothing.
    for (const ProcessSort sort : allProcessSorts) {
        if (rawValue(sort) == raw) return sort;
    }
    return std::nullopt;
}

QList<ProcessRow> filterProcesses(const QList<ProcessRow>& rows, const QString& search) {
    if (search.isEmpty()) return rows;
    QList<ProcessRow> kept;
    for (const ProcessRow& row : rows) {
        // A pid has to match whole: "12" finds pid 12 but not pid 123, though it also keeps a
        // process with 12 in its name.
        if (row.name.contains(search, Qt::CaseInsensitive) || QString::number(row.pid) == search) kept.append(row);
    }
    return kept;
}

namespace {

// Negative, zero or positive as `lhs` comes before, with or after `rhs` in
// ascending order of the key alone.
int compareKey(const ProcessRow& lhs, const ProcessRow& rhs, ProcessSort sort) {
    switch (sort) {
    case ProcessSort::name:
        return FinderOrder::compare(lhs.name, rhs.name);
    case ProcessSort::memory:
        return lhs.memory < rhs.memory ? -1 : (lhs.memory > rhs.memory ? 1 : 0);
    case ProcessSort::cpu:
        return lhs.cpu < rhs.cpu ? -1 : (lhs.cpu > rhs.cpu ? 1 : 0);
    case ProcessSort::pid:
        return lhs.pid < rhs.pid ? -1 : (lhs.pid > rhs.pid ? 1 : 0);
    }
    return 0;
}

}  // namespace

bool processLess(const ProcessRow& lhs, const ProcessRow& rhs, ProcessOrder order) {
    const int key = compareKey(lhs, rhs, order.sort);
    // Only the key turns round with the direction. The tie-break below stays ascending, so rows
    // with equal figures don't swap places when the column is flipped.
    if (key != 0) return order.ascending ? key < 0 : key > 0;
    return lhs.pid < rhs.pid;
}

QList<ProcessRow> orderedProcesses(const QList<ProcessRow>& rows, const QString& search, ProcessOrder order) {
    QList<ProcessRow> shown = filterProcesses(rows, search);
    std::stable_sort(shown.begin(), shown.end(),
                     [order](const ProcessRow& lhs, const ProcessRow& rhs) { return processLess(lhs, rhs, order); });
    return shown;
}

ProcessOrder clickColumn(ProcessOrder order, ProcessSort column) {
    if (order.sort == column) return {column, !order.ascending};
    return {column, column == ProcessSort::name};
}
