#pragma once

#include "clean/engine/clean_records.h"
#include "services/system_sample.h"

#include <QList>
#include <QString>

#include <optional>

// What the diagnostics report is made from, read on the GUI thread.
struct DoctorInputs {
    QString version;            // the application's version; empty when it has none
    QString operatingSystem;    // the system's name and version as it gives them
    int processorCount = 0;     // configured processors
    std::optional<SystemSample> sample;
    // The issues of the last Clean scan as it came, before any exclusion;
    // none before the first scan has ended.
    std::optional<QList<CleanScanIssue>> scanIssues;
};

// The seven-line plain-text report for a support request, lines joined by a
// line feed and none after the last; none without a sample.
std::optional<QString> doctorReport(const DoctorInputs& inputs);
