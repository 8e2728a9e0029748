#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

class QAbstractScrollArea;
class RowWalk;

// A column of equally high rows, each followed by a 1-point rule, whose row
// widgets are made for the visible range only: the column is as tall as all
// its rows, and row widgets are placed (and recycled) where the scrolling
// page shows it. A subclass makes a row and shows an entry in it. The
// keyboard reaches every row (see RowWalk); a row that holds the focus keeps
// its entry out of view and through a new list, where the entry is still
// in it, and else hands it on to the row now at its place.
class RuledRows : public QWidget {
public:
    // `rowHeight` without the rule below it.
    RuledRows(int rowHeight, QWidget* parent);
    ~RuledRows() override;

    int pitch() const { return rowHeight_ + 1; }
    qsizetype count() const { return count_; }
    // Puts the entries of the visible range into rows.
    void placeRows();
    // Brings the row of entry `index` into view and gives it.
    QWidget* reveal(qsizetype index);

    QSize sizeHint() const override;

protected:
    // A new count of entries: the column's height and its rows follow.
    void setCount(qsizetype count);
    // The rows in view, top to bottom, as the subclass made them.
    template <typename Row>
    QList<Row*> rowsInUse() const {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < rows_.size(); ++i)
            if (entries_[i] >= first_ && entries_[i] < last_) order.append(i);
        std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) { return entries_[a] < entries_[b]; });
        QList<Row*> shown;
        shown.reserve(order.size());
        for (const qsizetype i : order) shown.append(static_cast<Row*>(rows_[i]));
        return shown;
    }

    virtual QWidget* makeRow() = 0;
    // Before the rows of one placing are shown, so that what they all read
    // is read once.
    virtual void beginShowing() {}
    virtual void showRow(QWidget* row, qsizetype index) = 0;
    // What stays the same of an entry through a new list.
    virtual QString entryId(qsizetype index) const = 0;
    virtual QColor ruleColor() const = 0;
    // Whether no row offers a Tab stop now (a running job disabled every
    // row's controls), so that the keyboard passes the list at once rather
    // than show each entry in a row to ask it.
    virtual bool allShut() const { return false; }

    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    QRect visibleArea() const;
    std::pair<qsizetype, qsizetype> inView() const;
    // Makes a row, showing no entry yet; gives its place in rows_.
    qsizetype addRow();
    // Whether the entry of `index` has a Tab stop in its row, without scrolling.
    bool hasStop(qsizetype index);
    // The entry the focused row is to show now; -1 for none.
    qsizetype focusedEntry(qsizetype row);

    const int rowHeight_;
    qsizetype count_ = 0;
    QList<QWidget*> rows_;
    QList<qsizetype> entries_;  // the entry each row shows, -1 for none
    QList<QString> ids_;        // the id of that entry
    qsizetype first_ = 0;       // the range of entries in view at the last placing
    qsizetype last_ = 0;
    QPointer<QWidget> viewport_;
    QPointer<QAbstractScrollArea> area_;
    std::unique_ptr<RowWalk> walk_;
};
