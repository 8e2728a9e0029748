#include "clean/engine/clean_records.h"

#include "clean/engine/clean_scanner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonObject auditRow(const CleanCandidate& candidate, const QSet<QString>& selected) {
    QJsonObject row{
        {QStringLiteral("path"), CleanScanner::displayPath(candidate.rule.url)},
        {QStringLiteral("title"), candidate.rule.title},
        {QStringLiteral("section"), rawValue(candidate.rule.group)},
        {QStringLiteral("safety"), rawValue(candidate.rule.safety)},
        {QStringLiteral("bytes"), static_cast<qint64>(candidate.bytes)},
        {QStringLiteral("selected"), selected.contains(candidate.rule.url)},
        {QStringLiteral("partial"), candidate.partial},
    };
    if (candidate.owner) row.insert(QStringLiteral("owner"), candidate.owner->name);
    return row;
}

// The audit is read outside the program by tools that expect every slash in
// a string escaped, as the system's own JSON writer does. A slash can only
// stand inside a string in JSON, so every one in the text is escaped.
QByteArray withEscapedSlashes(const QByteArray& json) {
    QByteArray escaped;
    escaped.reserve(json.size() + json.count('/'));
    for (const char c : json) {
        if (c == '/') escaped.append('\\');
        escaped.append(c);
    }
    return escaped;
}

}  // namespace

std::optional<QString> CleanReport::writeAudit(const QString& path, const QSet<QString>& selected) const {
    QJsonArray issueObjects;
    for (const CleanScanIssue& issue : issues) issueObjects.append(issue.toJson());
    QJsonArray rows;
    for (const CleanCandidate& candidate : candidates) rows.append(auditRow(candidate, selected));
    // Keys come out sorted: the object keeps them in order.
    const QJsonObject audit{{QStringLiteral("issues"), issueObjects}, {QStringLiteral("rows"), rows}};
    const QByteArray bytes = withEscapedSlashes(QJsonDocument(audit).toJson(QJsonDocument::Indented));

    // The new file replaces the old in one step, or nothing changes.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
