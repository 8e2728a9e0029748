#include "workspace/workspace_state.h"

namespace {

// The stored text as a list in order; a value that is not text reads as an
// empty list, as the setting's default.
ExclusionText::Entries entriesOf(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString) return {};
    return Workspace::exclusionEntriesFromJSON(stored.toString());
}

// Where `entry` is, or would go, when it is not there: found by halving,
// so that a change reads the list once and writes it once, whatever its
// length, never sorting it again.
qsizetype place(const ExclusionText::Entries& entries, const QString& entry, bool& there) {
    const qsizetype at = entries.lowerBound(entry);
    there = at < entries.size() && entries[at] == entry;
    return at;
}

const StoredList& neverClean() {
    static const StoredList list{
        QStringLiteral("Never clean"),
        [](const QVariant& stored, const QString& entry) {
            bool there = false;
            place(entriesOf(stored), entry, there);
            return there;
        },
        [](const QVariant& stored, const QStringList& added) {
            ExclusionText::Entries entries = entriesOf(stored);
            bool changed = false;
            for (const QString& entry : added) {
                bool there = false;
                const qsizetype at = place(entries, entry, there);
                if (there) continue;
                entries.insert(at, entry);
                changed = true;
            }
            // Nothing else changes: a list written by hand keeps its text.
            return changed ? QVariant(ExclusionText::encode(entries)) : stored;
        },
        [](const QVariant& stored, const QString& entry) {
            ExclusionText::Entries entries = entriesOf(stored);
            bool there = false;
            const qsizetype at = place(entries, entry, there);
            if (there) entries.erase(at);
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
