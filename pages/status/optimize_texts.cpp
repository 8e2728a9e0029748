/*
 * Turns samples, outcomes and counts into the words the Optimize page shows. The functions keep no
 * state between calls and work from their arguments and the task catalogue, so a redraw may call
 * them as often as it likes.
 */
#include "pages/status/optimize_texts.h"

#include "services/duration_text.h"

#include <algorithm>
#include <cmath>

std::int64_t wholeGigabytes(std::int64_t bytes) {
    // Divides in floating point before rounding: 1610612736 bytes are 1.5 and give 2, where an
    // integer division would give 1.
    return static_cast<std::int64_t>(std::lround(static_cast<double>(bytes) / 1073741824.0));
}

QStringList maintenanceReport(const SystemSample& sample) {
    const auto gb = [](std::int64_t bytes) { return QString::number(wholeGigabytes(bytes)); };
    // With a total of 100 and 120 free the difference is -20, which becomes 0.
    const std::int64_t diskUsed = std::max<std::int64_t>(0, sample.diskTotal - sample.diskFree);
    return {
        QStringLiteral("System ") + gb(sample.memoryUsed) + u'/' + gb(sample.memoryTotal) + QStringLiteral(" GB RAM"),
        gb(diskUsed) + u'/' + gb(sample.diskTotal) + QStringLiteral(" GB Disk"),
        QStringLiteral("Uptime ") + DurationText::abbreviated(sample.uptime),
    };
}

QString optimizeSummary(const QHash<OptimizeTask, OptimizeOutcome>& outcomes) {
    // The kind serves as the index, so the array needs a slot for each value of Kind; a new kind
    // needs a slot here and a part in the sentence below.
    int counts[4] = {0, 0, 0, 0};
    for (const OptimizeOutcome& outcome : outcomes) ++counts[static_cast<int>(outcome.kind)];
    using Kind = OptimizeOutcome::Kind;
    const auto count = [&counts](Kind kind) { return QString::number(counts[static_cast<int>(kind)]); };
    return QStringLiteral("Applied ") + count(Kind::applied) + QStringLiteral(" optimizations · ") +
           count(Kind::unchanged) + QStringLiteral(" unchanged · ") + count(Kind::skipped) +
           QStringLiteral(" skipped · ") + count(Kind::failed) + QStringLiteral(" failed");
}

QString runTasksTitle(qsizetype count) {
    return QStringLiteral("Run ") + QString::number(count) + QStringLiteral(" tasks");
}

QString selectAllTitle(qsizetype selected) {
    return selected == static_cast<qsizetype>(allOptimizeTasks.size()) ? QStringLiteral("Clear all")
                                                                       : QStringLiteral("Select all");
}

QString taskNumber(OptimizeTask task) {
    const auto at = std::find(allOptimizeTasks.begin(), allOptimizeTasks.end(), task);
    // The distance from the catalogue's start plus one, padded with a zero: the first task gives
    // 01, the tenth 10.
    return QStringLiteral("%1").arg(static_cast<int>(at - allOptimizeTasks.begin()) + 1, 2, 10, QLatin1Char('0'));
}

QString repairDetail(const QHash<QString, QString>& repairs, const QString& title) {
    return repairs.value(title, QStringLiteral("Restart the service for this login session."));
}
