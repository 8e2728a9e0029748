#include "workspace/workspace_state.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// The stored list's own text, apart from the window's state, so that a tool
// that only reads the list links none of the window.

namespace {

// Code-point order: QString's own comparison works on UTF-16 units, which
// puts characters beyond the Basic Multilingual Plane before U+E000..U+FFFF.
bool codePointLess(const QString& a, const QString& b) {
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

}  // namespace

QSet<QString> Workspace::exclusionsFromJSON(const QString& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
    QSet<QString> entries;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return {};
        entries.insert(value.toString());
    }
    return entries;
}

QStringList Workspace::ordered(const QSet<QString>& entries) {
    QStringList sorted(entries.begin(), entries.end());
    std::sort(sorted.begin(), sorted.end(), codePointLess);
    return sorted;
}
