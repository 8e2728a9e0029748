#pragma once

#include "clean/engine/clean_records.h"
#include "design/selection_state.h"
#include "workspace/binding.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Everything the review screen is given, in this order. Only `selected` is
// written back; the rest is read afresh at every sync.
struct CleanReviewInputs {
    CleanReport report;                  // as the scan returned it, unfiltered
    QList<CleanCandidate> candidates;    // what the exclusions leave, in report order
    std::optional<std::int64_t> free;    // free disk space; none before the first sample
    CleanRemoval removal = CleanRemoval::permanent;
    bool busy = false;
    std::optional<QString> outcome;      // the removal's progress line, then its result
    Binding<QSet<QString>> selected;     // rule urls chosen for removal
    std::function<void()> scanAgain;
    std::function<void()> close;
    std::function<void(const CleanActiveApp&)> quit;
    std::function<void(const QString&)> exclude;
    std::function<void(const QList<CleanCandidate>&)> remove;
};

// How one group of the sidebar stands.
struct CleanGroupSelection {
    CleanGroup group = CleanGroup::app;
    QList<int> items;       // positions in `candidates`, in order
    QList<int> selectable;  // the positions of the items the user may choose
    int chosenCount = 0;
    std::int64_t chosenBytes = 0;      // a chosen item inside another one counted once
    SelectionState state = SelectionState::unavailable;
};

// The three selection presets of the footer, in their order.
enum class CleanPreset { all, none, suggested };
inline constexpr std::array<CleanPreset, 3> allCleanPresets{CleanPreset::all, CleanPreset::none,
                                                            CleanPreset::suggested};

// "All", "None", "Suggested".
QString presetTitle(CleanPreset preset);
// "Select all", "Clear selection", "Select the suggested items".
QString presetAccessibilityLabel(CleanPreset preset);

// The review's selection model: every value the screen shows, derived from
// the inputs in one pass. It keeps no state of its own; a new one is made
// at each sync, so nothing can go stale. Selections go back through the
// inputs' binding. A sync follows every click, so the pass copies no
// candidate: groups and the chosen items are held as positions.
class CleanReviewModel {
public:
    explicit CleanReviewModel(CleanReviewInputs inputs);

    const CleanReviewInputs& inputs() const { return inputs_; }
    const QList<CleanCandidate>& candidates() const { return inputs_.candidates; }
    // The selection as it was read when the model was made.
    const QSet<QString>& selection() const { return selection_; }

    // The candidates the user may choose in the current removal mode.
    QList<CleanCandidate> actionable() const;
    // The actionable candidates that are selected; stale or unselectable
    // urls in the selection count for nothing. Copied on each call: the
    // screen asks for their count, and the list only to remove them.
    QList<CleanCandidate> chosen() const;
    qsizetype chosenCount() const { return chosen_.size(); }
    // Safe, complete, identified, held by no app, and actionable.
    const QSet<QString>& recommended() const { return recommended_; }
    // The bytes of `chosen`, a candidate inside another chosen one counted once.
    std::int64_t chosenBytes() const { return chosenBytes_; }
    // The bytes of the candidates an open app holds.
    std::int64_t heldBytes() const { return heldBytes_; }
    // The apps that hold candidates, each once, in the order first met.
    const QList<CleanActiveApp>& active() const { return active_; }
    // The bytes of the candidates `app` holds.
    std::int64_t heldBy(const CleanActiveApp& app) const;
    // The groups that have candidates, in the order of the groups.
    const QList<CleanGroup>& groups() const { return groups_; }
    // The group the table shows: `focus` while it has candidates, else the
    // first group; none when there are no candidates.
    std::optional<CleanGroup> shownGroup(std::optional<CleanGroup> focus) const;

    CleanGroupSelection group(CleanGroup group) const;
    // Unavailable unless selectable; checked or unchecked by the selection.
    SelectionState rowState(const CleanCandidate& candidate) const;
    SelectionState rowState(int index) const;

    QSet<QString> presetIds(CleanPreset preset) const;
    // Active while the selection equals the preset's ids exactly.
    bool presetActive(CleanPreset preset) const;
    bool presetEnabled(CleanPreset preset) const;

    // Whether the sidebar shows the coverage block: the whole report counts,
    // hidden candidates included.
    bool showsCoverage() const;
    QString coverageLabel() const;

    // The selection changes, written through the binding. `positions` are
    // a group's selectable items.
    void toggleGroup(const QList<int>& positions) const;
    void toggleRow(const QString& url) const;
    void applyPreset(CleanPreset preset) const;

    // The set a group toggle leaves: without the items when all of them are
    // selected, else with all of them; other urls untouched.
    static QSet<QString> toggledGroup(const QSet<QString>& selected, const QList<CleanCandidate>& items);

private:
    CleanReviewInputs inputs_;
    QSet<QString> selection_;
    QList<bool> selectable_;
    QList<int> actionable_;
    QList<int> chosen_;
    std::array<CleanGroupSelection, allCleanGroups.size()> groupSelections_;
    std::array<bool, allCleanPresets.size()> presetActive_{};
    QSet<QString> recommended_;
    std::int64_t chosenBytes_ = 0;
    std::int64_t heldBytes_ = 0;
    QList<CleanActiveApp> active_;
    QList<CleanGroup> groups_;
};
