/*
 * Turns a sort column into its title and back. The way back searches the titles of the way out, so
 * the titles must differ from one another.
 */
#include "workspace/app_sort.h"

QString rawValue(AppSort sort) {
    switch (sort) {
    case AppSort::name:
        return QStringLiteral("Name");
    case AppSort::size:
        return QStringLiteral("Size");
    case AppSort::used:
        return QStringLiteral("Last opened");
    case AppSort::installed:
        return QStringLiteral("Added");
    }
    return {};
}

template <>
std::optional<AppSort> fromRaw<AppSort>(const QString& raw) {
    for (const AppSort sort : allAppSorts) {
        if (rawValue(sort) == raw) return sort;
    }
    return std::nullopt;
}
