#include "workspace/workspace_state.h"

namespace {

// The stored text as a list in order; a value that is not text reads as an
// empty list, as the setting's default.
ExclusionText::Entries entriesOf(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString) return {};
    return Workspace::exclusionEntriesFromJSON(stored.toString());
}

// One entry found by halving, the list read once and written once, never
// sorted again.
bool holds(const ExclusionText::Entries& entries, const QString& entry) {
    const qsizetype at = entries.lowerBound(entry);
    return at < entries.size() && entries[at] == entry;
}

const StoredList& neverClean() {
    static const StoredList list{
        QStringLiteral("Never clean"),
        [](const QVariant& stored, const QString& entry) { return holds(entriesOf(stored), entry); },
        [](const QVariant& stored, const QStringList& added) {
            ExclusionText::Entries entries = entriesOf(stored);
            bool changed = false;
            for (const QString& entry : added) {
                const qsizetype at = entries.lowerBound(entry);
                if (at < entries.size() && entries[at] == entry) continue;
                entries.insert(at, entry);
                changed = true;
            }
            return changed ? QVariant(ExclusionText::encode(entries)) : stored;
        },
        [](const QVariant& stored, const QString& entry) {
            ExclusionText::Entries entries = entriesOf(stored);
            const qsizetype at = entries.lowerBound(entry);
            if (at < entries.size() && entries[at] == entry) entries.erase(at);
            return QVariant(ExclusionText::encode(entries));
        },
    };
    return list;
}

}  // namespace

QSet<QString> Workspace::exclusions() const { return exclusionsFromJSON(exclusionJSON()); }

ExclusionText::Entries Workspace::exclusionEntries() const { return exclusionEntriesFromJSON(exclusionJSON()); }

bool Workspace::setExclusions(const QSet<QString>& entries) {
    return exclusionJSON.defaults().storeList(exclusionJSON.key(), neverClean(),
                                              ExclusionText::encode(ordered(entries)));
}

void Workspace::addExclusion(const QString& entry) {
    exclusionJSON.defaults().addToList(exclusionJSON.key(), neverClean(), entry);
}

bool Workspace::removeExclusion(const QString& entry) {
    return exclusionJSON.defaults().removeFromList(exclusionJSON.key(), neverClean(), entry);
}
