#pragma once

#include "services/system_sample.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// The texts of the live pages, each worked out from a reading alone, so that
// every page says a number the same way.
namespace StatusTexts {

// "–" without a value; otherwise the value rounded, halves away from zero,
// and "%".
QString percentText(std::optional<double> percent);

// The load averages (two fraction digits in the user's locale) and the
// active processors: "Load 1.52 / 1.20 / 0.98 · 8 cores", or only
// "8 cores" unless the sample has exactly three load values.
QString cpuDetail(const SystemSample& sample, int activeProcessors);

// The memory in use, then " · " and the swap in use with " swap" when known.
QString memoryDetail(const SystemSample& sample);

// "<used> used · <n>%", then " · R <read>/s W <write>/s" with the disk rates
// cut to whole bytes, when there are rates.
QString diskDetail(std::int64_t used, double fraction, std::optional<DiskRates> rates);

// The battery's state: charging, on battery power, charged or connected to
// power, with its temperature when it reports one above 0.
// Where the battery's power comes from: "Charging", "On battery power",
// "Charged" or "Connected to power".
QString batteryState(const BatteryReading& battery);
QString batteryDetail(const std::optional<BatteryReading>& battery);

// The state, the capacity and the cycles, each only when known.
QString batteryLine(const std::optional<BatteryReading>& battery);

// "Up " and the duration in at most two abbreviated units.
QString uptimeText(double seconds);

// The factors that take half a point or more: the name and "−N pts".
struct FactorRow {
    QString name;
    QString points;
};
QList<FactorRow> healthFactorRows(const QList<HealthFactor>& factors);

// "N zombie processes · name (pid) ×k, …", only with at least one zombie.
std::optional<QString> zombieLine(const SystemSample& sample);

// The memory in use as a share of all memory; 0 without a total.
double memoryFraction(const SystemSample& sample);
// The bytes used on the volume: total less free, never below 0.
std::int64_t diskUsed(const SystemSample& sample);
// The used bytes as a share of the total; 0 without a total.
double diskFraction(const SystemSample& sample);

// The rate of a byte count per second: "1.2 MB/s".
QString rateText(double bytesPerSecond);

// The points a line graph of `values` passes through in a box of `size`:
// scaled to `maximum`, else to the largest value (1 when empty), never to
// less than 1; a ratio below 0 or undefined lies on the bottom edge, one
// above 1 on the top edge.
QList<QPointF> sparklinePoints(const QList<double>& values, std::optional<double> maximum, QSizeF size);

}  // namespace StatusTexts
