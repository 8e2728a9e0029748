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

CleanReviewModel::CleanReviewModel(CleanReviewInputs inputs) : inputs_(std::move(inputs)) {
    if (inputs_.selected.get) selection_ = inputs_.selected();
    const QList<CleanCandidate>& all = inputs_.candidates;
    selectable_.reserve(all.size());
    std::array<bool, allCleanGroups.size()> present{};
    for (const CleanCandidate& candidate : all) {
        const bool selectable = candidate.selectable(inputs_.removal);
        selectable_.append(selectable);
        present[static_cast<size_t>(candidate.rule.group)] = true;
        if (candidate.owner) {
            heldBytes_ += candidate.bytes;
            if (!active_.contains(*candidate.owner)) active_.append(*candidate.owner);
        }
        if (!selectable) continue;
        actionable_.append(candidate);
        if (selection_.contains(candidate.id())) chosen_.append(candidate);
        // An owner or a missing identity already fails `selectable`.
        if (candidate.rule.safety == CleanSafety::safe && !candidate.partial) recommended_.insert(candidate.id());
    }
    chosenBytes_ = bytesCountedOnce(chosen_);
    for (const CleanGroup group : allCleanGroups)
        if (present[static_cast<size_t>(group)]) groups_.append(group);
}

std::int64_t CleanReviewModel::heldBy(const CleanActiveApp& app) const {
    std::int64_t bytes = 0;
    for (const CleanCandidate& candidate : inputs_.candidates)
        if (candidate.owner && *candidate.owner == app) bytes += candidate.bytes;
    return bytes;
}

std::optional<CleanGroup> CleanReviewModel::shownGroup(std::optional<CleanGroup> focus) const {
    if (focus && groups_.contains(*focus)) return focus;
    if (groups_.isEmpty()) return std::nullopt;
    return groups_.first();
}

CleanGroupSelection CleanReviewModel::group(CleanGroup group) const {
    CleanGroupSelection result;
    result.group = group;
    QList<CleanCandidate> chosen;
    const QList<CleanCandidate>& all = inputs_.candidates;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].rule.group != group) continue;
        result.items.append(i);
        if (!selectable_[i]) continue;
        result.selectable.append(all[i]);
        if (selection_.contains(all[i].id())) chosen.append(all[i]);
    }
    result.chosenCount = int(chosen.size());
    result.chosenBytes = bytesCountedOnce(chosen);
    if (result.selectable.isEmpty())
        result.state = SelectionState::unavailable;
    else if (chosen.isEmpty())
        result.state = SelectionState::unchecked;
    else if (chosen.size() == result.selectable.size())
        result.state = SelectionState::checked;
    else
        result.state = SelectionState::mixed;
    return result;
}

SelectionState CleanReviewModel::rowState(const CleanCandidate& candidate) const {
    if (!candidate.selectable(inputs_.removal)) return SelectionState::unavailable;
    return selection_.contains(candidate.id()) ? SelectionState::checked : SelectionState::unchecked;
}

SelectionState CleanReviewModel::rowState(int index) const {
    if (!selectable_.value(index)) return SelectionState::unavailable;
    return selection_.contains(inputs_.candidates[index].id()) ? SelectionState::checked : SelectionState::unchecked;
}

QSet<QString> CleanReviewModel::presetIds(CleanPreset preset) const {
    switch (preset) {
    case CleanPreset::all: {
        QSet<QString> ids;
        ids.reserve(actionable_.size());
        for (const CleanCandidate& candidate : actionable_) ids.insert(candidate.id());
        return ids;
    }
    case CleanPreset::none:
        return {};
    case CleanPreset::suggested:
        return recommended_;
    }
    return {};
}

bool CleanReviewModel::presetActive(CleanPreset preset) const { return selection_ == presetIds(preset); }

bool CleanReviewModel::presetEnabled(CleanPreset preset) const { return !inputs_.busy && !presetActive(preset); }

bool CleanReviewModel::showsCoverage() const {
    const CleanReport& report = inputs_.report;
    if (report.limitReached || !report.issues.isEmpty()) return true;
    for (const CleanCandidate& candidate : report.candidates)
        if (candidate.partial) return true;
    return false;
}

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

QSet<QString> CleanReviewModel::toggledGroup(const QSet<QString>& selected, const QList<CleanCandidate>& items) {
    QSet<QString> urls;
    for (const CleanCandidate& candidate : items) urls.insert(candidate.id());
    QSet<QString> result = selected;
    if (selected.contains(urls))
        result.subtract(urls);
    else
        result.unite(urls);
    return result;
}

void CleanReviewModel::toggleGroup(const QList<CleanCandidate>& items) const {
    inputs_.selected.set(toggledGroup(selection_, items));
}

void CleanReviewModel::toggleRow(const QString& url) const {
    QSet<QString> result = selection_;
    if (!result.remove(url)) result.insert(url);
    inputs_.selected.set(result);
}

void CleanReviewModel::applyPreset(CleanPreset preset) const { inputs_.selected.set(presetIds(preset)); }
