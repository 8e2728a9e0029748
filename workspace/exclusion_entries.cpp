#include "workspace/workspace_state.h"

QSet<QString> Workspace::exclusions() const { return exclusionsFromJSON(exclusionJSON()); }

ExclusionText::Entries Workspace::exclusionEntries() const { return exclusionEntriesFromJSON(exclusionJSON()); }

void Workspace::setExclusions(const QSet<QString>& entries) {
    exclusionJSON.set(ExclusionText::encode(ordered(entries)));
}

// One entry in or out of a list in order: found by halving, the list read
// once and written once, never sorted again.
void Workspace::addExclusion(const QString& entry) {
    ExclusionText::Entries entries = exclusionEntries();
    const qsizetype at = entries.lowerBound(entry);
    if (at == entries.size() || entries[at] != entry) entries.insert(at, entry);
    exclusionJSON.set(ExclusionText::encode(entries));
}

void Workspace::removeExclusion(const QString& entry) {
    ExclusionText::Entries entries = exclusionEntries();
    const qsizetype at = entries.lowerBound(entry);
    if (at < entries.size() && entries[at] == entry) entries.erase(at);
    exclusionJSON.set(ExclusionText::encode(entries));
}
