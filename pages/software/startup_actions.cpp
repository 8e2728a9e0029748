#include "pages/software/software_actions.h"

#include "pages/software/startup_list.h"
#include "platform/trash.h"
#include "services/launch_agents.h"
#include "workspace/review.h"
#include "workspace/workspace_state.h"

#include <QPointer>

void SoftwareActions::loadStartup() {
    Workspace& ws = workspace_;
    ws.doWork([] { return StartupRecord::discover(); },
              [&ws](QList<StartupRecord> records) { ws.startup.set(std::move(records)); });
}

void SoftwareActions::removeStartup(const StartupRecord& record) {
    Workspace& ws = workspace_;
    QPointer<SoftwareActions> self(this);
    ws.pending.set(Review::make(
        StartupList::removalTitle(record), StartupList::removalMessage(), QStringLiteral("Move to Trash"),
        [self, &ws, record] {
            if (!self) return;
            ws.doWork(
                [record] {
                    // Unloading is best effort: the file goes to the Trash
                    // whether or not the agent was loaded.
                    LaunchAgents::bootOut({record.path});
                    const platform::TrashMove move = platform::moveToTrash(record.path);
                    return move.moved ? StartupList::movedText(record) : move.error;
                },
                [self, &ws](const QString& outcome) {
                    if (!self) return;
                    // The reload starts first, since starting a job clears
                    // the status line; the outcome then stays through it.
                    if (!ws.busy()) {
                        ws.loadedStartup.set(true);
                        self->loadStartup();
                    }
                    ws.statusLine.set(outcome);
                });
        }));
}
