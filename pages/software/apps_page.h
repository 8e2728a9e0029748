#pragma once

#include "pages/software/app_list.h"
#include "pages/software/ruled_rows.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>

class AppRow;
class KestrinEyebrow;
class KestrinText;
class SortHeader;
class Workspace;

// The rows of the Apps list, made for the visible range only.
class AppListView : public RuledRows {
    Q_OBJECT

public:
    explicit AppListView(Workspace& workspace, QWidget* parent = nullptr);

    void setApps(QList<AppRecord> apps);
    const QList<AppRecord>& apps() const { return apps_; }
    // The rows in use, top to bottom.
    QList<AppRow*> visibleRows() const;

protected:
    QWidget* makeRow() override;
    void beginShowing() override;
    void showRow(QWidget* row, qsizetype index) override;
    QString entryId(qsizetype index) const override;
    QColor ruleColor() const override;
    bool allShut() const override;

private:
    QIcon iconFor(const QString& path);

    Workspace& workspace_;
    QList<AppRecord> apps_;
    QHash<QString, QIcon> icons_;
    // Read once per placing.
    bool busy_ = false;
    QDateTime now_;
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
