#include "workspace/workspace_state.h"

#include "services/code_point_order.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// The stored list's own text, apart from the window's state, so that a tool
// that only reads the list links none of the window.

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
    std::sort(sorted.begin(), sorted.end(), CodePointOrder::less);
    return sorted;
}
