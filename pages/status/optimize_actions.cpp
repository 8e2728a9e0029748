/*
 * Runs the ticked maintenance tasks and the service restarts as background jobs and puts their
 * results into the workspace, where the pages pick them up. A run goes from the selection through
 * performOptimize to optimizeOutcomes, and the maintenance report is rebuilt right after. A
 * restart first waits as a pending confirmation, then runs killall and leaves its result in
 * maintenanceRepairs under the card's title. The functions handed over as background work capture
 * copies and not the object; the workspace is touched in the completion callbacks.
 */
#include "pages/status/optimize_actions.h"

#include "pages/status/optimize_texts.h"
#include "platform/home.h"
#include "services/monitor.h"
#include "services/operation_log.h"
#include "services/system_command.h"
#include "workspace/workspace_state.h"

#include <utility>

OptimizeRunner OptimizeRunner::real() {
    return {[](OptimizeTask task) { return Optimize::perform(task); },
            [](const QStringList& commands) { return Optimize::runAsAdmin(commands); }};
}

QHash<OptimizeTask, OptimizeOutcome> performOptimize(const QList<OptimizeTask>& tasks, const OptimizeRunner& runner) {
    QHash<OptimizeTask, OptimizeOutcome> outcomes;
    QList<OptimizeTask> commandTasks;
    QStringList commands;
    for (OptimizeTask task : tasks) {
        OptimizeResult result = runner.perform(task);
        // Stored at once, even for a task that hands in a command: this outcome stands when the
        // batch goes through.
        outcomes.insert(task, result.outcome);
        if (result.adminCommand) {
            commandTasks.append(task);
            commands.append(*result.adminCommand);
        }
    }
    // A returned message means the batch did not go through, and insert then replaces the outcomes
    // stored above. If A, B and C ran and B and C handed in commands, A keeps its outcome while B
    // and C become skipped.
    if (const std::optional<QString> message = runner.runAsAdmin(commands))
        for (OptimizeTask task : commandTasks) outcomes.insert(task, OptimizeOutcome::skipped(*message));

    QList<OperationLog::Entry> entries;
    std::int64_t applied = 0;
    // Walks the catalogue and not the hash, whose order is unspecified, and passes over tasks that
    // were not in this run.
    for (OptimizeTask task : allOptimizeTasks) {
        const auto found = outcomes.constFind(task);
        if (found == outcomes.constEnd()) continue;
        if (found->kind == OptimizeOutcome::Kind::applied) ++applied;
        entries.append(logEntry(task, *found));
    }
    // The lambda refers to the local list, so it must not be kept beyond this call.
    OperationLog::session(QStringLiteral("optimize"), applied, 0, [&entries] { return entries; });
    return outcomes;
}

const QList<ServiceCard>& serviceCards() {
    static const QList<ServiceCard> cards{
        {QStringLiteral("Spotlight"), QStringLiteral("magnifyingglass"), QStringLiteral("Spotlight"),
         QStringLiteral("Restart")},
        {QStringLiteral("Notifications"), QStringLiteral("bell"), QStringLiteral("NotificationCenter"),
         QStringLiteral("Restart")},
        {QStringLiteral("Clipboard sync"), QStringLiteral("doc.on.clipboard"), QStringLiteral("sharingd"),
         QStringLiteral("Restart")},
        {QStringLiteral("Keyboard input"), QStringLiteral("keyboard"), QStringLiteral("TextInputMenuAgent"),
         QStringLiteral("Restart")},
    };
    return cards;
}

OptimizeActions::OptimizeActions(Workspace& workspace, OptimizeRunner runner)
    : QObject(&workspace), workspace_(workspace), runner_(std::move(runner)) {
    setObjectName(QStringLiteral("optimizeActions"));
    workspace_.actions.runMaintenanceChecks = [this] { runMaintenanceChecks(); };
}

OptimizeActions* OptimizeActions::of(Workspace& workspace) {
    // The constructor makes the workspace the parent, so a search by type among its direct
    // children is enough. The result is null when there is no such child, and callers check for
    // that.
    return workspace.findChild<OptimizeActions*>(QString(), Qt::FindDirectChildrenOnly);
}

void OptimizeActions::runOptimize() {
    // The list is taken now: ticking boxes during the run changes nothing.
    QList<OptimizeTask> tasks;
    // Filtering the catalogue by this set gives the run a fixed order, which a QSet does not have.
    const QSet<OptimizeTask> selection = workspace_.optimizeSelection();
    for (OptimizeTask task : allOptimizeTasks)
        if (selection.contains(task)) tasks.append(task);
    workspace_.doWork([tasks, runner = runner_] { return performOptimize(tasks, runner); },
                      [this](QHash<OptimizeTask, OptimizeOutcome> outcomes) {
                          workspace_.optimizeOutcomes.set(std::move(outcomes));
                          runMaintenanceChecks();
                      });
}

void OptimizeActions::runMaintenanceChecks() {
    const std::optional<SystemSample>& sample = workspace_.monitor.sample();
    if (!sample) return;
    workspace_.maintenanceReport.set(maintenanceReport(*sample));
}

void OptimizeActions::confirmRestart(const ServiceCard& card) {
    // The callback holds its own copy of the card, because the confirmation may come long after
    // the caller's reference is gone.
    workspace_.pending.set(Review::make(card.action + u'?',
                                        QStringLiteral("macOS may briefly interrupt this feature while the service "
                                                       "restarts."),
                                        QStringLiteral("Restart"), [this, card] { restart(card); }));
}

void OptimizeActions::restart(const ServiceCard& card) {
    const QString user = platform::loginName();
    workspace_.doWork(
        [user, process = card.process] {
            return SystemCommand::run(QStringLiteral("/usr/bin/killall"),
                                      {QStringLiteral("-TERM"), QStringLiteral("-u"), user, process}, 5.0);
        },
        [this, title = card.title](const SystemCommand::Output& output) {
            // Copy, change, set: the results of the other cards stay while this title's entry is
            // replaced.
            QHash<QString, QString> repairs = workspace_.maintenanceRepairs();
            if (output.status == 0) {
                repairs.insert(title, QStringLiteral("Refreshed"));
                workspace_.maintenanceRepairs.set(std::move(repairs));
            } else {
                // The card gets a fixed sentence, and what the command itself printed goes to the
                // status line.
                repairs.insert(title, QStringLiteral("Could not restart the service."));
                workspace_.maintenanceRepairs.set(std::move(repairs));
                workspace_.statusLine.set(output.text);
            }
        });
}
