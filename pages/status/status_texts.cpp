/*
 * Turns readings into the strings, fractions and graph points that pages display. The functions
 * keep no state between calls. Readings that are absent arrive as empty optionals and lead to a
 * placeholder or a shorter text, and the divisions are guarded against a zero total. Some
 * functions build on others: batteryLine extends batteryDetail, which extends batteryState, and
 * diskFraction starts from diskUsed.
 */
#include "pages/status/status_texts.h"

#include "services/byte_count.h"
#include "services/duration_text.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace StatusTexts {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// std::round moves halves away from zero, so 2.5 gives 3 and −2.5 gives −3. The value has to be
// finite and within the 64-bit range for the cast to be defined.
qint64 rounded(double value) { return static_cast<qint64>(std::round(value)); }

}  // namespace

QString percentText(std::optional<double> percent) {
    if (!percent) return QStringLiteral("–");
    return QString::number(rounded(*percent)) + u'%';
}

QString cpuDetail(const SystemSample& sample, int activeProcessors) {
    const QString cores = QString::number(activeProcessors) + QStringLiteral(" cores");
    if (sample.load.size() != 3) return cores;
    // This is the application's default locale, so 1.5 reads "1,50" where the comma is the decimal
    // mark.
    const QLocale locale;
    QStringList averages;
    for (const double average : sample.load) averages.append(locale.toString(average, 'f', 2));
    return QStringLiteral("Load ") + averages.join(QStringLiteral(" / ")) + kSeparator + cores;
}

QString memoryDetail(const SystemSample& sample) {
    QString text = ByteCount::file(sample.memoryUsed);
    if (sample.swap) text += kSeparator + ByteCount::file(*sample.swap) + QStringLiteral(" swap");
    return text;
}

QString diskDetail(std::int64_t used, double fraction, std::optional<DiskRates> rates) {
    // The fraction is a share of 1, not a percentage: 0.426 is shown as 43%.
    QString text = ByteCount::file(used) + QStringLiteral(" used · ") + QString::number(rounded(fraction * 100)) + u'%';
    if (rates) {
        text += QStringLiteral(" · R ") + ByteCount::file(static_cast<std::int64_t>(rates->read)) +
                QStringLiteral("/s W ") + ByteCount::file(static_cast<std::int64_t>(rates->write)) +
                QStringLiteral("/s");
    }
    return text;
}

// The order of the tests decides. Charging wins over everything else, and a battery at 100 counts
// as charged only while connected; unplugged, it reads "On battery power".
QString batteryState(const BatteryReading& battery) {
    if (battery.charging) return QStringLiteral("Charging");
    if (!battery.connected) return QStringLiteral("On battery power");
    if (battery.charge == 100) return QStringLiteral("Charged");
    return QStringLiteral("Connected to power");
}

QString batteryDetail(const std::optional<BatteryReading>& battery) {
    if (!battery) return QStringLiteral("No battery detected");
    QString state = batteryState(*battery);
    if (battery->temperature && *battery->temperature > 0)
        state += kSeparator + QString::number(rounded(*battery->temperature)) + QStringLiteral("°C");
    return state;
}

QString batteryLine(const std::optional<BatteryReading>& battery) {
    QStringList parts{batteryDetail(battery)};
    // Without a battery the list holds only batteryDetail's text. With all values known the line
    // reads like "Charging · 31°C · 92% capacity · 210 cycles".
    if (battery) {
        if (battery->health) parts.append(QString::number(*battery->health) + QStringLiteral("% capacity"));
        if (battery->cycles) parts.append(QString::number(*battery->cycles) + QStringLiteral(" cycles"));
    }
    return parts.join(kSeparator);
}

QString uptimeText(double seconds) { return QStringLiteral("Up ") + DurationText::abbreviated(seconds); }

QList<FactorRow> healthFactorRows(const QList<HealthFactor>& factors) {
    QList<FactorRow> rows;
    for (const HealthFactor& factor : factors) {
        // The negated test also drops a NaN penalty, which a plain "< 0.5" would let through. The
        // bound matches the rounding below: 0.5 shows as "−1 pts", while 0.4 would have shown as
        // "−0 pts".
        if (!(factor.penalty >= 0.5)) continue;
        rows.append({factor.name, QStringLiteral("−") + QString::number(rounded(factor.penalty)) + QStringLiteral(" pts")});
    }
    return rows;
}

std::optional<QString> zombieLine(const SystemSample& sample) {
    if (sample.zombieCount < 1) return std::nullopt;
    QStringList parents;
    for (const ZombieParent& parent : sample.zombies) {
        parents.append(parent.name + QStringLiteral(" (") + QString::number(parent.parent) + QStringLiteral(") ×") +
                       QString::number(parent.count));
    }
    return QString::number(sample.zombieCount) + QStringLiteral(" zombie processes · ") +
           parents.join(QStringLiteral(", "));
}

double memoryFraction(const SystemSample& sample) {
    if (sample.memoryTotal < 1) return 0;
    // Both sides are converted first because an integer division would cut the share to 0: 12 of
    // 16 gives 0.75.
    return static_cast<double>(sample.memoryUsed) / static_cast<double>(sample.memoryTotal);
}

// The explicit type is needed because the literal 0 is an int and std::max wants both arguments of
// one type.
std::int64_t diskUsed(const SystemSample& sample) { return std::max<std::int64_t>(sample.diskTotal - sample.diskFree, 0); }

double diskFraction(const SystemSample& sample) {
    if (sample.diskTotal < 1) return 0;
    return static_cast<double>(diskUsed(sample)) / static_cast<double>(sample.diskTotal);
}

QString rateText(double bytesPerSecond) {
    return ByteCount::file(static_cast<std::int64_t>(bytesPerSecond)) + QStringLiteral("/s");
}

QList<QPointF> sparklinePoints(const QList<double>& values, std::optional<double> maximum, QSizeF size) {
    QList<QPointF> points;
    if (values.isEmpty()) return points;
    double scale = 1;
    if (maximum)
        scale = *maximum;
    else
        scale = *std::max_element(values.begin(), values.end());
    // The negated test catches NaN too. The floor of 1 prevents a division by zero and keeps a
    // nearly idle series low: if the largest value is 0.2, it reaches a fifth of the height
    // instead of the top.
    if (!(scale >= 1)) scale = 1;
    const qsizetype count = values.size();
    // The points run from edge to edge, so there is one gap fewer than values: 5 values in a width
    // of 120 lie 30 apart. A single value would divide by zero and is placed at x 0.
    const double step = count > 1 ? size.width() / static_cast<double>(count - 1) : size.width();
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        double ratio = values[i] / scale;
        if (!(ratio > 0)) ratio = 0;
        ratio = std::min(ratio, 1.0);
        // Qt's y axis grows downwards, hence 1 − ratio: with a scale of 100 and a height of 20,
        // the value 25 lies at y 15.
        points.append(QPointF(static_cast<double>(i) * step, size.height() * (1 - ratio)));
    }
    return points;
}

}  // namespace StatusTexts
