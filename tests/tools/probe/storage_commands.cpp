/*
 * Exposes the disk-storage services as probe subcommands that answer in JSON. Paths from the
 * command line are made absolute before a service sees them, and reports from different services
 * pass through the same printing helpers, so they share one format. The validate and trash
 * commands parse alike and build their entries from the items as they are on disk at that moment.
 * Bad arguments end in usageError(), and analyze also returns 1 when the service reports an error.
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/json_text.h"

#include "services/byte_count.h"
#include "services/storage_ai.h"
#include "services/storage_reports.h"
#include "services/storage_trash.h"

#include <QFileInfo>

#include <cmath>

namespace probe {

namespace {

// All values go into one arg() call, which fills the places in a single pass, so a file named "%4"
// stays as it is. "bytes" is the exact number, "size" the readable text, with a "+" inside its
// quotes when the measurement is partial.
QString entryJson(const DiskEntry& entry) {
    return QStringLiteral(
               "{\"url\":%1,\"name\":%2,\"group\":%3,\"bytes\":%4,\"size\":%5,\"partial\":%6,\"isDirectory\":%7}")
        .arg(jsonString(entry.url), jsonString(entry.name), jsonString(entry.group), QString::number(entry.bytes),
             jsonString(ByteCount::file(entry.bytes) + (entry.partial ? QStringLiteral("+") : QString())),
             jsonBool(entry.partial), jsonBool(entry.isDirectory));
}

QString entriesJson(const QList<DiskEntry>& entries) {
    QStringList items;
    for (const DiskEntry& entry : entries) items.append(entryJson(entry));
    return u'[' + items.join(u',') + u']';
}

// One arg() call again, because the entries' JSON can contain percent signs from file names.
void printReport(const DiskReport& report) {
    printLine(QStringLiteral("{\"entries\":%1,\"skipped\":%2,\"limitReached\":%3}")
                  .arg(entriesJson(report.entries), QString::number(report.skipped), jsonBool(report.limitReached)));
}

// Works from the current folder and doesn't follow symbolic links, so a link given as an argument
// is passed on as the link itself.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// The match is exact, including case; an unknown name gives no mode, which the callers turn into a
// usage error.
std::optional<Storage::TrashMode> modeNamed(const QString& name) {
    if (name == QStringLiteral("analysis")) return Storage::TrashMode::analysis;
    if (name == QStringLiteral("bundle")) return Storage::TrashMode::bundle;
    if (name == QStringLiteral("leftover")) return Storage::TrashMode::leftover;
    if (name == QStringLiteral("conversation")) return Storage::TrashMode::conversation;
    return std::nullopt;
}

// PATH... --mode M: the paths and the mode.
std::optional<std::pair<QStringList, Storage::TrashMode>> pathsAndMode(const QStringList& arguments) {
    // --mode may stand anywhere, and the last one counts, even if its name is unknown. In /tmp, `a
    // --mode bundle b` gives /tmp/a and /tmp/b with the mode bundle.
    QStringList paths;
    std::optional<Storage::TrashMode> mode;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--mode") && i + 1 < arguments.size())
            mode = modeNamed(arguments[++i]);
        else
            paths.append(absolute(arguments[i]));
    }
    // A missing mode, an unknown mode and an empty path list are all refused alike, so the callers
    // need one check.
    if (!mode || paths.isEmpty()) return std::nullopt;
    return std::make_pair(paths, *mode);
}

// An entry as a listing would record it now: the item's identity is read
// at once, so the checks prove the item as it stands.
DiskEntry entryNow(const QString& path) {
    // The group, the size and the flags keep their defaults; only the path, the name and the
    // identity are filled in.
    DiskEntry entry;
    entry.url = path;
    entry.name = Storage::lastPathComponent(path);
    entry.identity = FileIdentity::read(path);
    return entry;
}

int analyzeCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("analyze PATH"));
    const Storage::AnalyzeResult result = Storage::analyze(absolute(arguments[0]));
    // A service error is printed as JSON too, and only the return value of 1 sets it apart from a
    // report for a script.
    if (result.error) {
        printLine(QStringLiteral("{\"error\":%1,\"code\":%2}")
                      .arg(jsonString(result.error->description), QString::number(result.error->code)));
        return 1;
    }
    printReport(result.report);
    return 0;
}

int largeFilesCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("large-files PATH"));
    printLine(entriesJson(Storage::largeFiles(absolute(arguments[0]))));
    return 0;
}

int overviewCommand(const QStringList& arguments) {
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0] != QStringLiteral("--refresh")))
        return usageError(QStringLiteral("overview [--refresh]"));
    // The check above lets through nothing but --refresh, so having an argument at all means a
    // refresh.
    printReport(Storage::overview(!arguments.isEmpty()));
    return 0;
}

int duCommand(const QStringList& arguments) {
    // Seconds to wait when --timeout is absent. A given value must be finite, so "inf" can't ask
    // for an endless wait.
    double timeout = 60;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--timeout") && i + 1 < arguments.size()) {
            bool ok = false;
            timeout = arguments[++i].toDouble(&ok);
            if (!ok || !std::isfinite(timeout)) return usageError(QStringLiteral("--timeout needs seconds"));
        } else if (path.isEmpty()) {
            path = absolute(arguments[i]);
        } else {
            return usageError(QStringLiteral("du: one path only"));
        }
    }
    if (path.isEmpty()) return usageError(QStringLiteral("du [--timeout S] PATH"));
    const auto size = Storage::du(path, timeout);
    // No size counts as an answer here, not as a failure: null is printed and the command returns
    // 0.
    if (!size) {
        printLine(QStringLiteral("null"));
        return 0;
    }
    printLine(QStringLiteral("{\"bytes\":%1,\"incomplete\":%2}").arg(size->bytes).arg(jsonBool(size->incomplete)));
    return 0;
}

int aiDataCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("ai-data"));
    printReport(Storage::aiData());
    return 0;
}

int conversationsCommand(const QStringList& arguments) {
    int days = 90;
    // Only the exact pair is accepted; `--days` alone falls to the usage error below. Zero days is
    // allowed, a negative count is not.
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("--days")) {
        bool ok = false;
        days = arguments[1].toInt(&ok);
        if (!ok || days < 0) return usageError(QStringLiteral("--days needs a number of days"));
    } else if (!arguments.isEmpty()) {
        return usageError(QStringLiteral("conversations [--days N]"));
    }
    printReport(Storage::archivedConversations(days));
    return 0;
}

int validateCommand(const QStringList& arguments) {
    const auto parsed = pathsAndMode(arguments);
    if (!parsed) return usageError(QStringLiteral("validate PATH... --mode analysis|bundle|leftover|conversation"));
    QStringList results;
    // The results keep the order of the paths, with null for an item that passes, so a test
    // matches them by position: [null,"..."] means that only the second was refused.
    for (const QString& path : parsed->first) {
        const std::optional<StorageError> error = Storage::validate(entryNow(path), parsed->second);
        results.append(error ? jsonString(description(*error)) : QStringLiteral("null"));
    }
    printLine(u'[' + results.join(u',') + u']');
    return 0;
}

int trashCommand(const QStringList& arguments) {
    const auto parsed = pathsAndMode(arguments);
    if (!parsed) return usageError(QStringLiteral("trash PATH... --mode analysis|bundle|leftover|conversation"));
    QList<DiskEntry> entries;
    // The identities of all items are read before the first is handed over, and the whole list
    // goes to the service in one call.
    for (const QString& path : parsed->first) entries.append(entryNow(path));
    const OperationResult result = Storage::trash(entries, parsed->second);
    QStringList failures;
    for (const QString& failure : result.failures) failures.append(jsonString(failure));
    // Items that fail are listed in "failures" and the command still returns 0, so a caller has to
    // read the JSON to learn the outcome.
    printLine(QStringLiteral("{\"completed\":%1,\"failures\":[%2],\"message\":%3}")
                  .arg(QString::number(result.completed), failures.join(u','), jsonString(result.message())));
    return 0;
}

}  // namespace

// The mode names in the last two usage texts repeat those in modeNamed() and in the handlers' own
// messages; a new mode has to be added in each place.
void addStorageCommands(std::vector<Command>& commands) {
    commands.push_back({"analyze", "PATH", analyzeCommand});
    commands.push_back({"large-files", "PATH", largeFilesCommand});
    commands.push_back({"overview", "[--refresh]", overviewCommand});
    commands.push_back({"du", "[--timeout S] PATH", duCommand});
    commands.push_back({"ai-data", "", aiDataCommand});
    commands.push_back({"conversations", "[--days N]", conversationsCommand});
    commands.push_back({"validate", "PATH... --mode analysis|bundle|leftover|conversation", validateCommand});
    commands.push_back({"trash", "PATH... --mode analysis|bundle|leftover|conversation", trashCommand});
}

}  // namespace probe
