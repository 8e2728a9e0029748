#pragma once

#include "maintenance/optimize_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Workspace;

// The two calls a run makes into the maintenance tasks; tests put their own
// in place of the real tasks.
struct OptimizeRunner {
    std::function<OptimizeResult(OptimizeTask)> perform;
    std::function<std::optional<QString>(const QStringList&)> runAsAdmin;

    // Optimize::perform and Optimize::runAsAdmin.
    static OptimizeRunner real();
};

// Runs `tasks` one after another, then the commands the root tasks handed
// in as one administrator batch. When the batch fails or is refused, every
// task that handed in a command is skipped with its message; the others
// keep their own outcome. Writes the run as one "optimize" session of the
// operations log, entries in catalogue order, its items the applied ones.
// Blocks; never on the GUI thread.
QHash<OptimizeTask, OptimizeOutcome> performOptimize(const QList<OptimizeTask>& tasks, const OptimizeRunner& runner);

// One service restart card: its title (the key of its result), the process
// it restarts, and the button text.
struct ServiceCard {
    QString title;
    QString icon;
    QString process;
    QString action;
};
const QList<ServiceCard>& serviceCards();

// The Optimize page's work, a child of the workspace so that a run goes on
// while another page shows and its outcomes land in the window state.
class OptimizeActions : public QObject {
    Q_OBJECT

public:
    // Installs `actions.runMaintenanceChecks`.
    explicit OptimizeActions(Workspace& workspace, OptimizeRunner runner = OptimizeRunner::real());

    // The actions of the workspace, when it has them.
    static OptimizeActions* of(Workspace& workspace);

    // Runs the ticked tasks as one background job; nothing while a job runs.
    void runOptimize();
    // Fills the report lines from the monitor's sample; keeps them without one.
    void runMaintenanceChecks();
    // Raises the confirmation of a card's restart.
    void confirmRestart(const ServiceCard& card);
    // Ends the user's own process of the card's name with SIGTERM through
    // killall, as a background job; nothing while a job runs.
    void restart(const ServiceCard& card);

private:
    Workspace& workspace_;
    OptimizeRunner runner_;
};
