/*
 * Works out selections, orders, texts and bar lengths for the disk pages from the values passed
 * in, without reading the workspace or the disk. A selection maps each URL to its entry: toggled
 * keeps it free of nested paths, trashOrder lists it for the prompt and the move, and
 * selectionSummary adds it up.
 */
#include "pages/analyze/analyze_rules.h"

#include "services/byte_count.h"
#include "services/code_point_order.h"

#include <algorithm>

namespace AnalyzeRules {

// Removes the entry if it is selected; otherwise adds it and drops whatever lies inside or around
// it. With /a/b selected, toggling /a leaves /a alone, so no file is counted or moved twice.
QHash<QString, DiskEntry> toggled(QHash<QString, DiskEntry> selection, const DiskEntry& entry) {
    if (selection.remove(entry.url) > 0) return selection;
    // The slash ends the folder's name, so /a/b does not take /a/bc for its child.
    const QString inside = entry.url + u'/';
    for (auto it = selection.begin(); it != selection.end();) {
        const QString& key = it.key();
        if (key.startsWith(inside) || entry.url.startsWith(key + u'/'))
            it = selection.erase(it);
        else
            ++it;
    }
    selection.insert(entry.url, entry);
    return selection;
}

int comparePaths(const QString& a, const QString& b) { return CodePointOrder::compareComposed(a, b); }

QList<DiskEntry> trashOrder(const QHash<QString, DiskEntry>& selection) {
    // A hash has no fixed order; sorting makes the order depend on the paths.
    QList<DiskEntry> entries = selection.values();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiskEntry& a, const DiskEntry& b) { return comparePaths(a.url, b.url) < 0; });
    return entries;
}

QString selectionSummary(const QHash<QString, DiskEntry>& selection) {
    std::int64_t bytes = 0;
    for (const DiskEntry& entry : selection) bytes += entry.bytes;
    return QString::number(selection.size()) + QStringLiteral(" selected · ") + ByteCount::file(bytes);
}

TrashPrompt trashPrompt(const QList<DiskEntry>& entries) {
    const qsizetype n = entries.size();
    QStringList names;
    // Names at most five: seven entries give five names and " and 2 more".
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 5); ++i) names << entries[i].name;
    const QString more = n <= 5 ? QString() : QStringLiteral(" and %1 more").arg(n - 5);
    return {QStringLiteral("Move %1 selected item%2 to Trash?").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")),
            names.join(QStringLiteral(", ")) + more + QStringLiteral(". You can restore these items from Trash.")};
}

double overviewScale(const DiskReport& overview) {
    // Starts at 1, so overviewShare does not divide by zero when there is no location or all are
    // empty.
    std::int64_t largest = 1;
    for (const DiskEntry& entry : overview.entries) {
        if (entry.group == QStringLiteral("Location")) largest = std::max(largest, entry.bytes);
    }
    return static_cast<double>(largest);
}

double overviewShare(const DiskEntry& entry, double scale) {
    // An entry outside the "Location" group can exceed the scale; its bar is then simply full.
    return std::clamp(static_cast<double>(entry.bytes) / scale, 0.0, 1.0);
}

SelectionState analysisRowState(bool mayTrash, bool selected) {
    if (!mayTrash) return SelectionState::unavailable;
    return selected ? SelectionState::checked : SelectionState::unchecked;
}

SelectionState conversationRowState(const DiskEntry& entry, bool selected) {
    if (!entry.identity) return SelectionState::unavailable;
    return selected ? SelectionState::checked : SelectionState::unchecked;
}

bool desktopAIRunning(const QList<CleanActiveApp>& running) {
    for (const CleanActiveApp& app : running) {
        // Lowered first, so the case of the identifier does not matter.
        const QString id = app.id.toLower();
        if (id == QStringLiteral("com.openai.codex") || id == QStringLiteral("com.anthropic.claudefordesktop"))
            return true;
    }
    return false;
}

QString parentFolder(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    // "/a/b/" has lost its last slash and gives "/a". For "/a" the slash is at 0, and for a name
    // without one it is -1; both give the root.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0) return QStringLiteral("/");
    return path.left(slash);
}

QString conversationCount(qsizetype count) { return QString::number(count) + QStringLiteral(" conversations"); }

QList<DiskEntry> chosenInReportOrder(const DiskReport& report, const QSet<QString>& chosen) {
    QList<DiskEntry> entries;
    // Walking the report gives its order and skips chosen URLs it does not hold.
    for (const DiskEntry& entry : report.entries) {
        if (chosen.contains(entry.url)) entries.append(entry);
    }
    return entries;
}

}  // namespace AnalyzeRules
