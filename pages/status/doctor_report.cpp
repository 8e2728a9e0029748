/*
 * Turns one set of readings into the diagnostics text, writing a placeholder where the version,
 * battery or scan issues are missing so that the number of lines stays the same.
 */
#include "pages/status/doctor_report.h"

#include "pages/status/status_texts.h"
#include "services/byte_count.h"

#include <QStringList>

#include <algorithm>

namespace {

QString batteryText(const std::optional<BatteryReading>& battery) {
    if (!battery) return QStringLiteral("Unavailable");
    // A charge of 80 gives "80% · " and then the state's wording.
    return QString::number(battery->charge) + QStringLiteral("% · ") + StatusTexts::batteryState(*battery);
}

QString diskAccessText(const std::optional<QList<CleanScanIssue>>& issues) {
    // No list and an empty list differ: the first means no scan has ended, the second gives "0
    // restricted scan locations".
    if (!issues) return QStringLiteral("Clean scan pending");
    const auto restricted = std::count_if(issues->begin(), issues->end(),
                                          [](const CleanScanIssue& issue) { return issue.needsFullDiskAccess(); });
    return QString::number(restricted) + QStringLiteral(" restricted scan locations");
}

}  // namespace

std::optional<QString> doctorReport(const DoctorInputs& inputs) {
    // Memory, disk and battery all come from the sample, so without one there is no report at all
    // rather than one with gaps.
    if (!inputs.sample) return std::nullopt;
    const SystemSample& sample = *inputs.sample;
    const QStringList lines{
        QStringLiteral("Velmoret ") + (inputs.version.isEmpty() ? QStringLiteral("–") : inputs.version),
        QStringLiteral("macOS ") + inputs.operatingSystem,
        QString::number(inputs.processorCount) + QStringLiteral(" CPU cores"),
        QStringLiteral("Memory: ") + ByteCount::file(sample.memoryUsed) + QStringLiteral(" used of ") +
            ByteCount::file(sample.memoryTotal),
        QStringLiteral("Disk: ") + ByteCount::file(sample.diskFree) + QStringLiteral(" available of ") +
            ByteCount::file(sample.diskTotal),
        QStringLiteral("Battery: ") + batteryText(sample.battery),
        QStringLiteral("Disk Access: ") + diskAccessText(inputs.scanIssues),
    };
    return lines.join(u'\n');
}
