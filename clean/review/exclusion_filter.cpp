/*
 * Decides which candidates stay visible, given one mixed set of exclusion strings plus whitelist
 * and protected patterns. The constructor sorts the strings once by form: "group:" with a title,
 * "type:" with a type, or an absolute path. apply() then tests each candidate against the three
 * results, and one match is enough to hide it.
 */
#include "clean/review/exclusion_filter.h"

#include "clean/review/path_patterns.h"
#include "services/whitelist.h"

#include <variant>

// These titles are also keys: the constructor compares "group:" plus the title exactly, so a
// reworded title no longer matches entries saved with the old one.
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

namespace {

QStringList allPatterns(const QSet<QString>& exclusions, const QStringList& whitelist,
                        const QStringList& protectedPatterns) {
    QStringList pathEntries;
    for (const QString& entry : exclusions) {
        // Group and type entries do not start with a slash and are left out of the path patterns.
        if (entry.startsWith(u'/')) pathEntries.append(entry);
    }
    QStringList patterns = protectedPatterns;
    patterns.append(whitelist);
    // Only the user's path entries are expanded here; the other two lists go in as given.
    patterns.append(TirnWhitelist::withLinkSpellings(pathEntries));
    return patterns;
}

}  // namespace

ExclusionFilter::ExclusionFilter(const QSet<QString>& exclusions, const QStringList& whitelist,
                                 const QStringList& protectedPatterns)
    : paths_(allPatterns(exclusions, whitelist, protectedPatterns)) {
    for (const CleanGroup group : allCleanGroups) {
        // Looks up known groups only, so an entry with an unknown title has no effect.
        if (exclusions.contains(QStringLiteral("group:") + exclusionTitle(group))) hiddenGroups_.insert(group);
    }
    for (const QString& entry : exclusions) {
        // Drops the five characters of the prefix: "type:logs" is kept as "logs".
        if (entry.startsWith(QStringLiteral("type:"))) hiddenTypes_.insert(entry.mid(5));
    }
}

QList<CleanCandidate> ExclusionFilter::apply(const QList<CleanCandidate>& candidates) const {
    // The views filter the report at every click: a report that nothing
    // hides is handed back shared.
    QList<bool> hidden(candidates.size(), false);
    qsizetype hiddenCount = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const CleanRule& rule = candidates[i].rule;
        bool hide = hiddenGroups_.contains(rule.group) || (rule.type && hiddenTypes_.contains(*rule.type));
        // Path patterns are not applied to rules validated as SystemLogs, though a group or type
        // entry still hides them. The path test is skipped once a candidate is already hidden.
        hide = hide || (!std::holds_alternative<CleanRule::SystemLogs>(rule.validation) && paths_.protects(rule.url));
        hidden[i] = hide;
        hiddenCount += hide;
    }
    if (hiddenCount == 0) return candidates;
    QList<CleanCandidate> kept;
    // With 10 candidates and 3 hidden, room is made for 7.
    kept.reserve(candidates.size() - hiddenCount);
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!hidden[i]) kept.append(candidates[i]);
    return kept;
}

QList<CleanCandidate> filterCandidates(const QList<CleanCandidate>& candidates, const QSet<QString>& exclusions,
                                       const QStringList& whitelist, const QStringList& protectedPatterns) {
    // Builds the patterns anew on each call; for repeated filtering, keep an ExclusionFilter
    // instead.
    return ExclusionFilter(exclusions, whitelist, protectedPatterns).apply(candidates);
}
