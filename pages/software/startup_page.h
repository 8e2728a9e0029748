#pragma once

#include "pages/software/ruled_rows.h"
#include "services/startup_record.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class StartupRow;
class Workspace;

// The rows of the Startup list, made for the visible range only.
class StartupListView : public RuledRows {
    Q_OBJECT

public:
    explicit StartupListView(Workspace& workspace, QWidget* parent = nullptr);

    void setRecords(QList<StartupRecord> records);
    const QList<StartupRecord>& records() const { return records_; }
    // The rows in use, top to bottom.
    QList<StartupRow*> visibleRows() const;

protected:
    QWidget* makeRow() override;
    void beginShowing() override;
    void showRow(QWidget* row, qsizetype index) override;
    QString entryId(qsizetype index) const override;
    QColor ruleColor() const override;

private:
    Workspace& workspace_;
    QList<StartupRecord> records_;
    QStringList names_;  // what each record's buttons are named after
    bool busy_ = false;  // read once per placing
};

// The Startup page: the launch agents and daemons that the search's label
// matches, in a panel, or the empty panel ("Reading startup items…" while a
// job runs, else "No matching startup items").
class StartupPage : public QWidget {
    Q_OBJECT

public:
    explicit StartupPage(Workspace& workspace, QWidget* parent = nullptr);

    StartupListView* list() const { return list_; }

    // Filters and shows the list again from the workspace's state.
    void refresh();

private:
    Workspace& workspace_;
    QWidget* reading_;
    QWidget* noMatch_;
    QWidget* panel_;
    StartupListView* list_;
};
