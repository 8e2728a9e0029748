#pragma once

#include <QString>

namespace probe {

// A JSON string literal, quotes included.
QString jsonString(const QString& text);

inline QString jsonBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace probe
