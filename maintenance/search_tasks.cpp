/*
 * Two upkeep tasks that work through system tools: one drops Spotlight rules left behind by
 * applications that are gone, the other runs lsregister on the Launch Services database. The
 * pruning reads the rules from the preferences file, puts each to isOrphanedRule(), and hands the
 * remaining list to the defaults tool. The installed applications are listed only when a rule gets
 * as far as that question.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"

#include "platform/property_list.h"
#include "services/applications.h"
#include "services/system_command.h"

#include <QSet>

#include <algorithm>

namespace OptimizeTasks {

namespace {

bool isLowerCaseOrDigit(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

// The rules of the Spotlight domain, or none when the domain holds no list
// of texts under the key.
std::optional<QStringList> spotlightRules() {
    const auto domain =
        platform::readPropertyListFile(homeItem(QStringLiteral("Library/Preferences/com.apple.Spotlight.plist")));
    if (!domain || !domain->dictionary()) return std::nullopt;
    const platform::PlistValue* value = domain->value(u"EnabledPreferenceRules");
    const platform::PlistArray* items = value ? value->array() : nullptr;
    if (!items) return std::nullopt;
    QStringList rules;
    for (const platform::PlistValue& item : *items) {
        const QString* rule = item.string();
        // One item that is no text voids the whole reading. The pruned list replaces the stored
        // one entirely, so an item skipped here would be lost by the write.
        if (!rule) return std::nullopt;
        rules.append(*rule);
    }
    return rules;
}

// Whether an installed application carries the bundle identifier; the
// listing is read on the first question only. Identifiers are matched
// without regard to case, so no rule of an installed application is ever
// taken for an orphan.
class InstalledApplications {
public:
    bool knows(const QString& identifier) {
        if (!identifiers_) {
            // Set before the loop, so that a listing without any identifier still counts as read
            // and is not repeated for each rule.
            identifiers_.emplace();
            for (const AppRecord& app : Storage::applications()) {
                if (app.bundleID) identifiers_->insert(app.bundleID->toCaseFolded());
            }
        }
        return identifiers_->contains(identifier.toCaseFolded());
    }

private:
    std::optional<QSet<QString>> identifiers_;
};

}  // namespace

bool isOrphanedRule(const QString& rule, const std::function<bool(const QString&)>& installed) {
    // The tests on the text come first and `installed` last, because its first call may list all
    // applications. "System.x" and "com.apple.x" stop here, and "Acme.tool" stops at the capital
    // in its first part; all of them are kept.
    if (rule.startsWith(QStringLiteral("System.")) || rule.startsWith(QStringLiteral("com.apple."))) return false;
    if (!Storage::isReverseDNS(rule)) return false;
    const QString firstPart = rule.section(u'.', 0, 0);
    if (!std::all_of(firstPart.begin(), firstPart.end(), isLowerCaseOrDigit)) return false;
    return !installed(rule);
}

OptimizeOutcome pruneSpotlightRules() {
    const OptimizeOutcome clean = OptimizeOutcome::unchanged(QStringLiteral("Spotlight search rules already clean"));
    const auto rules = spotlightRules();
    // A domain that cannot be read, or that holds something other than texts, is left alone and
    // reported like a clean one.
    if (!rules) return clean;

    InstalledApplications applications;
    // Captured by reference, so that all rules share one object and thus one listing.
    const auto installed = [&applications](const QString& identifier) { return applications.knows(identifier); };
    QStringList orphaned;
    for (const QString& rule : *rules) {
        if (isOrphanedRule(rule, installed)) orphaned.append(rule);
    }
    if (orphaned.isEmpty()) return clean;

    QStringList remaining;
    for (const QString& rule : *rules) {
        // Compared by value: an orphaned rule listed twice loses both entries, and both count in
        // the message. The order of the others is kept.
        if (!orphaned.contains(rule)) remaining.append(rule);
    }
    const QString domain = QStringLiteral("com.apple.Spotlight");
    const QString key = QStringLiteral("EnabledPreferenceRules");
    // An empty array is never written: the key goes instead.
    const QStringList arguments =
        remaining.isEmpty() ? QStringList{QStringLiteral("delete"), domain, key}
                            : QStringList{QStringLiteral("write"), domain, key, QStringLiteral("-array")} + remaining;
    // The change goes through the defaults tool and not into the file, since macOS caches
    // preferences and could overwrite a direct edit.
    const auto output = SystemCommand::run(QStringLiteral("/usr/bin/defaults"), arguments, 3.0);
    if (output.status != 0) return OptimizeOutcome::failed(output.text);
    return OptimizeOutcome::applied(QStringLiteral("Removed %1 orphaned Spotlight rules").arg(orphaned.size()));
}

OptimizeOutcome rebuildOpenWith() {
    const QString tool = QStringLiteral(
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister");
    // A missing tool makes the task skipped, not failed; failure is kept for a run that ends with
    // a status other than 0.
    if (!toolAvailable(tool)) return OptimizeOutcome::skipped(QStringLiteral("LaunchServices tool unavailable"));
    const auto output = SystemCommand::run(tool, {QStringLiteral("-gc")}, 60.0);
    if (output.status != 0) return OptimizeOutcome::failed(output.text);
    return OptimizeOutcome::applied(QStringLiteral("Launch Services database cleaned"));
}

}  // namespace OptimizeTasks
