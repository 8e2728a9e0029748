#pragma once

#include "services/applications.h"
#include "workspace/app_sort.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class Workspace;

// The rules of the Apps list: which applications it shows, in which order,
// and the texts of its title and cells. Pure functions of their inputs.
namespace AppList {

// The applications that may be measured: not under /System/Applications and
// a real folder with a known identity. The program's own bundle counts.
bool isMeasurable(const AppRecord& app);

// Ranks of the applications' names in the file manager's order, worked out
// once per inventory so that a re-sort does not run the collator again.
// Names the collator sees as equal share a rank.
class NameRanks {
public:
    NameRanks() = default;
    explicit NameRanks(const QList<AppRecord>& apps);

    // The rank of the app's name; -1 for an app that was not in the
    // inventory the ranks were made from (the collator then decides).
    int rankOf(const AppRecord& app) const;

private:
    QHash<QString, int> ranks_;
};

// Whether `lhs` comes before `rhs` in the list sorted by `sort`: by the
// column's key in the chosen direction, and by name ascending whenever the
// keys are the same, whatever the direction. Sizes are bundle plus data, 0
// before a footprint arrives; a missing date counts as the distant past.
struct Ordering {
    AppSort sort = AppSort::size;
    bool ascending = false;
    const QHash<QString, AppFootprint>* footprints = nullptr;
    const NameRanks* names = nullptr;  // none: the collator on each comparison

    bool operator()(const AppRecord& lhs, const AppRecord& rhs) const;
};

// What the list is made from.
struct Query {
    QString search;
    AppSort sort = AppSort::size;
    bool ascending = false;
    QString ownBundle;  // the program's own bundle, never listed
};

// The rows of the list: the measurable applications other than the program
// itself whose name or bundle identifier contains the search text (case
// ignored), sorted.
QList<AppRecord> displayedApps(const QList<AppRecord>& apps, const QHash<QString, AppFootprint>& footprints,
                               const Query& query, const NameRanks* names = nullptr);

// The same, from the workspace's state.
QList<AppRecord> displayedApps(const Workspace& workspace, const NameRanks* names = nullptr);

// The sort after the header of `pressed` was clicked: the same column flips
// its direction; a new column starts ascending for Name only.
std::pair<AppSort, bool> chooseSort(AppSort current, bool ascending, AppSort pressed);

// "Applications · 3", then " · " and the sum of the displayed apps' bundle
// sizes once that is at least 1 byte.
QString title(const QList<AppRecord>& displayed, const QHash<QString, AppFootprint>& footprints);

// The bundle cell: "…" before the footprint, "–" below 1 byte, else the
// size with "+" when partial.
QString bundleText(const std::optional<AppFootprint>& footprint);
// The data cell: the same, never with "+".
QString dataText(const std::optional<AppFootprint>& footprint);

// "Open now" for a running app, "Unknown" without a last-used date, else
// the date relative to `now`.
QString lastOpenedText(const AppRecord& app, const QSet<QString>& activeApps, const QDateTime& now,
                       const QLocale& locale = QLocale());
bool isOpenNow(const AppRecord& app, const QSet<QString>& activeApps);

// "–" without an added date, else its day, abbreviated month and year.
QString addedText(const AppRecord& app, const QLocale& locale = QLocale());

// The text of the list when it has no row.
QString emptyText(bool busy, const QString& search);

// What an item of a row's context menu does.
enum class RowAction { reveal, removeApp, clearData };

struct RowMenuItem {
    QString title;
    RowAction action;
    bool destructive = false;
    bool enabled = true;
};

// The context menu of a row: "Reveal in Finder" (always enabled), then the
// two removals, disabled while a job runs.
QList<RowMenuItem> appRowMenu(const AppRecord& app, bool busy);

}  // namespace AppList
