#include "workspace/workspace_state.h"

#include <QJsonArray>
#include <QJsonDocument>

QSet<QString> Workspace::exclusions() const { return exclusionsFromJSON(exclusionJSON()); }

void Workspace::setExclusions(const QSet<QString>& entries) {
    const QStringList sorted = ordered(entries);
    exclusionJSON.set(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
}
