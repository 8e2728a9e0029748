#include "clean/engine/clean_scan.h"
#include "clean/engine/scan_driver.h"
#include "services/code_point_order.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <vector>

namespace CleanScanner {

namespace {

// Titles in the file manager's order: letters without regard to case, runs
// of digits by value. Equal under it means equal: no further tie-break, so
// such titles keep the order the measurements ended in.
int compareTitles(const QString& lhs, const QString& rhs) {
    thread_local const QCollator collator = [] {
        // The C locale turns Qt's collator into a plain code-point
        // comparison without numeric mode; a real language stands in then.
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made{locale};
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(lhs, rhs);
}

bool reportsBefore(const CleanCandidate& lhs, const CleanCandidate& rhs) {
    if (lhs.bytes != rhs.bytes) return lhs.bytes > rhs.bytes;
    const QString& leftTitle = lhs.rule.title;
    const QString& rightTitle = rhs.rule.title;
    if (leftTitle.normalized(QString::NormalizationForm_C) != rightTitle.normalized(QString::NormalizationForm_C))
        return compareTitles(leftTitle, rightTitle) < 0;
    return CodePointOrder::lessComposed(lhs.rule.url, rhs.rule.url);
}

// A stable merge sort that stays within bounds whatever the comparison
// answers: titles equal to the collator but told apart by path make this
// order less than strict, which the standard sorts do not allow.
template <typename T, typename Less>
void stableMergeSort(QList<T>& items, Less less) {
    const qsizetype count = items.size();
    std::vector<T> from(items.cbegin(), items.cend());
    std::vector<T> to(from.size());
    for (qsizetype width = 1; width < count; width *= 2) {
        for (qsizetype start = 0; start < count; start += 2 * width) {
            const qsizetype middle = std::min(start + width, count);
            const qsizetype end = std::min(start + 2 * width, count);
            qsizetype left = start;
            qsizetype right = middle;
            qsizetype out = start;
            while (left < middle && right < end) {
                // Taking from the left unless the right comes strictly first
                // keeps equal items in their order.
                if (less(from[right], from[left]))
                    to[out++] = std::move(from[right++]);
                else
                    to[out++] = std::move(from[left++]);
            }
            while (left < middle) to[out++] = std::move(from[left++]);
            while (right < end) to[out++] = std::move(from[right++]);
        }
        std::swap(from, to);
    }
    items = QList<T>(std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

QList<CleanRule> measuringOrder(const QList<CleanRule>& rules) {
    QList<CleanRule> ordered;
    ordered.reserve(rules.size());
    for (const CleanRule& rule : rules) {
        if (rule.safety == CleanSafety::safe) ordered.append(rule);
    }
    for (const CleanRule& rule : rules) {
        if (rule.safety != CleanSafety::safe) ordered.append(rule);
    }
    return ordered;
}

CleanReport assembleReport(const CleanDiscoveryPlan::Result& discovered, const CleanMeasurementPool::Result& measured) {
    CleanReport report;
    QSet<QString> issuePaths;
    for (const QList<CleanScanIssue>* issues : {&discovered.issues, &measured.issues}) {
        for (const CleanScanIssue& issue : *issues) {
            if (issuePaths.contains(issue.path)) continue;
            issuePaths.insert(issue.path);
            report.issues.append(issue);
        }
    }
    report.candidates = measured.candidates;
    stableMergeSort(report.candidates, reportsBefore);
    report.limitReached = discovered.limited || measured.timedOut;
    return report;
}

CleanReport scan(const QList<CleanDiscoveryLocation>& locations, const QList<CleanActiveApp>& active,
                 const ScanLimits& limits) {
    const CleanDiscoveryPlan::Result discovered = discover(locations, limits.discovery);
    // A cancelled scan measures nothing: its report is dropped anyway.
    const QList<CleanRule> rules = platform::isCurrentJobCancelled() ? QList<CleanRule>{} : measuringOrder(discovered.rules);
    const CleanMeasurementPool::Result measured = measure(rules, active, limits.measurement);
    return assembleReport(discovered, measured);
}

CleanReport scan(const QList<CleanActiveApp>& active, bool includeInstallers) {
    return scan(discoveryLocations(active, includeInstallers), active, ScanLimits{});
}

CleanReport scan(const QList<CleanActiveApp>& active, bool includeInstallers, const platform::CancellationToken& task) {
    const platform::CancellationScope job(task);
    return scan(active, includeInstallers);
}

}  // namespace CleanScanner
