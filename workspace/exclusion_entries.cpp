#include "workspace/workspace_state.h"

QSet<QString> Workspace::exclusions() const { return exclusionsFromJSON(exclusionJSON()); }

ExclusionText::Entries Workspace::exclusionEntries() const { return exclusionEntriesFromJSON(exclusionJSON()); }

void Workspace::setExclusions(const QSet<QString>& entries) {
    exclusionJSON.set(ExclusionText::encode(ordered(entries)));
}

// One entry in or out of a list in order: found by halving, the list read
// once and written once, never sorted again. The list is the one stored at
// the moment of the change, so an entry another window added stays.
void Workspace::addExclusion(const QString& entry) {
    exclusionJSON.update([entry](const QString& stored) {
        ExclusionText::Entries entries = exclusionEntriesFromJSON(stored);
        const qsizetype at = entries.lowerBound(entry);
        if (at == entries.size() || entries[at] != entry) entries.insert(at, entry);
        return ExclusionText::encode(entries);
    });
}

void Workspace::removeExclusion(const QString& entry) {
    exclusionJSON.update([entry](const QString& stored) {
        ExclusionText::Entries entries = exclusionEntriesFromJSON(stored);
        const qsizetype at = entries.lowerBound(entry);
        if (at < entries.size() && entries[at] == entry) entries.erase(at);
        return ExclusionText::encode(entries);
    });
}
