#pragma once

// Qt's JSON document as the reference the exclusion list's own reader and
// writer are held to: what it reads from a text as a JSON array of strings,
// and what it writes for such an array.

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// The strings of the array in `text` as Qt reads the text's UTF-8 form;
// none when that is not a JSON array of strings.
inline std::optional<QStringList> qtStringArray(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QStringList strings;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        strings.append(value.toString());
    }
    return strings;
}

// The compact array Qt writes for `strings`.
inline QString qtCompactArray(const QStringList& strings) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact));
}

}  // namespace testsupport
