#pragma once

#include "services/startup_record.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class StartupRow;
class Workspace;

// The rows of the Startup list, made for the visible range only: the list
// is as tall as all its rows, and row widgets are placed (and recycled)
// where the scrolling page shows it. Each row is followed by a 1-point rule.
class StartupListView : public QWidget {
    Q_OBJECT

public:
    static constexpr int pitch = 63;  // a row and its rule

    explicit StartupListView(Workspace& workspace, QWidget* parent = nullptr);

    void setRecords(QList<StartupRecord> records);
    const QList<StartupRecord>& records() const { return records_; }
    // Puts the records of the visible range into rows.
    void placeRows();
    // The rows in use, top to bottom.
    QList<StartupRow*> visibleRows() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    QRect visibleArea() const;

    Workspace& workspace_;
    QList<StartupRecord> records_;
    QList<StartupRow*> rows_;  // rows_[i] shows records_[first + i]
    qsizetype used_ = 0;
    QPointer<QWidget> viewport_;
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
