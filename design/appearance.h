#pragma once

#include "design/kestrin_tokens.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The user's choice of look for the main window, kept in the setting
// "appearance" as its raw value.
enum class Appearance { light, dark, system };

inline constexpr std::array<Appearance, 3> allAppearances{Appearance::light, Appearance::dark, Appearance::system};

// "Light", "Dark", "Match System".
QString rawValue(Appearance appearance);

// The case whose raw value equals `raw` exactly (case and blanks count), else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<Appearance> fromRaw<Appearance>(const QString& raw);

// A stored setting text read as an appearance: anything that is not a raw
// value is the default, light.
Appearance storedAppearance(const QString& stored);

// The scheme the appearance forces on its window, or none when the window
// follows the system.
std::optional<Kestrin::Scheme> preferredScheme(Appearance appearance);

inline size_t qHash(Appearance appearance, size_t seed = 0) { return qHash(rawValue(appearance), seed); }
