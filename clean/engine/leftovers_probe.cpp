/*
 * Offers data whose application no longer appears to be installed, as items to review. Each child
 * of the leftover folders passes a chain of tests, and the first doubt drops it. Rules already in
 * the discovery are consulted, so only those added before a child is reached can hold it back.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/orphaned_data.h"
#include "services/applications.h"

namespace CleanScanner::Probes {

namespace {

constexpr double kUntouchedDays = 30;
constexpr int kActivityWalkLimit = 20000;

const QString kSavedStateSuffix = QStringLiteral(".savedState");

bool holdsAnAddedItem(const Discovery& discovery, const QString& path) {
    // The slash limits the match to items inside the folder: "/a/b" holds "/a/b/c" but not
    // "/a/bc", nor a rule for "/a/b" itself.
    const QString prefix = path + u'/';
    for (const CleanRule& rule : discovery.rules) {
        if (rule.url.startsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

void leftovers(Discovery& discovery, const QList<CleanActiveApp>& active) {
    QStringList known;
    for (const AppRecord& app : Storage::applications()) {
        if (app.bundleID) known.append(*app.bundleID);
    }
    // Without an inventory of installed applications nothing can be called
    // orphaned.
    if (known.isEmpty()) return;

    for (const QString& folder : leftoverFolders()) {
        for (const QString& child : discovery.children(folder)) {
            const QString name = child.mid(child.lastIndexOf(u'/') + 1);
            // "com.example.app.savedState" is tested as "com.example.app", while the rule's title
            // keeps the full name.
            const QString identifier = name.endsWith(kSavedStateSuffix) ? name.chopped(kSavedStateSuffix.size()) : name;
            // Cheap tests first: the walk and the index lookup run only for
            // real candidates.
            if (!hasLeftoverIdentifierShape(identifier)) continue;
            if (protectedIdentifier(identifier)) continue;
            if (!old(child, kUntouchedDays)) continue;
            if (isInstalled(identifier, known, active)) continue;
            if (holdsAnAddedItem(discovery, child)) continue;
            // A folder's own date can stay old while files deeper inside change, hence this second
            // look. No answer counts as recent activity.
            const std::optional<bool> recent = recentActivity(child, kUntouchedDays, kActivityWalkLimit);
            if (!recent || *recent) continue;
            if (installedElsewhere(identifier)) continue;
            discovery.add(FileURL{child}, name, CleanGroup::leftovers, CleanSafety::review, identifier, std::nullopt,
                          CleanRule::Orphan{identifier});
        }
    }
}

}  // namespace CleanScanner::Probes
