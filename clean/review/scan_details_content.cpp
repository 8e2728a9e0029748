/*
 * Sorts the locations a scan could not read into cards and words the texts shown with them.
 * ScanDetailsContent::of splits the issues into blocked and other; heading and explanation then
 * depend only on whether any are blocked.
 */
#include "clean/review/scan_details_content.h"

#include "services/code_point_order.h"

#include <algorithm>

QString ScanDetailsContent::heading() const {
    // Counts the blocked locations alone: with 2 blocked and 3 others it says 2.
    if (hasBlocked()) return QStringLiteral("macOS blocked ") + QString::number(blocked.size()) + QStringLiteral(" locations");
    return QStringLiteral("Locations not measured");
}

QString ScanDetailsContent::explanation() const {
    if (hasBlocked())
        return QStringLiteral("Velmoret needs Full Disk Access to read browser profiles, Mail and the Trash. Turn it "
                              "on in System Settings, then scan again.");
    return QStringLiteral("These locations were skipped, so their sizes are missing from the total.");
}

// Issues that need access leave the loop early, so their own reason makes no card. The others join
// the card whose title equals their reason: reasons A, B, A give two cards, A holding two issues.
// An empty list gives no cards.
ScanDetailsContent ScanDetailsContent::of(const QList<CleanScanIssue>& issues) {
    ScanDetailsContent content;
    QList<ScanDetailsCard> others;
    for (const CleanScanIssue& issue : issues) {
        if (issue.needsFullDiskAccess()) {
            content.blocked.append(issue);
            continue;
        }
        auto card = std::find_if(others.begin(), others.end(),
                                 [&](const ScanDetailsCard& each) { return each.title == issue.reason; });
        if (card == others.end())
            others.append(ScanDetailsCard{issue.reason, {issue}});
        else
            card->issues.append(issue);
    }
    std::stable_sort(others.begin(), others.end(), [](const ScanDetailsCard& a, const ScanDetailsCard& b) {
        return CodePointOrder::less(a.title, b.title);
    });
    // Added after the sort, which would otherwise move this card among the reasons.
    if (content.hasBlocked()) content.cards.append(ScanDetailsCard{QStringLiteral("Needs Full Disk Access"), content.blocked});
    content.cards.append(others);
    return content;
}

QString scanDetailsCardTitle(const ScanDetailsCard& card) {
    return card.title + QStringLiteral(" · ") + QString::number(card.issues.size());
}

QString scanDetailsCopyList(const QList<CleanScanIssue>& issues) {
    QStringList lines;
    lines.reserve(issues.size());
    for (const CleanScanIssue& issue : issues) lines.append(issue.path + QStringLiteral("  ") + issue.reason);
    return lines.join(u'\n');
}
