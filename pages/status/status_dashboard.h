#pragma once

#include "pages/status/process_order.h"

#include <QWidget>

class HealthCard;
class Monitor;
class ProcessPanel;
class ReadingsPanel;
class Workspace;

// The Status page: a waiting line until the monitor's first sample, then
// the health card beside the readings, over the process table. It only
// reads the monitor and redraws when a sample is published; the table's
// sort and search start again from their defaults each time the page is
// opened.
class StatusDashboard : public QWidget {
    Q_OBJECT

public:
    using Sort = ProcessSort;

    StatusDashboard(Workspace& workspace, QWidget* parent = nullptr);
    // Without a workspace: the page of `monitor` alone.
    explicit StatusDashboard(Monitor& monitor, QWidget* parent = nullptr);

    ProcessPanel* processes() const { return processes_; }
    ReadingsPanel* readings() const { return readings_; }

    // Redraws from the monitor's current values.
    void redraw();

private:
    Monitor& monitor_;
    QWidget* waiting_ = nullptr;
    QWidget* content_ = nullptr;
    HealthCard* health_ = nullptr;
    ReadingsPanel* readings_ = nullptr;
    ProcessPanel* processes_ = nullptr;
};
