/*
 * Ties the enums to their fixed texts and decides how a candidate is labelled and whether it can
 * be chosen. Each fromRaw compares the text with rawValue of the listed cases, so the switches
 * hold the only spelling. Changing a text there means strings saved with the old one no longer
 * match.
 */
#include "clean/engine/clean_records.h"

#include "services/byte_count.h"

namespace {

// Linear search by exact comparison; an unknown or empty text gives nullopt, so the caller picks
// the fallback.
template <typename Enum, std::size_t N>
std::optional<Enum> caseWithRawValue(const QString& raw, const std::array<Enum, N>& cases) {
    for (const Enum value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace

QString rawValue(CleanGroup group) {
    switch (group) {
    case CleanGroup::app: return QStringLiteral("App caches");
    case CleanGroup::developer: return QStringLiteral("Developer caches");
    case CleanGroup::ai: return QStringLiteral("AI app caches");
    case CleanGroup::installers: return QStringLiteral("Installer files");
    case CleanGroup::leftovers: return QStringLiteral("Removed app data");
    case CleanGroup::system: return QStringLiteral("Logs & diagnostics");
    case CleanGroup::trash: return QStringLiteral("Trash");
    case CleanGroup::managed: return QStringLiteral("Size only");
    }
    // Reached only by a value outside the named cases, such as a cast integer.
    return {};
}

QString rawValue(CleanSafety safety) {
    switch (safety) {
    case CleanSafety::safe: return QStringLiteral("Safe");
    case CleanSafety::review: return QStringLiteral("Review");
    case CleanSafety::managed: return QStringLiteral("Manage separately");
    }
    return {};
}

QString rawValue(CleanRemoval removal) {
    switch (removal) {
    case CleanRemoval::permanent: return QStringLiteral("permanent");
    case CleanRemoval::trash: return QStringLiteral("trash");
    }
    return {};
}

template <>
std::optional<CleanGroup> fromRaw<CleanGroup>(const QString& raw) {
    return caseWithRawValue(raw, allCleanGroups);
}

template <>
std::optional<CleanSafety> fromRaw<CleanSafety>(const QString& raw) {
    // Listed by hand: a new CleanSafety case must be added here too, or its text reads back as
    // none.
    static constexpr std::array<CleanSafety, 3> cases{CleanSafety::safe, CleanSafety::review, CleanSafety::managed};
    return caseWithRawValue(raw, cases);
}

template <>
std::optional<CleanRemoval> fromRaw<CleanRemoval>(const QString& raw) {
    return caseWithRawValue(raw, allCleanRemovals);
}

QString CleanCandidate::sizeLabel() const {
    // Zero needs its own branch: with partial set nothing was read, so "Unknown" replaces a
    // misleading "0 KB+".
    if (bytes == 0) return partial ? QStringLiteral("Unknown") : QStringLiteral("0 KB");
    const QString text = ByteCount::file(bytes);
    return partial ? text + u'+' : text;
}

// Owner and identity are tested for presence only, so the answer reflects scan time.
bool CleanCandidate::selectable(CleanRemoval mode) const {
    // An item already in the Trash can only be deleted for good: moving it to
    // the Trash again would free nothing.
    return rule.safety != CleanSafety::managed && !owner && identity &&
           (rule.group != CleanGroup::trash || mode == CleanRemoval::permanent);
}
