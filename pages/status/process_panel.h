#pragma once

#include "pages/status/process_order.h"
#include "services/process_table.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QWidget>

class ProcessTableModel;
class QLineEdit;
class QTableView;
class SymbolButton;

// A column title of the process table: a flat button showing its label in
// capitals, checked (announced as selected) while its column is the sort key.
class ColumnHeaderButton : public QAbstractButton {
    Q_OBJECT

public:
    ColumnHeaderButton(const QString& label, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment alignment_;
};

// The process table of the Status page: a header of sortable columns with
// the count of the rows shown and a search, over every process of the
// latest sample. The rows are painted by a table view as tall as all of its
// rows, so the page scrolls and only the rows in view are painted.
class ProcessPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerHeight = 30;
    static constexpr int rowHeight = 31;

    explicit ProcessPanel(QWidget* parent = nullptr);

    // Every process of the newest sample; sort and search stay.
    void setProcesses(const QList<ProcessRow>& rows);

    // Memory, largest first, the search hidden and empty.
    void reset();

    ProcessOrder order() const { return order_; }
    bool showingSearch() const { return showingSearch_; }
    const QString& search() const { return search_; }

    // Clicks on a column header and on the search button.
    void clickColumn(ProcessSort column);
    void toggleSearch();
    void setSearch(const QString& search);

    ProcessTableModel* model() const { return model_; }
    QTableView* rowsView() const { return rows_; }

private:
    void refresh();

    ProcessOrder order_;
    bool showingSearch_ = false;
    QString search_;
    QList<ProcessRow> all_;
    QHash<ProcessSort, ColumnHeaderButton*> columns_;
    QLineEdit* searchField_ = nullptr;
    SymbolButton* searchButton_ = nullptr;
    ProcessTableModel* model_ = nullptr;
    QTableView* rows_ = nullptr;
};
