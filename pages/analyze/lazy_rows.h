#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractScrollArea;

// A column of equally high rows of which only those in view exist: as tall
// as all of them, it makes a row when it scrolls into the visible part of
// the enclosing scroll area and lets it go once it has left, so that a list
// of twenty thousand entries costs what a screenful costs.
class LazyRows : public QWidget {
    Q_OBJECT

public:
    using Make = std::function<QWidget*(qsizetype index)>;

    LazyRows(int rowHeight, Make make, QWidget* parent = nullptr);

    // Drops every row and takes a new count; the rows in view are made anew.
    void reset(qsizetype count);
    qsizetype count() const { return count_; }
    int rowHeight() const { return rowHeight_; }

    // The rows that exist now, by index.
    const std::map<qsizetype, QWidget*>& rows() const { return rows_; }

    // Makes the rows now in view and lets the others go.
    void fill();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QRect visiblePart();

    int rowHeight_;
    Make make_;
    qsizetype count_ = 0;
    std::map<qsizetype, QWidget*> rows_;
    QPointer<QAbstractScrollArea> area_;
};
