/*
 * Sizes each child of one folder in roughly 12 seconds and gives the entries largest first.
 * analyze() lists the folder, then takes a fresh Budget from analysisBudget() for each child and
 * spends it in measure(), so one huge child can't use up the time of the rest. A folder that can't
 * be listed gives an error and an empty report.
 */
#include "services/storage_reports.h"
#include "platform/file_name.h"

#include "services/finder_order.h"
#include "services/storage_listing.h"

#include "platform/cancellation.h"
#include "platform/clock.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace Storage {

namespace {

constexpr double kAnalysisSeconds = 12.0;
constexpr double kShortestSlice = 0.25;

QString listingErrorText(const QString& folder, int error) {
    return QStringLiteral("The folder “%1” couldn’t be opened: %2.")
        .arg(lastPathComponent(folder), QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

QList<DiskEntry> sort(QList<DiskEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const DiskEntry& lhs, const DiskEntry& rhs) {
        // Sizes are compared first so that names only decide ties, such as several entries of 0
        // bytes.
        if (lhs.bytes != rhs.bytes) return lhs.bytes > rhs.bytes;
        return FinderOrder::less(lhs.name, rhs.name);
    });
    return entries;
}

Budget analysisBudget(qsizetype count, qsizetype index, double deadline, double now) {
    const qsizetype left = std::max<qsizetype>(1, count - index);
    // Time a child leaves unused is shared among those after it. With 10 children and 12 s the
    // first gets 1.2 s; if it takes 0.2 s, the second gets 11.8 / 9, about 1.31 s. Past the
    // deadline each child still gets 0.25 s, so a long list can overrun the 12 s.
    const double slice = std::max(kShortestSlice, (deadline - now) / static_cast<double>(left));
    // Few children may each visit more; many share at least 16000 items each.
    const std::int64_t files = 4 * std::max<std::int64_t>(4000, 160000 / std::max<qsizetype>(1, count));
    return Budget{files, now + slice};
}

AnalyzeResult analyze(const QString& folder) {
    AnalyzeResult result;
    const FolderChildren listing = listChildren(folder, true);
    if (listing.error != 0) {
        result.error = ListingError{listing.error, listingErrorText(folder, listing.error)};
        return result;
    }
    const double deadline = platform::uptime() + kAnalysisSeconds;
    const qsizetype count = listing.children.size();
    DiskReport& report = result.report;
    for (qsizetype index = 0; index < count; ++index) {
        Budget budget = analysisBudget(count, index, deadline, platform::uptime());
        if (platform::isCurrentJobCancelled()) break;
        const auto entry = measure(listing.children[index].path, QStringLiteral("Storage"), budget);
        // A symbolic link among the children ends up here as well, since measure() gives none for
        // it.
        if (!entry) {
            report.skipped += 1;
            continue;
        }
        // Unreadable parts alone make an entry partial without cutting the
        // report short.
        if (entry->partial &&
            (budget.files <= 0 || platform::uptime() >= budget.deadline || platform::isCurrentJobCancelled()))
            report.limitReached = true;
        report.entries.append(*entry);
    }
    report.entries = sort(std::move(report.entries));
    return result;
}

}  // namespace Storage
