#pragma once

#include "clean/engine/clean_records.h"
#include "design/selection_state.h"
#include "services/storage.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The pure rules of the Analyze and AI Tools pages: what a choice does to a
// selection, in which order entries go to the Trash, what the confirmation
// says, how the overview bars scale and what state a row shows.
namespace AnalyzeRules {

// Analyze selection after a check box press on `entry`: a chosen entry is
// let go; otherwise it is chosen and every chosen entry inside it, or
// holding it, is let go ("/" bounds the paths: /a/bc is not inside /a/b).
QHash<QString, DiskEntry> toggled(QHash<QString, DiskEntry> selection, const DiskEntry& entry);

// The chosen entries in the order they go to the Trash: by path in code-point
// order (canonically equivalent paths equal), stable.
QList<DiskEntry> trashOrder(const QHash<QString, DiskEntry>& selection);

// Code-point order of two paths, canonically equivalent ones comparing equal:
// negative, 0 or positive.
int comparePaths(const QString& a, const QString& b);

// "n selected · size" of the selection bar.
QString selectionSummary(const QHash<QString, DiskEntry>& selection);

// The confirmation of a move to the Trash.
struct TrashPrompt {
    QString title;
    QString message;
};
TrashPrompt trashPrompt(const QList<DiskEntry>& entries);

// The overview bars' scale: the largest "Location" entry, at least 1.
double overviewScale(const DiskReport& overview);
// The share of the bar an entry fills, 0...1.
double overviewShare(const DiskEntry& entry, double scale);

// An Analyze row: unavailable when the entry may not go to the Trash,
// otherwise checked or unchecked by the selection.
SelectionState analysisRowState(bool mayTrash, bool selected);
// A conversation row: unavailable without a recorded identity.
SelectionState conversationRowState(const DiskEntry& entry, bool selected);

// Whether a desktop AI app runs whose transcripts a move would pull away.
bool desktopAIRunning(const QList<CleanActiveApp>& running);

// The folder above `folder` ("/" above "/Users").
QString parentFolder(const QString& folder);

// "n conversations", the same word for every count.
QString conversationCount(qsizetype count);

// The entries of `report` whose path is in `chosen`, in report order.
QList<DiskEntry> chosenInReportOrder(const DiskReport& report, const QSet<QString>& chosen);

}  // namespace AnalyzeRules
