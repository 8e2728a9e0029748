#include "clean/review/exclusion_filter.h"

#include "clean/review/path_patterns.h"
#include "services/whitelist.h"

#include <QHash>

#include <variant>

QString exclusionTitle(CleanGroup group) {
    switch (group) {
    case CleanGroup::app:
        return QStringLiteral("App Caches & Logs");
    case CleanGroup::developer:
        return QStringLiteral("Developer Tools");
    case CleanGroup::ai:
        return QStringLiteral("AI Tools");
    case CleanGroup::installers:
        return QStringLiteral("Installers");
    case CleanGroup::leftovers:
        return QStringLiteral("Uninstalled App Leftovers");
    case CleanGroup::system:
        return QStringLiteral("System Data");
    case CleanGroup::trash:
        return QStringLiteral("Trash");
    case CleanGroup::managed:
        return QStringLiteral("Manage Separately");
    }
    return {};
}

QList<CleanCandidate> filterCandidates(const QList<CleanCandidate>& candidates, const QSet<QString>& exclusions,
                                       const QStringList& whitelist, const QStringList& protectedPatterns) {
    QStringList pathEntries;
    for (const QString& entry : exclusions) {
        if (entry.startsWith(u'/')) pathEntries.append(entry);
    }
    QStringList patterns = protectedPatterns;
    patterns.append(whitelist);
    patterns.append(TirnWhitelist::withLinkSpellings(pathEntries));
    const PathPatterns paths(patterns);

    QSet<CleanGroup> hiddenGroups;
    for (const CleanGroup group : allCleanGroups) {
        if (exclusions.contains(QStringLiteral("group:") + exclusionTitle(group))) hiddenGroups.insert(group);
    }

    // The review filters the report at every click: a report that nothing
    // hides is handed back shared, and each type is looked up once.
    QHash<QString, bool> hiddenTypes;
    QList<bool> hidden(candidates.size(), false);
    qsizetype hiddenCount = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const CleanRule& rule = candidates[i].rule;
        bool hide = hiddenGroups.contains(rule.group);
        if (!hide && rule.type) {
            auto type = hiddenTypes.constFind(*rule.type);
            if (type == hiddenTypes.constEnd())
                type = hiddenTypes.insert(*rule.type, exclusions.contains(QStringLiteral("type:") + *rule.type));
            hide = *type;
        }
        hide = hide || (!std::holds_alternative<CleanRule::SystemLogs>(rule.validation) && paths.protects(rule.url));
        hidden[i] = hide;
        hiddenCount += hide;
    }
    if (hiddenCount == 0) return candidates;
    QList<CleanCandidate> kept;
    kept.reserve(candidates.size() - hiddenCount);
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!hidden[i]) kept.append(candidates[i]);
    return kept;
}
