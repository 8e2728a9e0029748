/*
 * Turns a Stay Awake mode into its stored text and back, and into the power assertions to request.
 * Reading back compares against rawValue, so the texts are spelled in one place.
 */
#include "services/awake_mode.h"

QString rawValue(AwakeMode mode) {
    switch (mode) {
    case AwakeMode::display: return QStringLiteral("Display");
    case AwakeMode::tasks: return QStringLiteral("Background tasks");
    case AwakeMode::both: return QStringLiteral("Display and tasks");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new mode is not handled.
    return {};
}

template <>
std::optional<AwakeMode> fromRaw<AwakeMode>(const QString& raw) {
    for (const AwakeMode mode : allAwakeModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

QStringList assertionTypes(AwakeMode mode) {
    const QString display = QStringLiteral("PreventUserIdleDisplaySleep");
    const QString system = QStringLiteral("PreventUserIdleSystemSleep");
    switch (mode) {
    case AwakeMode::display: return {display};
    case AwakeMode::tasks: return {system};
    case AwakeMode::both: return {display, system};
    }
    return {};
}
