/*
 * Builds the Status page once and then refills it from the monitor it refers to. The constructor
 * lays out two sibling widgets, a waiting line and the content, and redraw shows exactly one of
 * them, depending on whether the monitor holds a sample. Later refreshes take one path:
 * sampleChanged calls redraw, which hands the sample to the health card, the readings and the
 * process table. The workspace constructor adds only the reset of that table.
 */
#include "pages/status/status_dashboard.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "pages/status/process_panel.h"
#include "pages/status/status_cards.h"
#include "platform/machine_readings.h"
#include "services/monitor.h"
#include "workspace/busy_indicator.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Delegating first means processes_ already exists by the time the lambda can run.
StatusDashboard::StatusDashboard(Workspace& workspace, QWidget* parent) : StatusDashboard(workspace.monitor, parent) {
    // The page keeps its widget for the window's life: opening it again
    // starts the table from its defaults.
    connect(&workspace, &Workspace::changed, this, [this, &workspace](WorkspaceField field) {
        // Leaving for another page changes the same field, so the second test is needed to reset
        // the table only on arrival.
        if (field == WorkspaceField::page && workspace.page() == Page::status) processes_->reset();
    });
}

StatusDashboard::StatusDashboard(Monitor& monitor, QWidget* parent) : QWidget(parent), monitor_(monitor) {
    setObjectName(QStringLiteral("statusDashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    waiting_ = new QWidget;
    waiting_->setObjectName(QStringLiteral("status.waiting"));
    auto* waitingColumn = new QVBoxLayout(waiting_);
    waitingColumn->setContentsMargins(32, 32, 32, 32);
    waitingColumn->setSpacing(8);
    waitingColumn->addWidget(new BusyIndicator(Kestrin::copy), 0, Qt::AlignLeading);
    waitingColumn->addWidget(new KestrinText(QStringLiteral("Reading CPU, memory, disk and network…"),
                                             Kestrin::font(Kestrin::Family::geist, 13), Kestrin::copy));
    column->addWidget(waiting_, 0, Qt::AlignTop);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("status.content"));
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(20);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(20);
    health_ = new HealthCard;
    readings_ = new ReadingsPanel;
    cards->addWidget(health_);
    cards->addWidget(readings_, 1);
    contentColumn->addLayout(cards);
    processes_ = new ProcessPanel;
    contentColumn->addWidget(processes_);
    column->addWidget(content_);
    column->addStretch(1);

    // The monitor announces its rates before the sample they belong to:
    // only the sample's own signal redraws, so a page never mixes two.
    connect(&monitor_, &Monitor::sampleChanged, this, &StatusDashboard::redraw);
    // The monitor may already hold a sample, and no signal would repeat it for a new page. This
    // call also settles which of the two widgets starts out visible.
    redraw();
}

void StatusDashboard::redraw() {
    const std::optional<SystemSample>& sample = monitor_.sample();
    waiting_->setVisible(!sample);
    content_->setVisible(sample.has_value());
    // Has to come before the dereferences below. The hidden cards simply keep what they showed
    // last.
    if (!sample) return;
    health_->show(*sample, monitor_.cpu(), monitor_.diskIO());
    readings_->show(monitor_, *sample, platform::activeProcessorCount());
    processes_->setProcesses(sample->processes);
}
