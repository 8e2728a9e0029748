#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What Stay Awake keeps from sleeping, kept in the setting
// "keepScreenOnMode" as its raw value, the text of the mode picker.
enum class AwakeMode { display, tasks, both };

// Every mode, in the picker's order.
inline constexpr std::array<AwakeMode, 3> allAwakeModes{AwakeMode::display, AwakeMode::tasks, AwakeMode::both};

// "Display", "Background tasks", "Display and tasks".
QString rawValue(AwakeMode mode);

// The case whose raw value equals `raw` exactly (case and blanks count), else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<AwakeMode> fromRaw<AwakeMode>(const QString& raw);

// The power assertion types the mode holds, in the order they are taken.
QStringList assertionTypes(AwakeMode mode);

inline size_t qHash(AwakeMode mode, size_t seed = 0) { return qHash(rawValue(mode), seed); }
