/*
 * Turns calls into the services into subcommands of the probe, so that a test can drive them from
 * a shell. Each handler checks its arguments first, ending in usageError() when they don't fit,
 * then hands them to a service and returns 0. What a service answers goes out through printLine()
 * as JSON or plain lines, while the two log commands print nothing themselves. finder-sort and
 * oplog-session also read standard input to its end. The handlers share no state and are reached
 * through the table that addServicesCommands() extends.
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/json_text.h"

#include "services/byte_count.h"
#include "services/finder_order.h"
#include "services/operation_log.h"
#include "services/storage.h"
#include "services/system_command.h"
#include "services/whitelist.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

namespace probe {

namespace {

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// run [--timeout S] -- PATH ARG...
int runCommand(const QStringList& arguments) {
    // Stays empty unless --timeout is given, so the service can tell "no limit asked for" from a
    // number.
    std::optional<double> timeout;
    qsizetype i = 0;
    while (i < arguments.size() && arguments[i] != QStringLiteral("--")) {
        if (arguments[i] == QStringLiteral("--timeout") && i + 1 < arguments.size()) {
            timeout = parseNumber(arguments[i + 1]);
            if (!timeout) return usageError(QStringLiteral("--timeout needs seconds"));
            i += 2;
        } else {
            return usageError(QStringLiteral("run: unexpected %1").arg(arguments[i]));
        }
    }
    // Catches both a missing "--", where i equals the size, and one with nothing behind it. For
    // `--timeout 5 -- /bin/ls -l` the loop stops at i = 2, the path is argument 3 and mid(4) holds
    // "-l".
    if (i + 1 >= arguments.size()) return usageError(QStringLiteral("run: no program after --"));
    const QString path = arguments[i + 1];
    const auto output = SystemCommand::run(path, arguments.mid(i + 2), timeout);
    // The text goes in last, so a "%1" or "%2" in the program's output isn't taken for a
    // placeholder. The program's status is only reported here; the probe itself returns 0 whatever
    // it was.
    printLine(QStringLiteral("{\"status\":%1,\"text\":%2}").arg(output.status).arg(jsonString(output.text)));
    return 0;
}

// measure [--files N] [--seconds S] [--exclusive] PATH
int measureCommand(const QStringList& arguments) {
    // Without the options the budget is made from the largest count and an infinite time.
    std::int64_t files = std::numeric_limits<std::int64_t>::max();
    double seconds = std::numeric_limits<double>::infinity();
    bool exclusive = false;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--files") && i + 1 < arguments.size()) {
            bool ok = false;
            files = arguments[++i].toLongLong(&ok);
            if (!ok) return usageError(QStringLiteral("--files needs a count"));
        } else if (argument == QStringLiteral("--seconds") && i + 1 < arguments.size()) {
            const auto value = parseNumber(arguments[++i]);
            if (!value) return usageError(QStringLiteral("--seconds needs seconds"));
            seconds = *value;
        } else if (argument == QStringLiteral("--exclusive")) {
            exclusive = true;
        } else if (path.isEmpty()) {
            path = argument;
        } else {
            return usageError(QStringLiteral("measure: one path only"));
        }
    }
    if (path.isEmpty()) return usageError(QStringLiteral("measure: no path"));
    // Kept in a variable because its file count is printed after the measurement, as filesLeft.
    Storage::Budget budget = Storage::Budget::make(files, seconds);
    const auto entry = Storage::measure(path, QStringLiteral("probe"), budget, exclusive);
    // Without an entry the bytes are null and partial is false; the && keeps the empty optional
    // from being read.
    printLine(QStringLiteral("{\"bytes\":%1,\"partial\":%2,\"filesLeft\":%3}")
                  .arg(entry ? QString::number(entry->bytes) : QStringLiteral("null"))
                  .arg(jsonBool(entry && entry->partial))
                  .arg(budget.files));
    return 0;
}

// Prints as it goes: `bytes 1000 x` writes the line for 1000 before it fails on x. A number too
// large for 64 bits is refused like a word.
int bytesCommand(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        bool ok = false;
        const std::int64_t value = argument.toLongLong(&ok);
        if (!ok) return usageError(QStringLiteral("bytes: %1 is no number").arg(argument));
        printLine(ByteCount::file(value));
    }
    return 0;
}

int finderSortCommand(const QStringList&) {
    QTextStream input(stdin);
    input.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    QString line;
    while (input.readLineInto(&line)) lines.append(line);
    // The stable sort leaves lines that compare as equal in their input order, so the output is
    // the same on each run.
    std::stable_sort(lines.begin(), lines.end(), FinderOrder::less);
    for (const QString& sorted : lines) printLine(sorted);
    return 0;
}

// The patterns are fetched once and used for all paths. The answers form one array in argument
// order; with no path it is [].
int whitelistCommand(const QStringList& arguments) {
    const QStringList patterns = TirnWhitelist::patterns();
    QStringList values;
    for (const QString& path : arguments) values.append(jsonBool(TirnWhitelist::protects(path, patterns)));
    printLine(u'[' + values.join(u',') + u']');
    return 0;
}

int oplogCommand(const QStringList& arguments) {
    if (arguments.size() < 3 || arguments.size() > 4)
        return usageError(QStringLiteral("oplog SOURCE ACTION PATH [DETAIL]"));
    // Each call logs a single entry under a run id of its own. value(3) gives an empty detail when
    // only three arguments came, where arguments[3] would be out of range.
    OperationLog::write(arguments[0], OperationLog::makeRunId(),
                        {{arguments[1], arguments[2], arguments.value(3)}});
    return 0;
}

// oplog-session SOURCE --items N --bytes B; the entries come from standard
// input, one "ACTION<TAB>PATH[<TAB>DETAIL]" a line.
int oplogSessionCommand(const QStringList& arguments) {
    // The options have fixed places: for `clean --items 2 --bytes 500` the counts are arguments 2
    // and 4.
    if (arguments.size() != 5 || arguments[1] != QStringLiteral("--items") || arguments[3] != QStringLiteral("--bytes"))
        return usageError(QStringLiteral("oplog-session SOURCE --items N --bytes B"));
    bool itemsOk = false;
    bool bytesOk = false;
    const std::int64_t items = arguments[2].toLongLong(&itemsOk);
    const std::int64_t bytes = arguments[4].toLongLong(&bytesOk);
    if (!itemsOk || !bytesOk) return usageError(QStringLiteral("oplog-session: counts must be numbers"));
    // Standard input is read inside this function, so when session() calls it decides when the
    // entries are consumed.
    OperationLog::session(arguments[0], items, bytes, [] {
        QList<OperationLog::Entry> entries;
        QTextStream input(stdin);
        input.setEncoding(QStringConverter::Utf8);
        QString line;
        while (input.readLineInto(&line)) {
            const QStringList fields = line.split(u'\t');
            // A line without a tab, a blank one included, is dropped. Tabs after the second belong
            // to the detail: A, P, x and y joined by tabs give action A, path P and a detail of x,
            // tab, y.
            if (fields.size() >= 2) entries.append({fields[0], fields[1], fields.mid(2).join(u'\t')});
        }
        return entries;
    });
    return 0;
}

}  // namespace

// Appends to the given list, so commands already in it stay. Each row holds the name, the usage
// text and the handler; the usage text is separate from the handler's parsing and must be changed
// along with it.
void addServicesCommands(std::vector<Command>& commands) {
    commands.push_back({"run", "[--timeout S] -- PATH ARG...", runCommand});
    commands.push_back({"measure", "[--files N] [--seconds S] [--exclusive] PATH", measureCommand});
    commands.push_back({"bytes", "N...", bytesCommand});
    commands.push_back({"finder-sort", "(lines on standard input)", finderSortCommand});
    commands.push_back({"whitelist", "PATH...", whitelistCommand});
    commands.push_back({"oplog", "SOURCE ACTION PATH [DETAIL]", oplogCommand});
    commands.push_back({"oplog-session", "SOURCE --items N --bytes B (entries on standard input)", oplogSessionCommand});
}

}  // namespace probe
