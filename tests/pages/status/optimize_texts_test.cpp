/*
 * Checks the plain-text wording built for the maintenance and optimize views: the three report
 * lines made from a system sample, the summary of a run's outcomes, and the titles, numbers and
 * details on the task cards. The functions under test are called directly with hand-built input,
 * so no widget or event loop is needed. Expected strings are compared whole, so a changed space,
 * separator or plural fails a test.
 */
#include "pages/status/optimize_texts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr double kGiB = 1073741824.0;

// The cast cuts off fractions of a byte, which is far too little to move a value across a rounding
// boundary; 17.5 and 0.5 convert exactly, so the half cases really are halves.
std::int64_t gib(double count) { return static_cast<std::int64_t>(count * kGiB); }

TEST(MaintenanceReport, RoundsHalvesAwayAndClampsTheDiskAtZero) {
    struct Case {
        const char* name;
        double memoryUsed, memoryTotal, diskFree, diskTotal, uptime;
        QStringList lines;
    };
    // Disk is reported as total minus free: 500 − 100 gives 400, 1 − 0.5 gives 0.5 and rounds to
    // 1, and 500 − 600 would be −100 but shows 0. Uptime drops the smaller units, so the extra 59
    // seconds vanish and 30 seconds read as 0m.
    const Case cases[] = {
        {"under a half", 17.4, 32, 100, 500, 3 * 86400 + 4 * 3600 + 59,
         {"System 17/32 GB RAM", "400/500 GB Disk", "Uptime 3d 4h"}},
        {"a half rounds up", 17.5, 32, 0.5, 1, 7 * 60,
         {"System 18/32 GB RAM", "1/1 GB Disk", "Uptime 7m"}},
        {"free above total", 0.4, 0.6, 600, 500, 30, {"System 0/1 GB RAM", "0/500 GB Disk", "Uptime 0m"}},
    };
    for (const Case& c : cases) {
        SystemSample sample;
        sample.memoryUsed = gib(c.memoryUsed);
        sample.memoryTotal = gib(c.memoryTotal);
        sample.diskFree = gib(c.diskFree);
        sample.diskTotal = gib(c.diskTotal);
        sample.uptime = c.uptime;
        EXPECT_EQ(maintenanceReport(sample), c.lines) << c.name;
    }
}

TEST(OptimizeTexts, SummaryCountsEachKindAndWordsNeverChange) {
    EXPECT_EQ(optimizeSummary({}), QStringLiteral("Applied 0 optimizations · 0 unchanged · 0 skipped · 0 failed"));
    const QHash<OptimizeTask, OptimizeOutcome> run{
        {OptimizeTask::quickLook, OptimizeOutcome::applied(QStringLiteral("Reset"))},
        {OptimizeTask::thumbnails, OptimizeOutcome::applied(QStringLiteral("Cleared"))},
        {OptimizeTask::dsStore, OptimizeOutcome::failed(QStringLiteral("No"))},
    };
    EXPECT_EQ(optimizeSummary(run), QStringLiteral("Applied 2 optimizations · 0 unchanged · 0 skipped · 1 failed"));
    // The hash has no order, so the summary's fixed sequence of kinds must come from the function,
    // not from the entries.
    const QHash<OptimizeTask, OptimizeOutcome> one{
        {OptimizeTask::periodic, OptimizeOutcome::skipped(QString())},
        {OptimizeTask::openWith, OptimizeOutcome::unchanged(QString())},
    };
    EXPECT_EQ(optimizeSummary(one), QStringLiteral("Applied 0 optimizations · 1 unchanged · 1 skipped · 0 failed"));
}

TEST(OptimizeTexts, TitlesNumbersAndCardDetails) {
    EXPECT_EQ(runTasksTitle(19), QStringLiteral("Run 19 tasks"));
    EXPECT_EQ(runTasksTitle(1), QStringLiteral("Run 1 tasks"));
    EXPECT_EQ(runTasksTitle(0), QStringLiteral("Run 0 tasks"));
    // The title turns to "Clear all" only when the count reaches the full 19 tasks; 18 still
    // offers to select.
    EXPECT_EQ(selectAllTitle(19), QStringLiteral("Clear all"));
    EXPECT_EQ(selectAllTitle(18), QStringLiteral("Select all"));
    EXPECT_EQ(selectAllTitle(0), QStringLiteral("Select all"));

    // Numbered across the groups, without gaps.
    QStringList numbers;
    for (OptimizeTask task : allOptimizeTasks) numbers.append(taskNumber(task));
    EXPECT_EQ(numbers.first(), QStringLiteral("01"));
    EXPECT_EQ(numbers.last(), QStringLiteral("19"));
    EXPECT_EQ(taskNumber(OptimizeTask::permissions), QStringLiteral("12"));
    // removeDuplicates() returns how many entries it removed, so 0 means the numbers are distinct.
    // It edits the list, so it comes after the checks on the first and last entry.
    EXPECT_EQ(numbers.removeDuplicates(), 0);

    const QHash<QString, QString> repairs{{QStringLiteral("Spotlight"), QStringLiteral("Refreshed")}};
    EXPECT_EQ(repairDetail(repairs, QStringLiteral("Spotlight")), QStringLiteral("Refreshed"));
    // A service without an entry in the hash gets the standing description instead of a result.
    EXPECT_EQ(repairDetail(repairs, QStringLiteral("Notifications")),
              QStringLiteral("Restart the service for this login session."));
}

}  // namespace
