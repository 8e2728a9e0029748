#include "workspace/workspace_state.h"

#include <algorithm>

// The stored list's own text, apart from the window's state, so that a tool
// that only reads the list links none of the window.

QSet<QString> Workspace::exclusionsFromJSON(const QString& json) {
    const std::optional<ExclusionText::Entries> entries = ExclusionText::decode(json);
    if (!entries) return {};
    QSet<QString> set;
    set.reserve(entries->size());
    for (qsizetype index = 0; index < entries->size(); ++index) set.insert((*entries)[index].toString());
    return set;
}

ExclusionText::Entries Workspace::exclusionEntriesFromJSON(const QString& json) {
    ExclusionText::Entries entries = ExclusionText::decode(json).value_or(ExclusionText::Entries());
    // Only a list written by hand needs sorting.
    if (!entries.inOrder()) entries.sort();
    return entries;
}

QStringList Workspace::ordered(const QSet<QString>& entries) {
    QStringList sorted(entries.begin(), entries.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& lhs, const QString& rhs) { return ExclusionText::before(lhs, rhs); });
    return sorted;
}
