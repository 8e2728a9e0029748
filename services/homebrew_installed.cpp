/*
 * Asks brew which formulae and which cask applications are installed, and turns its printed
 * answers into a sorted list and a hash. In both halves the call without arguments finds brew, the
 * one with a path runs it under a time limit, and a parser that starts no process reads the text.
 * The halves share no state, and each call asks brew afresh.
 */
#include "services/homebrew_installed.h"

#include "services/finder_order.h"
#include "services/package_updates.h"
#include "services/storage.h"
#include "services/system_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

QList<InstalledCommandLineTool> InstalledCommandLineTool::installedWithHomebrew() {
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew) return {};
    return installedWithHomebrew(*brew);
}

QList<InstalledCommandLineTool> InstalledCommandLineTool::installedWithHomebrew(const QString& brew) {
    const SystemCommand::Output output = SystemCommand::run(
        brew, {QStringLiteral("list"), QStringLiteral("--formula"), QStringLiteral("--versions")}, 12.0);
    if (output.status != 0) return {};
    return parseList(output.text);
}

QList<InstalledCommandLineTool> InstalledCommandLineTool::parseList(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<InstalledCommandLineTool> tools;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        // A line needs a valid name and at least one version; any other line is skipped without
        // giving up the rest.
        if (fields.size() < 2 || !PackageUpdates::isValidName(fields.front())) continue;
        // Taking the name off leaves only versions in the fields: "git 2.44.0 2.45.1" gives the
        // name "git" and two versions.
        const QString name = fields.takeFirst();
        tools.append({name, fields});
    }
    std::stable_sort(tools.begin(), tools.end(),
                     [](const auto& lhs, const auto& rhs) { return FinderOrder::less(lhs.name, rhs.name); });
    return tools;
}

namespace HomebrewCasks {

QHash<QString, QString> appTokens() {
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew) return {};
    return appTokens(*brew);
}

QHash<QString, QString> appTokens(const QString& brew) {
    const SystemCommand::Output output = SystemCommand::run(
        brew,
        {QStringLiteral("info"), QStringLiteral("--cask"), QStringLiteral("--installed"), QStringLiteral("--json=v2")},
        20.0);
    if (output.status != 0) return {};
    return parseAppTokens(output.text);
}

QHash<QString, QString> parseAppTokens(const QString& text) {
    // Text printed ahead of the JSON is cut off here; stray text after its end still makes the
    // parse fail.
    const qsizetype first = text.indexOf(u'{');
    if (first < 0) return {};
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(first).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return {};
    const QJsonValue casks = document.object().value(QStringLiteral("casks"));
    if (!casks.isArray()) return {};
    const QJsonArray caskList = casks.toArray();
    // One entry that is not an object discards the whole answer, while a cask with a bad token or
    // bad artifacts is skipped alone further down.
    if (!std::all_of(caskList.begin(), caskList.end(), [](const QJsonValue& cask) { return cask.isObject(); }))
        return {};

    QHash<QString, QString> tokens;
    for (const QJsonValue& caskValue : caskList) {
        const QJsonObject cask = caskValue.toObject();
        const QJsonValue token = cask.value(QStringLiteral("token"));
        if (!token.isString() || !PackageUpdates::isValidName(token.toString())) continue;
        const QJsonValue artifacts = cask.value(QStringLiteral("artifacts"));
        if (!artifacts.isArray()) continue;
        const QJsonArray artifactList = artifacts.toArray();
        if (!std::all_of(artifactList.begin(), artifactList.end(),
                         [](const QJsonValue& artifact) { return artifact.isObject(); }))
            continue;
        for (const QJsonValue& artifact : artifactList) {
            const QJsonValue apps = artifact.toObject().value(QStringLiteral("app"));
            // An artifact without an "app" array names no application bundle and adds nothing.
            if (!apps.isArray()) continue;
            for (const QJsonValue& app : apps.toArray()) {
                if (!app.isString()) continue;
                // The key is the file name alone, so when two casks list the same bundle name, the
                // later one replaces the earlier.
                tokens.insert(Storage::lastPathComponent(app.toString()), token.toString());
            }
        }
    }
    return tokens;
}

}  // namespace HomebrewCasks
