#include "maintenance/optimize_task.h"
#include "maintenance/task_behaviours.h"

#include "services/admin_shell.h"

#include <cerrno>
#include <cstring>

namespace OptimizeTasks {

QStringList commandPrograms(const QString& line) {
    QStringList programs;
    for (const QString& command : line.split(u';')) {
        const QString words = command.trimmed();
        if (words.isEmpty()) continue;
        qsizetype end = 0;
        while (end < words.size() && !words[end].isSpace()) ++end;
        programs.append(words.left(end));
    }
    return programs;
}

}  // namespace OptimizeTasks

namespace Optimize {

std::optional<QString> runAsAdmin(const QStringList& commands) {
    if (commands.isEmpty()) return std::nullopt;
    const QString line = commands.join(QStringLiteral("; "));

    QStringList programs;
    for (const QString& command : commands) {
        for (const QString& program : OptimizeTasks::commandPrograms(command)) {
            if (!programs.contains(program)) programs.append(program);
        }
    }
    // A batch that cannot work is not offered to the prompt. Its message is
    // what the shell would have said of each missing program.
    const QStringList missing = AdminShell::missingPrograms(programs);
    if (!missing.isEmpty()) {
        QStringList lines;
        for (const QString& program : missing)
            lines.append(program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
        return lines.join(u'\n');
    }

    // Later commands run even when an earlier one fails; the batch's status
    // is the last command's.
    const SystemCommand::Output output = AdminShell::run(line, {}, 900.0);
    if (output.status == 0) return std::nullopt;
    if (!output.text.isEmpty()) return output.text;
    return QStringLiteral("Administrator approval was not given.");
}

}  // namespace Optimize
