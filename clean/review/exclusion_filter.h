#pragma once

#include "clean/engine/clean_records.h"
#include "clean/review/path_patterns.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The group's name in "group:" exclusion entries: "App Caches & Logs",
// "Developer Tools", "AI Tools", "Installers", "Uninstalled App Leftovers",
// "System Data", "Trash", "Manage Separately". These differ from the names
// on screen on purpose; an entry with an on-screen name hides nothing.
QString exclusionTitle(CleanGroup group);

// What hides candidates from the Clean views, worked out once: the "type:"
// and "group:" entries, and the protected patterns, the whitelist patterns
// and the entries beginning with "/" with the places their links lead to
// (each looked up on disk here, once), indexed for many paths.
class ExclusionFilter {
public:
    ExclusionFilter(const QSet<QString>& exclusions, const QStringList& whitelist,
                    const QStringList& protectedPatterns);

    // The candidates that no exclusion entry and no pattern hides, in their
    // order. An entry "type:T" hides the candidates whose rule has type T,
    // "group:G" those of the group whose exclusion title is G. A candidate's
    // path is hidden when it matches, lies inside or holds one of the
    // protected patterns, the whitelist patterns or the entries beginning
    // with "/" (an entry written through a link, the home's or another along
    // its way, names the place the link leads to); the system logs are never
    // hidden by a path.
    QList<CleanCandidate> apply(const QList<CleanCandidate>& candidates) const;

private:
    PathPatterns paths_;
    QSet<CleanGroup> hiddenGroups_;
    QSet<QString> hiddenTypes_;  // T of each "type:T"
};

// The filter worked out afresh and applied: the callers read the exclusions
// and the whitelist.
QList<CleanCandidate> filterCandidates(const QList<CleanCandidate>& candidates, const QSet<QString>& exclusions,
                                       const QStringList& whitelist, const QStringList& protectedPatterns);
