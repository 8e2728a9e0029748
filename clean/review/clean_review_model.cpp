/*
 * Works out what the review shows from one set of inputs: which candidates can be selected, which
 * are chosen, and each group's state and size. The constructor does this in one pass over the
 * candidates and a second over the groups, and most queries then read the stored results.
 * Candidates are kept as positions in the input list, so positions from one model mean nothing in
 * another. The toggles and presets write through the `selected` binding and leave the model as it
 * is; a new model is needed to see their effect.
 */
#include "clean/review/clean_review_model.h"

#include <utility>

QString presetTitle(CleanPreset preset) {
    switch (preset) {
    case CleanPreset::all:
        return QStringLiteral("All");
    case CleanPreset::none:
        return QStringLiteral("None");
    case CleanPreset::suggested:
        return QStringLiteral("Suggested");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString presetAccessibilityLabel(CleanPreset preset) {
    switch (preset) {
    case CleanPreset::all:
        return QStringLiteral("Select all");
    case CleanPreset::none:
        return QStringLiteral("Clear selection");
    case CleanPreset::suggested:
        return QStringLiteral("Select the suggested items");
    }
    return {};
}

// The selection is read once here, and every later answer rests on that reading.
CleanReviewModel::CleanReviewModel(CleanReviewInputs inputs) : inputs_(std::move(inputs)) {
    if (inputs_.selected.get) selection_ = inputs_.selected();
    const QList<CleanCandidate>& all = inputs_.candidates;
    selectable_.reserve(all.size());
    actionable_.reserve(all.size());
    // These point into the model's own candidate list, which does not change while the constructor
    // uses them.
    QList<const CleanCandidate*> chosen;
    std::array<QList<const CleanCandidate*>, allCleanGroups.size()> chosenInGroup;
    for (int i = 0; i < all.size(); ++i) {
        const CleanCandidate& candidate = all[i];
        const bool selectable = candidate.selectable(inputs_.removal);
        selectable_.append(selectable);
        // The enum value is the index into the per-group arrays, as it is again in group().
        const auto slot = static_cast<size_t>(candidate.rule.group);
        CleanGroupSelection& group = groupSelections_[slot];
        group.items.append(i);
        // Held bytes count whether or not the item is selectable. Each application is listed once,
        // in the order it first appears.
        if (candidate.owner) {
            heldBytes_ += candidate.bytes;
            if (!active_.contains(*candidate.owner)) active_.append(*candidate.owner);
        }
        // A selected url whose candidate cannot be selected under the current removal mode stays
        // in selection_, but counts as neither chosen nor recommended.
        if (!selectable) continue;
        group.selectable.append(i);
        actionable_.append(i);
        if (selection_.contains(candidate.id())) {
            chosen_.append(i);
            chosen.append(&candidate);
            chosenInGroup[slot].append(&candidate);
        }
        // An owner or a missing identity already fails `selectable`.
        if (candidate.rule.safety == CleanSafety::safe && !candidate.partial) recommended_.insert(candidate.id());
    }
    chosenBytes_ = bytesCountedOnce(chosen);

    // Going through allCleanGroups puts groups_ in that fixed order, whatever the order of the
    // report, and gives empty groups their `group` value too.
    for (const CleanGroup value : allCleanGroups) {
        const auto slot = static_cast<size_t>(value);
        CleanGroupSelection& group = groupSelections_[slot];
        group.group = value;
        if (!group.items.isEmpty()) groups_.append(value);
        const QList<const CleanCandidate*>& groupChosen = chosenInGroup[slot];
        group.chosenCount = int(groupChosen.size());
        // A group that holds the whole choice counts the same bytes.
        group.chosenBytes = groupChosen.size() == chosen.size() ? chosenBytes_ : bytesCountedOnce(groupChosen);
        // Items that cannot be selected do not count against a full group: of five items with
        // three selectable, three chosen give checked, one gives mixed and none gives unchecked.
        if (group.selectable.isEmpty())
            group.state = SelectionState::unavailable;
        else if (groupChosen.isEmpty())
            group.state = SelectionState::unchecked;
        else if (groupChosen.size() == group.selectable.size())
            group.state = SelectionState::checked;
        else
            group.state = SelectionState::mixed;
    }

    // The ids of "All" are gathered only when the selection could equal them:
    // every actionable item chosen, and no more urls than items.
    presetActive_[size_t(CleanPreset::all)] = chosen.size() == actionable_.size() &&
                                              selection_.size() <= actionable_.size() &&
                                              selection_ == presetIds(CleanPreset::all);
    // Several presets can be active at once: with nothing selectable and nothing selected, all
    // three are. A selected url outside the list keeps each of them inactive.
    presetActive_[size_t(CleanPreset::none)] = selection_.isEmpty();
    presetActive_[size_t(CleanPreset::suggested)] = selection_ == recommended_;
}

QList<CleanCandidate> CleanReviewModel::chosen() const {
    QList<CleanCandidate> result;
    result.reserve(chosen_.size());
    for (const int position : chosen_) result.append(inputs_.candidates[position]);
    return result;
}

QList<CleanCandidate> CleanReviewModel::actionable() const {
    QList<CleanCandidate> result;
    result.reserve(actionable_.size());
    for (const int position : actionable_) result.append(inputs_.candidates[position]);
    return result;
}

// This goes through the whole list on each call and adds plain sizes, as heldBytes_ does.
std::int64_t CleanReviewModel::heldBy(const CleanActiveApp& app) const {
    std::int64_t bytes = 0;
    for (const CleanCandidate& candidate : inputs_.candidates)
        if (candidate.owner && *candidate.owner == app) bytes += candidate.bytes;
    return bytes;
}

// A focused group that has lost its last item gives way to the first group with items; without any
// group the result is empty.
std::optional<CleanGroup> CleanReviewModel::shownGroup(std::optional<CleanGroup> focus) const {
    if (focus && groups_.contains(*focus)) return focus;
    if (groups_.isEmpty()) return std::nullopt;
    return groups_.first();
}

CleanGroupSelection CleanReviewModel::group(CleanGroup group) const {
    return groupSelections_[static_cast<size_t>(group)];
}

// This asks the candidate itself, so it also works for one without a known position; the overload
// below uses the stored answer.
SelectionState CleanReviewModel::rowState(const CleanCandidate& candidate) const {
    if (!candidate.selectable(inputs_.removal)) return SelectionState::unavailable;
    return selection_.contains(candidate.id()) ? SelectionState::checked : SelectionState::unchecked;
}

SelectionState CleanReviewModel::rowState(int index) const {
    // value() gives false for a position outside the list, so the lookup on the next line is
    // reached only with a valid one.
    if (!selectable_.value(index)) return SelectionState::unavailable;
    return selection_.contains(inputs_.candidates[index].id()) ? SelectionState::checked : SelectionState::unchecked;
}

QSet<QString> CleanReviewModel::presetIds(CleanPreset preset) const {
    switch (preset) {
    case CleanPreset::all: {
        QSet<QString> ids;
        ids.reserve(actionable_.size());
        for (const int position : actionable_) ids.insert(inputs_.candidates[position].id());
        return ids;
    }
    case CleanPreset::none:
        return {};
    case CleanPreset::suggested:
        return recommended_;
    }
    return {};
}

bool CleanReviewModel::presetActive(CleanPreset preset) const { return presetActive_[static_cast<size_t>(preset)]; }

// An active preset is disabled because applying it would change nothing.
bool CleanReviewModel::presetEnabled(CleanPreset preset) const { return !inputs_.busy && !presetActive(preset); }

// This reads the report's own candidates, not the filtered list, so an incomplete item counts even
// when an exclusion hides it. It is true exactly when coverageLabel() has text.
bool CleanReviewModel::showsCoverage() const {
    const CleanReport& report = inputs_.report;
    if (report.limitReached || !report.issues.isEmpty()) return true;
    for (const CleanCandidate& candidate : report.candidates)
        if (candidate.partial) return true;
    return false;
}

// With one partial candidate and five issues, two of them needing Full Disk Access, the text has
// all three sentences, the last two counting 2 and 3.
QString CleanReviewModel::coverageLabel() const {
    const CleanReport& report = inputs_.report;
    QStringList sentences;
    bool incomplete = report.limitReached;
    for (const CleanCandidate& candidate : report.candidates) incomplete = incomplete || candidate.partial;
    if (incomplete) sentences.append(QStringLiteral("Some sizes are estimated or incomplete."));
    qsizetype blocked = 0;
    for (const CleanScanIssue& issue : report.issues)
        if (issue.needsFullDiskAccess()) ++blocked;
    if (blocked > 0) sentences.append(QString::number(blocked) + QStringLiteral(" locations need Full Disk Access."));
    if (report.issues.size() > blocked)
        sentences.append(QString::number(report.issues.size() - blocked) +
                         QStringLiteral(" locations were not measured."));
    return sentences.join(u' ');
}

namespace {

// The urls are removed only if all are selected, otherwise the missing ones are added: {a} toggled
// with {a, b} gives {a, b}, and once more gives the empty set. Other urls stay, and an empty
// `urls` changes nothing.
QSet<QString> toggledUrls(const QSet<QString>& selected, const QSet<QString>& urls) {
    QSet<QString> result = selected;
    if (selected.contains(urls))
        result.subtract(urls);
    else
        result.unite(urls);
    return result;
}

}  // namespace

// This starts from the selection passed in, where toggleGroup() starts from the model's own.
QSet<QString> CleanReviewModel::toggledGroup(const QSet<QString>& selected, const QList<CleanCandidate>& items) {
    QSet<QString> urls;
    for (const CleanCandidate& candidate : items) urls.insert(candidate.id());
    return toggledUrls(selected, urls);
}

void CleanReviewModel::toggleGroup(const QList<int>& positions) const {
    QSet<QString> urls;
    urls.reserve(positions.size());
    for (const int position : positions) urls.insert(inputs_.candidates[position].id());
    inputs_.selected.set(toggledUrls(selection_, urls));
}

void CleanReviewModel::toggleRow(const QString& url) const {
    QSet<QString> result = selection_;
    // remove() returns false when the url was not selected, and only then is it added.
    if (!result.remove(url)) result.insert(url);
    inputs_.selected.set(result);
}

// A preset replaces the whole selection, so urls outside the current candidates are dropped,
// unlike with the toggles.
void CleanReviewModel::applyPreset(CleanPreset preset) const { inputs_.selected.set(presetIds(preset)); }
