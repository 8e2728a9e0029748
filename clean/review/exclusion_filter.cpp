#include "clean/review/exclusion_filter.h"

#include "clean/review/path_patterns.h"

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
    QStringList patterns = protectedPatterns;
    patterns.append(whitelist);
    for (const QString& entry : exclusions) {
        if (entry.startsWith(u'/')) patterns.append(entry);
    }
    const PathPatterns paths(patterns);

    QSet<CleanGroup> hiddenGroups;
    for (const CleanGroup group : allCleanGroups) {
        if (exclusions.contains(QStringLiteral("group:") + exclusionTitle(group))) hiddenGroups.insert(group);
    }

    QList<CleanCandidate> kept;
    kept.reserve(candidates.size());
    for (const CleanCandidate& candidate : candidates) {
        const CleanRule& rule = candidate.rule;
        if (rule.type && exclusions.contains(QStringLiteral("type:") + *rule.type)) continue;
        if (hiddenGroups.contains(rule.group)) continue;
        if (!std::holds_alternative<CleanRule::SystemLogs>(rule.validation) && paths.protects(rule.url)) continue;
        kept.append(candidate);
    }
    return kept;
}
