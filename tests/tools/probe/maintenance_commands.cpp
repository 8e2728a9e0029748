/*
 * Lists the optimize tasks and performs chosen ones, printing one JSON line per task. Performing
 * has two phases: the names are first turned into tasks, then the tasks run in the order given. A
 * command that needs root is printed with the outcome and left to the reader.
 */
#include "tests/tools/probe/commands.h"

#include "maintenance/optimize_task.h"
#include "maintenance/task_environment.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace probe {

namespace {

QString kindName(OptimizeOutcome::Kind kind) { return logAction(kind).toLower(); }

// optimize-tasks: the catalogue, one line per task in catalogue order.
int optimizeTasksCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("optimize-tasks takes no arguments"));
    // Raised before it is printed, so numbering starts at 1 and follows catalogue order.
    int number = 0;
    for (const OptimizeTask task : allOptimizeTasks) {
        printJson({
            {QStringLiteral("number"), ++number},
            {QStringLiteral("task"), rawValue(task)},
            {QStringLiteral("title"), title(task)},
            {QStringLiteral("needsAdmin"), needsAdmin(task)},
            {QStringLiteral("group"), rawValue(group(task))},
        });
    }
    return 0;
}

// optimize-perform TASK...: performs the tasks for real, in the home folder
// of HOME, and prints each outcome with the root command it hands back. The
// root commands are never run.
int optimizePerformCommand(const QStringList& arguments) {
    QStringList names = arguments;
    // --pressure counts only as the first argument. Its level is set before the tasks are looked
    // up and stays in force for those that run; mid(2) then leaves just the names.
    if (names.size() >= 2 && names[0] == QStringLiteral("--pressure")) {
        bool ok = false;
        const int level = names[1].toInt(&ok);
        if (!ok || level < 0) return usageError(QStringLiteral("--pressure needs a level (1, 2 or 4)"));
        OptimizeTasks::testing::setMemoryPressure(level);
        names = names.mid(2);
    }
    if (names.isEmpty()) return usageError(QStringLiteral("optimize-perform: one or more task names, or all"));
    QList<OptimizeTask> tasks;
    // "all" has this meaning only when it stands alone; beside other names it is looked up like a
    // task name.
    if (names == QStringList{QStringLiteral("all")}) {
        tasks = QList<OptimizeTask>(allOptimizeTasks.begin(), allOptimizeTasks.end());
    } else {
        for (const QString& name : std::as_const(names)) {
            const auto task = fromRaw<OptimizeTask>(name);
            // An unknown name ends the command before the first task runs, so a typing error in
            // the last name doesn't leave the earlier tasks done.
            if (!task) return usageError(QStringLiteral("no task named %1").arg(name));
            tasks.append(*task);
        }
    }
    // A name given twice is performed twice, since the list isn't reduced.
    for (const OptimizeTask task : std::as_const(tasks)) {
        const OptimizeResult result = Optimize::perform(task);
        // Each line is printed once its task has finished. The status stays 0 whatever the
        // outcome, so a caller has to read the outcome field.
        printJson({
            {QStringLiteral("task"), rawValue(task)},
            {QStringLiteral("outcome"), kindName(result.outcome.kind)},
            {QStringLiteral("message"), result.outcome.message},
            {QStringLiteral("adminCommand"), result.adminCommand ? QJsonValue(*result.adminCommand) : QJsonValue()},
        });
    }
    return 0;
}

}  // namespace

void addMaintenanceCommands(std::vector<Command>& commands) {
    commands.push_back({"optimize-tasks", "", optimizeTasksCommand});
    commands.push_back({"optimize-perform",
                        "[--pressure N] TASK... | all   (acts on $HOME; root commands are only printed)",
                        optimizePerformCommand});
}

}  // namespace probe
