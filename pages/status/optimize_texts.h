#pragma once

#include "maintenance/optimize_task.h"
#include "services/system_sample.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// Whole gibibytes, halves rounded away from zero.
std::int64_t wholeGigabytes(std::int64_t bytes);

// The three report lines of the Optimize header: "System u/t GB RAM",
// "u/t GB Disk" (used space never below zero, even when a volume reports
// more free space than it holds) and "Uptime 2d 3h".
QStringList maintenanceReport(const SystemSample& sample);

// "Applied A optimizations · U unchanged · S skipped · F failed", counted
// over the outcomes of the last run; the word forms never change.
QString optimizeSummary(const QHash<OptimizeTask, OptimizeOutcome>& outcomes);

// "Run n tasks", whatever n is.
QString runTasksTitle(qsizetype count);

// "Clear all" when every task is ticked, else "Select all".
QString selectAllTitle(qsizetype selected);

// The row number: the task's 1-based place in the catalogue, two digits.
QString taskNumber(OptimizeTask task);

// A service card's detail: its last restart result, else the default line.
QString repairDetail(const QHash<QString, QString>& repairs, const QString& title);
