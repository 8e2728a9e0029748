#pragma once

#include "pages/software/app_list.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppRow;
class KestrinEyebrow;
class KestrinText;
class QScrollBar;
class SortHeader;
class Workspace;

// The rows of the Apps list, made for the visible range only: the list is
// as tall as all its rows, and row widgets are placed (and recycled) where
// the scrolling page shows it. Each row is followed by a 1-point rule.
class AppListView : public QWidget {
    Q_OBJECT

public:
    static constexpr int pitch = 53;  // a row and its rule

    explicit AppListView(Workspace& workspace, QWidget* parent = nullptr);

    void setApps(QList<AppRecord> apps);
    const QList<AppRecord>& apps() const { return apps_; }
    // Puts the apps of the visible range into rows.
    void placeRows();
    // The rows in use, top to bottom.
    QList<AppRow*> visibleRows() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    QRect visibleArea() const;
    QIcon iconFor(const QString& path);

    Workspace& workspace_;
    QList<AppRecord> apps_;
    QList<AppRow*> rows_;  // rows_[i] shows apps_[first_ + i]
    qsizetype first_ = 0;
    qsizetype used_ = 0;
    QPointer<QWidget> viewport_;
    QHash<QString, QIcon> icons_;
};

// The Apps page: the panel of installed applications (title with count and
// total, sortable column headers, the rows or a one-line text) and, below
// it, the Homebrew formulae panel while it has rows.
class AppsPage : public QWidget {
    Q_OBJECT

public:
    explicit AppsPage(Workspace& workspace, QWidget* parent = nullptr);

    AppListView* list() const { return list_; }
    KestrinEyebrow* title() const { return title_; }
    KestrinText* emptyText() const { return empty_; }
    const QList<SortHeader*>& headers() const { return headers_; }

    // Filters, sorts and shows the list again from the workspace's state.
    void refresh();

private:
    Workspace& workspace_;
    AppList::NameRanks names_;
    KestrinEyebrow* title_;
    QList<SortHeader*> headers_;
    AppListView* list_;
    KestrinText* empty_;
};
