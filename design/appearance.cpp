/*
 * Converts an appearance to and from its stored text, and to the scheme it forces, with light
 * standing in for unknown text.
 */
#include "design/appearance.h"

QString rawValue(Appearance appearance) {
    switch (appearance) {
    case Appearance::light:
        return QStringLiteral("Light");
    case Appearance::dark:
        return QStringLiteral("Dark");
    case Appearance::system:
        return QStringLiteral("Match System");
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return QStringLiteral("Light");
}

template <>
std::optional<Appearance> fromRaw<Appearance>(const QString& raw) {
    // Compares against rawValue itself, so the texts are spelled in one place.
    for (const Appearance appearance : allAppearances) {
        if (rawValue(appearance) == raw) return appearance;
    }
    return std::nullopt;
}

Appearance storedAppearance(const QString& stored) { return fromRaw<Appearance>(stored).value_or(Appearance::light); }

std::optional<Kestrin::Scheme> preferredScheme(Appearance appearance) {
    switch (appearance) {
    case Appearance::light:
        return Kestrin::Scheme::light;
    case Appearance::dark:
        return Kestrin::Scheme::dark;
    case Appearance::system:
        return std::nullopt;
    }
    return std::nullopt;
}
