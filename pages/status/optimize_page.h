#pragma once

#include "maintenance/optimize_task.h"

#include <QHash>
#include <QList>
#include <QWidget>

class KestrinText;
class QPushButton;
class QShortcut;
class SelectionButton;
class Workspace;
class OptimizeResultText;

// The "Restart a service" panel: one card per service, each named by its
// title, with the last result of its restart as the detail.
class ServiceRestartPanel : public QWidget {
    Q_OBJECT

public:
    explicit ServiceRestartPanel(Workspace& workspace, QWidget* parent = nullptr);

    void redraw();

private:
    Workspace& workspace_;
    QList<KestrinText*> details_;
    QList<QPushButton*> buttons_;
};

// The Optimize page's task table: the report line with the select-all and
// run buttons, the summary of the last run, the tasks grouped by section
// with their outcomes, and the service restarts.
class OptimizePage : public QWidget {
    Q_OBJECT

public:
    explicit OptimizePage(Workspace& workspace, QWidget* parent = nullptr);

    void redraw();

private:
    struct Row {
        OptimizeTask task;
        SelectionButton* select = nullptr;
        OptimizeResultText* result = nullptr;
    };

    QWidget* header();
    QWidget* table();
    QWidget* row(OptimizeTask task);

    Workspace& workspace_;
    KestrinText* report_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* run_ = nullptr;
    QList<QShortcut*> runKeys_;
    QWidget* summaryPanel_ = nullptr;
    KestrinText* summary_ = nullptr;
    QList<Row> rows_;
    ServiceRestartPanel* services_ = nullptr;
};
