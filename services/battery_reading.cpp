/*
 * Builds a battery reading from a map of system properties. Typed helpers look up each key and
 * treat a value of the wrong type like a missing one. Current and maximum capacity are required;
 * health, temperature and cycles are filled in only when their keys allow it.
 */
#include "services/system_sample.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace {

std::optional<std::int64_t> integerProperty(const QVariantMap& properties, const char* key) {
    const QVariant value = properties.value(QString::fromLatin1(key));
    // The stored type is tested because QVariant would otherwise convert text such as "80" into a
    // number. A missing key gives an invalid variant, which ends in the default case.
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: return value.toLongLong();
        default: return std::nullopt;
    }
}

std::optional<double> numberProperty(const QVariantMap& properties, const char* key) {
    if (const auto integer = integerProperty(properties, key)) return static_cast<double>(*integer);
    const QVariant value = properties.value(QString::fromLatin1(key));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) return value.toDouble();
    return std::nullopt;
}

bool booleanProperty(const QVariantMap& properties, const char* key) {
    const QVariant value = properties.value(QString::fromLatin1(key));
    // A missing or non-boolean value reads as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// A percentage rounded half away from zero, kept within 0 to 100.
int percentOf(double part, double whole) {
    // `whole` must be above zero, which both callers check first. 4500 of 5000 gives 90, and 5100
    // of 5000 gives 102, cut to 100.
    return static_cast<int>(std::clamp(std::round(part * 100.0 / whole), 0.0, 100.0));
}

}  // namespace

std::optional<BatteryReading> BatteryReading::from(const QVariantMap& properties) {
    const auto current = integerProperty(properties, "CurrentCapacity");
    const auto maximum = integerProperty(properties, "MaxCapacity");
    // Without both capacities there is no charge to show, and a maximum of zero would be a
    // division by zero.
    if (!current || !maximum || *maximum <= 0) return std::nullopt;

    BatteryReading reading;
    reading.charge = percentOf(static_cast<double>(*current), static_cast<double>(*maximum));

    std::optional<std::int64_t> capacity;
    // A raw capacity of zero or less counts as missing, and the nominal one is used instead.
    if (const auto raw = integerProperty(properties, "AppleRawMaxCapacity"); raw && *raw > 0)
        capacity = raw;
    else
        capacity = integerProperty(properties, "NominalChargeCapacity");
    const auto design = integerProperty(properties, "DesignCapacity");
    if (capacity && design && *design >= 1)
        reading.health = percentOf(static_cast<double>(*capacity), static_cast<double>(*design));

    // 3050 becomes 30.5, while a value below 1000 is taken as it stands.
    if (auto temperature = numberProperty(properties, "Temperature")) {
        // Some gauges give hundredths of a degree.
        if (*temperature >= 1000) *temperature /= 100;
        reading.temperature = temperature;
    }
    if (const auto cycles = integerProperty(properties, "CycleCount")) reading.cycles = static_cast<int>(*cycles);
    reading.connected = booleanProperty(properties, "ExternalConnected");
    reading.charging = booleanProperty(properties, "IsCharging");
    return reading;
}
