#include "maintenance/task_behaviours.h"

#include <QRegularExpression>

namespace OptimizeTasks {

namespace {

// Walks a shell command line as /bin/sh reads its quoting, calling `cut` at
// every control operator outside quotes. `cut` gets the operator's position
// and length and says whether to cut there.
template <typename Cut>
QStringList splitLine(const QString& line, Cut cut) {
    QStringList pieces;
    qsizetype start = 0;
    enum class Quote { none, single, twin } quote = Quote::none;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote == Quote::single) {
            if (c == u'\'') quote = Quote::none;
            continue;
        }
        if (c == u'\\') {
            ++i;  // the next character is taken literally
            continue;
        }
        if (quote == Quote::twin) {
            if (c == u'"') quote = Quote::none;
            continue;
        }
        if (c == u'\'') {
            quote = Quote::single;
            continue;
        }
        if (c == u'"') {
            quote = Quote::twin;
            continue;
        }
        qsizetype length = 0;
        if (c == u';' || c == u'\n') {
            length = 1;
        } else if (c == u'&' || c == u'|') {
            length = i + 1 < line.size() && line[i + 1] == c ? 2 : 1;
        }
        if (length == 0) continue;
        if (cut(c)) {
            pieces.append(line.mid(start, i - start));
            start = i + length;
        }
        i += length - 1;
    }
    pieces.append(line.mid(start));
    QStringList commands;
    for (const QString& piece : std::as_const(pieces)) {
        if (!piece.trimmed().isEmpty()) commands.append(piece.trimmed());
    }
    return commands;
}

// The first word of a simple command with its quotes taken away, so that a
// quoted program path containing blanks is read whole.
QString firstWord(const QString& command) {
    QString word;
    enum class Quote { none, single, twin } quote = Quote::none;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quote == Quote::single) {
            if (c == u'\'') {
                quote = Quote::none;
            } else {
                word.append(c);
            }
        } else if (quote == Quote::twin) {
            if (c == u'"') {
                quote = Quote::none;
            } else if (c == u'\\' && i + 1 < command.size() && QStringLiteral("\"\\$`").contains(command[i + 1])) {
                word.append(command[++i]);
            } else {
                word.append(c);
            }
        } else if (c.isSpace()) {
            if (!word.isEmpty()) break;
        } else if (c == u'\\') {
            if (i + 1 < command.size()) word.append(command[++i]);
        } else if (c == u'\'') {
            quote = Quote::single;
        } else if (c == u'"') {
            quote = Quote::twin;
        } else {
            word.append(c);
        }
    }
    return word;
}

QString markerTag(const QString& nonce) { return QStringLiteral("velmoret-batch-") + nonce; }

}  // namespace

QStringList commandPrograms(const QString& line) {
    QStringList programs;
    for (const QString& command : splitLine(line, [](QChar) { return true; })) {
        const QString program = firstWord(command);
        if (!program.isEmpty()) programs.append(program);
    }
    return programs;
}

QStringList sequentialCommands(const QString& line) {
    return splitLine(line, [](QChar op) { return op == u';' || op == u'\n'; });
}

QString adminScript(const QStringList& commands, const QString& nonce) {
    // Each task's line runs in a subshell of its own, so that nothing it does
    // to the shell's state reaches the bookkeeping here. Inside it, every
    // command runs and the first failure's status is kept. The marker after
    // each line carries this run's nonce: no command's output can forge it.
    QString script = QStringLiteral("s=0\n");
    for (qsizetype index = 0; index < commands.size(); ++index) {
        script += QStringLiteral("(\nr=0\n");
        for (const QString& command : sequentialCommands(commands[index]))
            script += QStringLiteral("{ ") + command + QStringLiteral("\n} || { c=$?; [ \"$r\" -ne 0 ] || r=$c; }\n");
        script += QStringLiteral("exit \"$r\"\n)\nc=$?\n");
        script += QStringLiteral("printf '\\n%s %s %s\\n' '%1' %2 \"$c\"\n").arg(markerTag(nonce)).arg(index);
        script += QStringLiteral("[ \"$c\" -eq 0 ] || s=1\n");
    }
    script += QStringLiteral("exit \"$s\"\n");
    return script;
}

AdminBatchResult readAdminBatch(const QString& output, int status, qsizetype commandCount, const QString& nonce) {
    const QString notGiven = QStringLiteral("Administrator approval was not given.");
    const QRegularExpression marker(QStringLiteral("^%1 (\\d+) (\\d+)$").arg(QRegularExpression::escape(markerTag(nonce))));

    QList<std::optional<int>> statuses(commandCount);
    QStringList outputs(commandCount);
    QStringList pending;
    qsizetype expected = 0;
    for (const QString& line : output.split(u'\n')) {
        const QRegularExpressionMatch match = marker.match(line);
        // Markers come in order, one per command; anything else is output.
        if (match.hasMatch() && match.captured(1).toLongLong() == expected && expected < commandCount) {
            statuses[expected] = match.captured(2).toInt();
            outputs[expected] = pending.join(u'\n').trimmed();
            pending.clear();
            ++expected;
            continue;
        }
        pending.append(line);
    }
    const QString rest = pending.join(u'\n').trimmed();

    AdminBatchResult result;
    result.failures.resize(commandCount);
    // What is said of the commands that never reported: the launcher's own
    // words (a dismissed prompt, a refusal), else the fixed text.
    const QString unreported = rest.isEmpty() ? notGiven : rest;
    for (qsizetype index = 0; index < commandCount; ++index) {
        if (!statuses[index]) {
            result.failures[index] = unreported;
        } else if (*statuses[index] != 0) {
            result.failures[index] = outputs[index].isEmpty() ? notGiven : outputs[index];
        }
    }
    for (const auto& failure : std::as_const(result.failures)) {
        if (failure) {
            result.message = *failure;
            break;
        }
    }
    if (!result.message && status != 0) result.message = unreported;
    return result;
}

}  // namespace OptimizeTasks
