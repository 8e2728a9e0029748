/*
 * Takes a removal from the question to its result. confirmClean() places a Review in the
 * workspace, whose callback starts runRemoval(); that sets `busy` and hands the items to
 * CleanRemovalDriver, which reports back through a progress and a finish callback. The removal
 * mode is read once, before the question, and carried to the end, so a setting changed meanwhile
 * does not alter what was confirmed.
 */
#include "clean/review/clean_actions.h"

#include "clean/review/removal_driver.h"
#include "workspace/workspace_state.h"

#include <QPointer>

#include <algorithm>
#include <variant>

namespace CleanActions {

namespace {

// How many items the confirmation names before " and N more".
constexpr qsizetype kNamedItems = 5;

// Simulator items add their type, if they have one, to tell apart entries that share a title: "A"
// of type "B" reads "A · B".
QString itemName(const CleanRule& rule) {
    if (std::holds_alternative<CleanRule::Simulator>(rule.validation) && rule.type)
        return rule.title + QStringLiteral(" · ") + *rule.type;
    return rule.title;
}

// Only urls in `outcome.removed` leave the report and the selection, so whatever was not removed
// stays listed and selected. `busy` is cleared last, when the report, selection and message are
// already up to date.
void finishRemoval(Workspace& workspace, CleanRemoval mode, const CleanOutcome& outcome) {
    if (workspace.cleanReport()) {
        workspace.cleanReport.mutate([&](std::optional<CleanReport>& report) {
            report->candidates.removeIf(
                [&](const CleanCandidate& candidate) { return outcome.removed.contains(candidate.rule.url); });
        });
    }
    workspace.selected.set(workspace.selected() - outcome.removed);
    workspace.cleanOutcome.set(outcome.message(mode));
    workspace.busy.set(false);
}

void runRemoval(Workspace& workspace, const QList<CleanCandidate>& items, CleanRemoval mode) {
    workspace.busy.set(true);
    // The absolute-path exclusions as they are now, which may differ from
    // when the confirmation was built.
    QStringList paths;
    const ExclusionText::Entries entries = workspace.exclusionEntries();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // Only entries starting with a slash are paths; "type:" and "group:" entries are not
        // passed on.
        if (entries[index].startsWith(u'/')) paths.append(entries[index].toString());
    }
    // The pointer turns null when the workspace is destroyed, and both callbacks check it before
    // touching anything.
    QPointer<Workspace> guard(&workspace);
    CleanRemovalDriver::start(
        QPointer<QObject>(&workspace), items, mode, paths,
        [guard](int position, int total, const QString& title) {
            if (!guard) return;
            // The title is filled in last, so a "%1" within it stays as written.
            guard->cleanOutcome.set(QStringLiteral("Cleaning %1 of %2 · %3").arg(position).arg(total).arg(title));
        },
        [guard, mode](CleanOutcome outcome) {
            if (guard) finishRemoval(*guard, mode, outcome);
        });
}

}  // namespace

// Seven items give five names, then " and 2 more"; exactly five give no such ending.
Confirmation confirmation(const QList<CleanCandidate>& items, CleanRemoval mode) {
    const bool trash = mode == CleanRemoval::trash;
    const qsizetype count = items.size();
    QStringList names;
    for (qsizetype i = 0; i < std::min(count, kNamedItems); ++i) names.append(itemName(items[i].rule));
    const QString more = count > kNamedItems ? QStringLiteral(" and %1 more").arg(count - kNamedItems) : QString();
    QString note = trash ? QStringLiteral("You can restore items moved to Trash.")
                         : QStringLiteral("These files cannot be restored from Trash.");
    // One such item is enough to add the sentence, in Trash mode too.
    const bool systemLogs = std::any_of(items.cbegin(), items.cend(), [](const CleanCandidate& item) {
        return std::holds_alternative<CleanRule::SystemLogs>(item.rule.validation);
    });
    if (systemLogs)
        note += QStringLiteral(" System Logs require administrator approval and are deleted permanently.");

    Confirmation text;
    text.actionTitle = trash ? QStringLiteral("Move to Trash") : QStringLiteral("Permanently delete");
    text.title = text.actionTitle + QStringLiteral(" %1 selected items?").arg(count);
    text.message = names.join(QStringLiteral(", ")) + more + QStringLiteral(". ") + note;
    return text;
}

// Nothing is removed here: the callback keeps its own copy of the items.
void confirmClean(Workspace& workspace, const QList<CleanCandidate>& items) {
    if (workspace.busy() || items.isEmpty()) return;
    const CleanRemoval mode = workspace.cleanRemoval();
    const Confirmation text = confirmation(items, mode);
    QPointer<Workspace> guard(&workspace);
    workspace.pending.set(Review::make(text.title, text.message, text.actionTitle, [guard, items, mode] {
        if (guard) runRemoval(*guard, items, mode);
    }));
}

}  // namespace CleanActions
