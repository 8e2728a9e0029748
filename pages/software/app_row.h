#pragma once

#include "services/applications.h"
#include "workspace/app_sort.h"

#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class KestrinText;
class QLabel;
class QPushButton;
class Workspace;

// One row of the Apps list: icon, name over version, bundle and data sizes,
// last opened, added, and "Remove"; its context menu offers reveal and the
// two removals. Rows are recycled: `show` puts another app into one. Its
// accessible name is the app's name.
class AppRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 52;

    explicit AppRow(Workspace& workspace, QWidget* parent = nullptr);

    void display(const AppRecord& app, const std::optional<AppFootprint>& footprint, bool openNow,
              const QString& lastOpened, const QString& added, const QIcon& icon);
    void setBusy(bool busy);

    const AppRecord& app() const { return app_; }
    QPushButton* removeButton() const { return remove_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Workspace& workspace_;
    AppRecord app_;
    bool shown_ = false;
    std::optional<AppFootprint> footprint_;
    bool openNow_ = false;
    QLabel* icon_;
    KestrinText* name_;
    KestrinText* version_;
    KestrinText* bundle_;
    KestrinText* data_;
    KestrinText* lastOpened_;
    KestrinText* added_;
    QPushButton* remove_;
};

// A column header of the Apps list: the column's title in capitals and, on
// the sorted column, a chevron for the direction. Named "Sort by <title>";
// checked (the selected trait) on the sorted column.
class SortHeader : public QAbstractButton {
    Q_OBJECT

public:
    SortHeader(AppSort column, std::optional<int> width, Qt::Alignment alignment, QWidget* parent = nullptr);

    AppSort column() const { return column_; }
    void setSort(AppSort sort, bool ascending);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppSort column_;
    std::optional<int> width_;
    Qt::Alignment alignment_;
    bool ascending_ = false;
};
