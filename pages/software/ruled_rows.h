#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A column of equally high rows, each followed by a 1-point rule, whose row
// widgets are made for the visible range only: the column is as tall as all
// its rows, and row widgets are placed (and recycled) where the scrolling
// page shows it. A subclass makes a row and shows an entry in it.
class RuledRows : public QWidget {
public:
    // `rowHeight` without the rule below it.
    RuledRows(int rowHeight, QWidget* parent);

    int pitch() const { return rowHeight_ + 1; }
    qsizetype count() const { return count_; }
    // Puts the entries of the visible range into rows.
    void placeRows();

    QSize sizeHint() const override;

protected:
    // A new count of entries: the column's height and its rows follow.
    void setCount(qsizetype count);
    // The rows in use, top to bottom, as the subclass made them.
    template <typename Row>
    QList<Row*> rowsInUse() const {
        QList<Row*> shown;
        shown.reserve(used_);
        for (qsizetype i = 0; i < used_; ++i) shown.append(static_cast<Row*>(rows_[i]));
        return shown;
    }

    virtual QWidget* makeRow() = 0;
    // Before the rows of one placing are shown, so that what they all read
    // is read once.
    virtual void beginShowing() {}
    virtual void showRow(QWidget* row, qsizetype index) = 0;
    virtual QColor ruleColor() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    QRect visibleArea() const;

    const int rowHeight_;
    qsizetype count_ = 0;
    QList<QWidget*> rows_;  // rows_[i] shows entry first + i of the last placing
    qsizetype used_ = 0;
    QPointer<QWidget> viewport_;
};
