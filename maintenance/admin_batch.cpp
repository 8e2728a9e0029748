#include "maintenance/optimize_task.h"
#include "maintenance/task_behaviours.h"

#include "services/admin_shell.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace Optimize {

namespace {

// 128 random bits in hex, made afresh for every batch.
QString freshNonce() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString nonce;
    for (const quint32 word : words) nonce += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return nonce;
}

QString missingLine(const QString& program) {
    return program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
}

}  // namespace

AdminBatchResult runAdminBatch(const QStringList& commands) {
    AdminBatchResult result;
    if (commands.isEmpty()) return result;

    // A batch that cannot work is not offered to the prompt. Each command is
    // told of its own missing programs, in the words the shell would use;
    // the batch's message names them all.
    QStringList allMissing;
    QList<QStringList> missingOf;
    for (const QString& command : commands) {
        QStringList own;
        for (const QString& program : AdminShell::missingPrograms(OptimizeTasks::commandPrograms(command))) {
            if (!own.contains(program)) own.append(program);
            if (!allMissing.contains(program)) allMissing.append(program);
        }
        missingOf.append(own);
    }
    if (!allMissing.isEmpty()) {
        QStringList lines;
        for (const QString& program : std::as_const(allMissing)) lines.append(missingLine(program));
        result.message = lines.join(u'\n');
        for (const QStringList& own : std::as_const(missingOf)) {
            if (own.isEmpty()) {
                // Nothing of its own is missing, but it did not run either.
                result.failures.append(result.message);
                continue;
            }
            QStringList ownLines;
            for (const QString& program : own) ownLines.append(missingLine(program));
            result.failures.append(ownLines.join(u'\n'));
        }
        return result;
    }

    const QString nonce = freshNonce();
    const SystemCommand::Output output = AdminShell::run(OptimizeTasks::adminScript(commands, nonce), {}, 900.0);
    return OptimizeTasks::readAdminBatch(output.text, output.status, commands.size(), nonce);
}

std::optional<QString> runAsAdmin(const QStringList& commands) { return runAdminBatch(commands).message; }

}  // namespace Optimize
