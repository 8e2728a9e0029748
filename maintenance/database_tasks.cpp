/*
 * Shrinks or trims SQLite databases in the user's home through the sqlite3 command-line tool,
 * judging each step by its exit status and parsed text. General compaction covers Mail, Messages
 * and Safari files: it passes over those whose app is running, then checks size, free pages and
 * integrity before it vacuums. Two further jobs delete rows first, from the quarantine history and
 * the notification records, and vacuum in the same run. Cheap checks come before costly or
 * changing ones throughout, and a missing database counts as unchanged.
 */
#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"
#include "maintenance/whole_number.h"

#include "platform/folder_listing.h"
#include "services/system_command.h"

#include <QSet>

#include <unistd.h>

namespace OptimizeTasks {

namespace {

const QString& sqlite() {
    static const QString tool = QStringLiteral("/usr/bin/sqlite3");
    return tool;
}

// Runs one statement on a database. A user's ~/.sqliterc is never read: its
// settings (headers, output modes) would change what the checks parse.
SystemCommand::Output runSql(const QString& database, const QString& statement, double timeout) {
    // Pointing -init at /dev/null gives the tool an empty start-up file in place of the user's
    // own.
    return SystemCommand::run(sqlite(), {QStringLiteral("-init"), QStringLiteral("/dev/null"), database, statement},
                              timeout);
}

// The identifier is matched against the running apps; the name is what the user reads when asked
// to close one.
struct DatabaseOwner {
    const char* identifier;
    const char* name;
};

constexpr DatabaseOwner kMail{"com.apple.mail", "Mail"};
constexpr DatabaseOwner kMessages{"com.apple.MobileSMS", "Messages"};
constexpr DatabaseOwner kSafari{"com.apple.Safari", "Safari"};

struct Database {
    QString path;
    QString owner;  // bundle identifier
};

QList<Database> databases() {
    QList<Database> list{
        {homeItem(QStringLiteral("Library/Messages/chat.db")), QString::fromLatin1(kMessages.identifier)},
        {homeItem(QStringLiteral("Library/Safari/History.db")), QString::fromLatin1(kSafari.identifier)},
        {homeItem(QStringLiteral("Library/Safari/TopSites.db")), QString::fromLatin1(kSafari.identifier)},
    };
    const QString mail = homeItem(QStringLiteral("Library/Mail"));
    for (const platform::FolderChild& child : platform::listFolder(mail)) {
        // Mail keeps its index in versioned folders, so a child named V10 gives
        // Library/Mail/V10/MailData/Envelope Index. The path is only composed here;
        // vacuumDatabases drops it if no such item exists.
        if (!child.name.startsWith(u'V')) continue;
        list.append({mail + u'/' + child.name + QStringLiteral("/MailData/Envelope Index"),
                     QString::fromLatin1(kMail.identifier)});
    }
    return list;
}

// Vacuuming pays off from 5 per cent of free pages on.
bool worthVacuuming(std::int64_t pages, std::int64_t freePages) {
    // Wide products: the counts come from a tool's text and may be anything.
    return static_cast<__int128>(freePages) * 100 >= static_cast<__int128>(pages) * 5;
}

// True only when a vacuum ran and succeeded. A database with too few free pages and one that fails
// a check both give false, so the caller counts neither.
bool compact(const QString& path) {
    const auto counts =
        runSql(path, QStringLiteral("PRAGMA page_count; PRAGMA freelist_count;"), 5.0);
    if (counts.status != 0) return false;
    const auto pages = parsePageCounts(counts.text);
    // With 1000 pages, 50 free ones pass (5000 against 5000) and 49 do not (4900 against 5000).
    if (!pages || !worthVacuuming(pages->first, pages->second)) return false;
    // VACUUM rewrites the whole file, so a database that does not report exactly "ok" is left
    // untouched.
    const auto integrity = runSql(path, QStringLiteral("PRAGMA integrity_check;"), 15.0);
    if (integrity.status != 0 || integrity.text != QStringLiteral("ok")) return false;
    return runSql(path, QStringLiteral("VACUUM;"), 60.0).status == 0;
}

// Seconds since 2001-01-01 00:00:00 UTC, cut toward zero: the time base of
// the notification records.
std::int64_t referenceSeconds(const QDateTime& time) {
    constexpr double kReferenceEpoch = 978307200.0;
    // The milliseconds are divided as a double, so the cast does the cutting: 978307201500 ms
    // becomes 1.5 seconds after the base and gives 1.
    return static_cast<std::int64_t>(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0 - kReferenceEpoch);
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> parsePageCounts(const QString& output) {
    QList<std::int64_t> numbers;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (const auto number = wholeNumber(line)) numbers.append(*number);
    }
    if (numbers.size() != 2 || numbers[0] <= 0) return std::nullopt;
    return std::pair{numbers[0], numbers[1]};
}

OptimizeOutcome vacuumDatabases() {
    // One snapshot serves both the message about open apps and the skipping of their files, so the
    // two agree.
    const QSet<QString> running = runningBundleIdentifiers();
    QStringList openOwners;
    for (const DatabaseOwner& owner : {kMail, kMessages, kSafari}) {
        if (running.contains(QString::fromLatin1(owner.identifier))) openOwners.append(QString::fromLatin1(owner.name));
    }
    openOwners.sort();

    constexpr std::int64_t kLargestSize = 104857599;  // under 100 MiB
    int compacted = 0;
    for (const Database& database : databases()) {
        if (!itemExists(database.path) || running.contains(database.owner)) continue;
        // An unknown size is treated like one that is too large. The limit itself is allowed, so a
        // file of exactly 100 MiB, 104857600 bytes, is the first to be passed over.
        const auto size = itemSize(database.path);
        if (!size || *size > kLargestSize) continue;
        if (compact(database.path)) ++compacted;
    }
    if (compacted > 0) return OptimizeOutcome::applied(QStringLiteral("Compacted %1 databases").arg(compacted));
    // Open apps are mentioned only when nothing was compacted; a single success is reported as
    // applied even if other files were skipped.
    if (!openOwners.isEmpty()) {
        return OptimizeOutcome::skipped(QStringLiteral("Close these apps before database optimization: ") +
                                        openOwners.join(QStringLiteral(", ")));
    }
    return OptimizeOutcome::unchanged(QStringLiteral("Databases are already compact"));
}

OptimizeOutcome eraseQuarantine() {
    const QString path = homeItem(QStringLiteral("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2"));
    if (!itemExists(path)) return OptimizeOutcome::unchanged(QStringLiteral("No quarantine history"));
    const auto count =
        runSql(path, QStringLiteral("SELECT COUNT(*) FROM LSQuarantineEvent;"), 5.0);
    if (count.status != 0) return OptimizeOutcome::failed(QStringLiteral("Could not read quarantine history"));
    // Unreadable text, zero and negative counts all end here, before anything is written. The
    // count is kept for the final message, because the rows are gone by then.
    const auto records = wholeNumber(count.text);
    if (!records || *records <= 0)
        return OptimizeOutcome::unchanged(QStringLiteral("Quarantine history already empty"));
    // DELETE alone leaves the emptied pages inside the file; VACUUM rebuilds it without them.
    const auto erase =
        runSql(path, QStringLiteral("DELETE FROM LSQuarantineEvent; VACUUM;"), 10.0);
    if (erase.status != 0) return OptimizeOutcome::failed(erase.text);
    return OptimizeOutcome::applied(QStringLiteral("Removed %1 download records").arg(*records));
}

OptimizeOutcome trimNotifications() {
    QStringList candidates{homeItem(QStringLiteral("Library/Group Containers/group.com.apple.usernoted/db2/db"))};
    const auto userFolder =
        SystemCommand::run(QStringLiteral("/usr/bin/getconf"), {QStringLiteral("DARWIN_USER_DIR")}, 2.0);
    // Only a folder path from a run that worked: where the variable is
    // unknown, getconf prints its complaint instead and fails.
    if (userFolder.status == 0 && userFolder.text.startsWith(u'/'))
        candidates.append(userFolder.text + QStringLiteral("com.apple.notificationcenter/db2/db"));

    QString database;
    // The first existing candidate wins, so the group container's database is preferred to the one
    // in getconf's folder. That second path relies on the folder text ending in a slash, as none
    // is added.
    for (const QString& candidate : std::as_const(candidates)) {
        if (itemExists(candidate)) {
            database = candidate;
            break;
        }
    }
    if (database.isEmpty()) return OptimizeOutcome::unchanged(QStringLiteral("No notification database"));

    constexpr std::int64_t kSmallSize = 52428799;  // under 50 MiB
    const auto size = itemSize(database);
    // A database of exactly 50 MiB, 52428800 bytes, is already large enough to trim.
    if (!size || *size <= kSmallSize)
        return OptimizeOutcome::unchanged(QStringLiteral("Notification records are small"));

    constexpr std::int64_t kThirtyDays = 2592000;
    // The limit must use the records' own time base. If now is 60 days after its start, 5184000
    // seconds, the limit is 2592000, and a record delivered at that very second stays.
    const std::int64_t limit = referenceSeconds(now().addSecs(-kThirtyDays));
    const auto trim = runSql(database, QStringLiteral("DELETE FROM record WHERE delivered_date < %1; VACUUM;").arg(limit), 60.0);
    // A failed trim returns before the restart below, so the notification agent is signalled only
    // after a successful one. The result of that signal does not alter the outcome.
    if (trim.status != 0) return OptimizeOutcome::failed(trim.text);

    // The notification centre reopens the trimmed database when it restarts.
    SystemCommand::run(QStringLiteral("/bin/launchctl"),
                       {QStringLiteral("kill"), QStringLiteral("SIGTERM"),
                        QStringLiteral("gui/%1/com.apple.notificationcenterui.agent").arg(::getuid())},
                       5.0);
    return OptimizeOutcome::applied(QStringLiteral("Removed notification records older than 30 days"));
}

}  // namespace OptimizeTasks
