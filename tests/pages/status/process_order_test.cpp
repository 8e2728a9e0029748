/*
 * Checks the rules that order and filter the process list, without any table or widget. The filter
 * picks rows by search text, the sort arranges them by column and direction, and a separate
 * function works out the next order when a column header is clicked. Results are reduced to pids,
 * which are unique within each list, so a failure shows the sequence at a glance.
 */
#include "pages/status/process_order.h"

#include <gtest/gtest.h>

namespace {

ProcessRow row(std::int64_t pid, const char* name, double cpu, std::int64_t memory) {
    return ProcessRow{pid, QString::fromUtf8(name), cpu, memory};
}

QList<std::int64_t> pids(const QList<ProcessRow>& rows) {
    QList<std::int64_t> result;
    for (const ProcessRow& r : rows) result.append(r.pid);
    return result;
}

// Deliberately unsorted, with ties built in: 412 and 4120 share memory 300, and 77 and 78 share
// CPU 3.0. "Helper 412" carries another row's pid in its name for the search test.
const QList<ProcessRow> kRows{
    row(412, "Finder", 1.5, 300), row(9, "launchd", 0.1, 100), row(4120, "kernel_task", 12.0, 300),
    row(77, "node10", 3.0, 50),   row(78, "node2", 3.0, 900),  row(500, "Helper 412", 0.0, 10),
};

TEST(ProcessOrder, SortsEachColumnBothWaysWithTiesToTheSmallerPid) {
    struct Case {
        ProcessOrder order;
        QList<std::int64_t> expected;
    };
    // Because ties ignore the direction, a descending list is not simply the ascending one
    // reversed: 77 stands before 78 in both CPU orders.
    const Case cases[] = {
        // Equal memory (412 and 4120) goes to the smaller pid in both directions.
        {{ProcessSort::memory, false}, {78, 412, 4120, 9, 77, 500}},
        {{ProcessSort::memory, true}, {500, 77, 9, 412, 4120, 78}},
        {{ProcessSort::cpu, false}, {4120, 77, 78, 412, 9, 500}},
        {{ProcessSort::cpu, true}, {500, 9, 412, 77, 78, 4120}},
        {{ProcessSort::pid, false}, {4120, 500, 412, 78, 77, 9}},
        {{ProcessSort::pid, true}, {9, 77, 78, 412, 500, 4120}},
        // Names as the file manager orders them: node2 before node10, case ignored.
        {{ProcessSort::name, true}, {412, 500, 4120, 9, 78, 77}},
        {{ProcessSort::name, false}, {77, 78, 9, 4120, 500, 412}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pids(orderedProcesses(kRows, QString(), c.order)), c.expected)
            << rawValue(c.order.sort).toStdString() << (c.order.ascending ? " ascending" : " descending");
    }
}

TEST(ProcessOrder, EqualNamesGoToTheSmallerPidInBothDirections) {
    // The input order 30, 10, 20 matches neither expectation, so a stable sort that merely kept
    // equal names in place would fail.
    const QList<ProcessRow> twins{row(30, "worker", 0, 0), row(10, "worker", 0, 0), row(20, "worker", 0, 0)};
    EXPECT_EQ(pids(orderedProcesses(twins, QString(), {ProcessSort::name, true})), (QList<std::int64_t>{10, 20, 30}));
    EXPECT_EQ(pids(orderedProcesses(twins, QString(), {ProcessSort::name, false})), (QList<std::int64_t>{10, 20, 30}));
}

TEST(ProcessOrder, SearchMatchesNamesWithoutCaseOrTheExactPid) {
    struct Case {
        QString search;
        QList<std::int64_t> kept;
    };
    // Filtering keeps the incoming order, so the empty search returns the rows exactly as listed
    // in kRows. " 412" finds "Helper 412" through the blank before the digits but no longer equals
    // pid 412, and "412 " matches neither way.
    const Case cases[] = {
        {QString(), {412, 9, 4120, 77, 78, 500}},
        {QStringLiteral("finder"), {412}},
        {QStringLiteral("NODE"), {77, 78}},
        // pid 412 and the name holding 412, not pid 4120.
        {QStringLiteral("412"), {412, 500}},
        // Taken as typed: a blank is part of the search.
        {QStringLiteral(" 412"), {500}},
        {QStringLiteral("412 "), {}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pids(filterProcesses(kRows, c.search)), c.kept) << c.search.toStdString();
}

TEST(ProcessOrder, ClickingAColumnFlipsItOrStartsItInItsOwnDirection) {
    // A default-built order is the one the table opens with: memory, largest first.
    const ProcessOrder opened;
    EXPECT_EQ(opened, (ProcessOrder{ProcessSort::memory, false}));
    EXPECT_EQ(clickColumn(opened, ProcessSort::memory), (ProcessOrder{ProcessSort::memory, true}));
    EXPECT_EQ(clickColumn(clickColumn(opened, ProcessSort::memory), ProcessSort::memory), opened);
    // A newly chosen column ignores the previous direction: names start ascending, CPU and pid
    // descending, even when coming from an ascending column.
    EXPECT_EQ(clickColumn(opened, ProcessSort::name), (ProcessOrder{ProcessSort::name, true}));
    EXPECT_EQ(clickColumn(opened, ProcessSort::cpu), (ProcessOrder{ProcessSort::cpu, false}));
    EXPECT_EQ(clickColumn({ProcessSort::name, true}, ProcessSort::pid), (ProcessOrder{ProcessSort::pid, false}));
}

}  // namespace
