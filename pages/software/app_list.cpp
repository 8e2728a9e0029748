/*
 * Turns the application inventory into the sorted rows of the list and the texts of its cells.
 * Filtering comes first; each app that passes gets a small sort key, the keys are sorted, and only
 * then are the records copied out in order. Ordering compares single pairs through the same
 * comesFirst, so both ways of sorting agree. Name ranks are optional: without them, names are
 * compared by the collator.
 */
#include "pages/software/app_list.h"

#include "pages/software/date_texts.h"
#include "platform/application_bundles.h"
#include "services/byte_count.h"
#include "services/finder_order.h"
#include "workspace/workspace_state.h"

#include <QDir>

#include <algorithm>
#include <vector>
#include <sys/stat.h>

namespace AppList {

namespace {

// An app without a footprint, or a missing table, counts as 0 and so sorts with the smallest.
std::int64_t totalSize(const QHash<QString, AppFootprint>* footprints, const AppRecord& app) {
    if (!footprints) return 0;
    const auto found = footprints->constFind(app.url);
    return found == footprints->cend() ? 0 : found->bundle + found->data;
}

// Negative, zero or positive, a missing date being the distant past.
int compareDates(const std::optional<QDateTime>& lhs, const std::optional<QDateTime>& rhs) {
    // With one date missing, the difference of the flags decides: missing against present gives 0
    // - 1 = -1, so the missing one is earlier. Two missing dates give 0.
    if (!lhs || !rhs) return int(lhs.has_value()) - int(rhs.has_value());
    if (*lhs < *rhs) return -1;
    return *rhs < *lhs ? 1 : 0;
}

template <typename T>
int threeWay(const T& lhs, const T& rhs) {
    return lhs < rhs ? -1 : (rhs < lhs ? 1 : 0);
}

}  // namespace

bool isMeasurable(const AppRecord& app) {
    // The identity is tested before it is dereferenced, so an app without one is turned down.
    // `kind` has to hold the mode bits that S_ISDIR reads.
    return app.location != QStringLiteral("System") && app.identity && S_ISDIR(app.identity->kind);
}

NameRanks::NameRanks(const QList<AppRecord>& apps) {
    QList<const AppRecord*> order;
    order.reserve(apps.size());
    // The pointers refer into `apps` and are used only within this constructor; what remains
    // afterwards is a table from path to rank.
    for (const AppRecord& app : apps) order.append(&app);
    std::stable_sort(order.begin(), order.end(),
                     [](const AppRecord* lhs, const AppRecord* rhs) { return FinderOrder::less(lhs->name, rhs->name); });
    int rank = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // After the sort, equal names are neighbours, so comparing each with the one before is
        // enough. Names A, B, B, C get the ranks 0, 1, 1, 2.
        if (i > 0 && FinderOrder::compare(order[i - 1]->name, order[i]->name) != 0) ++rank;
        ranks_.insert(order[i]->url, rank);
    }
}

namespace {

// What one app is sorted by, looked up once: a re-sort of a long list then
// compares numbers instead of hashing paths and running the collator.
struct SortKey {
    // Borrowed, so the record must outlive the key.
    const AppRecord* app;
    std::int64_t size;
    int rank;  // the name's rank, or -1 for the collator
};

SortKey keyOf(const AppRecord& app, const QHash<QString, AppFootprint>* footprints, const NameRanks* names) {
    return SortKey{&app, totalSize(footprints, app), names ? names->rankOf(app) : -1};
}

int compareNames(const SortKey& lhs, const SortKey& rhs) {
    // Ranks are used only when both apps have one. A lone -1 compared as a number would put the
    // unknown app ahead of every ranked one.
    if (lhs.rank >= 0 && rhs.rank >= 0) return threeWay(lhs.rank, rhs.rank);
    return FinderOrder::compare(lhs.app->name, rhs.app->name);
}

bool comesFirst(const SortKey& lhs, const SortKey& rhs, AppSort sort, bool ascending) {
    int order = 0;
    switch (sort) {
    case AppSort::name:
        order = compareNames(lhs, rhs);
        break;
    case AppSort::size:
        order = threeWay(lhs.size, rhs.size);
        break;
    case AppSort::used:
        order = compareDates(lhs.app->lastUsed, rhs.app->lastUsed);
        break;
    case AppSort::installed:
        order = compareDates(lhs.app->installed, rhs.app->installed);
        break;
    }
    // Descending tests for `order > 0` instead of negating the ascending answer, so equal keys
    // never both claim to come first, which the sort relies on. Sizes 5 and 3 give order 1: true
    // when descending, false when ascending.
    if (order != 0) return ascending ? order < 0 : order > 0;
    // When the names tie as well this is false both ways, and the stable sort keeps the
    // inventory's order.
    return compareNames(lhs, rhs) < 0;
}

}  // namespace

int NameRanks::rankOf(const AppRecord& app) const { return ranks_.value(app.url, -1); }

bool Ordering::operator()(const AppRecord& lhs, const AppRecord& rhs) const {
    return comesFirst(keyOf(lhs, footprints, names), keyOf(rhs, footprints, names), sort, ascending);
}

QList<AppRecord> displayedApps(const QList<AppRecord>& apps, const QHash<QString, AppFootprint>& footprints,
                               const Query& query, const NameRanks* names) {
    // Both paths are cleaned before they are compared, so a trailing slash makes no difference. An
    // empty path excludes nothing.
    const QString ownBundle = QDir::cleanPath(query.ownBundle);
    std::vector<SortKey> keys;
    keys.reserve(apps.size());
    for (const AppRecord& app : apps) {
        if (!isMeasurable(app)) continue;
        if (!ownBundle.isEmpty() && QDir::cleanPath(app.url) == ownBundle) continue;
        // A missing bundle identifier is searched as an empty string, which cannot contain a
        // search text that is not empty.
        if (!query.search.isEmpty() && !app.name.contains(query.search, Qt::CaseInsensitive) &&
            !app.bundleID.value_or(QString()).contains(query.search, Qt::CaseInsensitive))
            continue;
        keys.push_back(keyOf(app, &footprints, names));
    }
    // Sorting moves the small keys and not the records, which are copied once below. The keys
    // point into `apps`, which stays unchanged until then.
    std::stable_sort(keys.begin(), keys.end(), [&query](const SortKey& lhs, const SortKey& rhs) {
        return comesFirst(lhs, rhs, query.sort, query.ascending);
    });
    QList<AppRecord> shown;
    shown.reserve(qsizetype(keys.size()));
    for (const SortKey& key : keys) shown.append(*key.app);
    return shown;
}

QList<AppRecord> displayedApps(const Workspace& workspace, const NameRanks* names) {
    // Looked up on the first call and kept for the life of the process.
    static const QString ownBundle = platform::ownBundlePath();
    return displayedApps(workspace.applications(), workspace.appFootprints(),
                         Query{workspace.search(), workspace.appSort(), workspace.ascendingApps(), ownBundle}, names);
}

std::pair<AppSort, bool> chooseSort(AppSort current, bool ascending, AppSort pressed) {
    // From Size descending, pressing Size gives Size ascending; pressing Name gives Name
    // ascending; pressing any other column starts it descending.
    if (pressed == current) return {current, !ascending};
    return {pressed, pressed == AppSort::name};
}

QString title(const QList<AppRecord>& displayed, const QHash<QString, AppFootprint>& footprints) {
    std::int64_t total = 0;
    for (const AppRecord& app : displayed) {
        // Adds bundle bytes only, whereas the size column sorts by bundle plus data. Apps without
        // a footprint add nothing.
        if (const auto found = footprints.constFind(app.url); found != footprints.cend()) total += found->bundle;
    }
    QString text = QStringLiteral("Applications · ") + QString::number(displayed.size());
    if (total >= 1) text += QStringLiteral(" · ") + ByteCount::file(total);
    return text;
}

QString bundleText(const std::optional<AppFootprint>& footprint) {
    if (!footprint) return QStringLiteral("…");
    // Tested before `partial`, so a partial footprint with no bytes yet shows the dash without a
    // plus sign.
    if (footprint->bundle < 1) return QStringLiteral("–");
    return ByteCount::file(footprint->bundle) + (footprint->partial ? QStringLiteral("+") : QString());
}

QString dataText(const std::optional<AppFootprint>& footprint) {
    if (!footprint) return QStringLiteral("…");
    if (footprint->data < 1) return QStringLiteral("–");
    return ByteCount::file(footprint->data);
}

bool isOpenNow(const AppRecord& app, const QSet<QString>& activeApps) {
    return app.bundleID && activeApps.contains(*app.bundleID);
}

QString lastOpenedText(const AppRecord& app, const QSet<QString>& activeApps, const QDateTime& now,
                       const QLocale& locale) {
    // Comes first, so a running app reads as open even when it has no last-used date.
    if (isOpenNow(app, activeApps)) return QStringLiteral("Open now");
    if (!app.lastUsed) return QStringLiteral("Unknown");
    return DateTexts::relative(*app.lastUsed, now, locale);
}

QString addedText(const AppRecord& app, const QLocale& locale) {
    if (!app.installed) return QStringLiteral("–");
    return DateTexts::dayMonthYear(*app.installed, locale);
}

QString emptyText(bool busy, const QString& search) {
    // Comes first, so a list that is still loading is not reported as a search without matches.
    if (busy) return QStringLiteral("Reading applications…");
    if (!search.isEmpty())
        return QStringLiteral("No app matches “") + search +
               QStringLiteral("”. Try the bundle identifier, such as com.example.app.");
    return QStringLiteral("No removable applications found in /Applications or ~/Applications.");
}

QList<RowMenuItem> appRowMenu(const AppRecord&, bool busy) {
    return {
        {QStringLiteral("Reveal in Finder"), RowAction::reveal, false, true},
        {QStringLiteral("Remove App…"), RowAction::removeApp, true, !busy},
        {QStringLiteral("Remove Data, Keep App…"), RowAction::clearData, true, !busy},
    };
}

}  // namespace AppList
