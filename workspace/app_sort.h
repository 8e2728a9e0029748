#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The sort column of the application list; the raw value is the column title.
enum class AppSort { name, size, used, installed };

inline constexpr std::array<AppSort, 4> allAppSorts{AppSort::name, AppSort::size, AppSort::used, AppSort::installed};

// "Name", "Size", "Last opened", "Added".
QString rawValue(AppSort sort);

// The case whose raw value equals `raw` exactly, else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<AppSort> fromRaw<AppSort>(const QString& raw);

inline size_t qHash(AppSort sort, size_t seed = 0) { return qHash(rawValue(sort), seed); }
