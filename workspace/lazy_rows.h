#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class RowWalk;

// A column of equally high rows of which only those in view exist: as tall
// as all of them, it makes a row when it scrolls into the visible part of
// the enclosing scroll area and lets it go once it has left, so that a list
// of twenty thousand entries costs what a screenful costs. Given `bind`, a
// row that leaves is kept and pointed at an index coming into view in place
// of a new one: making a row's widgets costs more than a frame allows. Rows
// that no index in view takes are let go.
//
// The keyboard reaches every row (see RowWalk), and a row that holds the
// focus keeps its index while it is scrolled out of view, so that a key
// pressed then acts on the entry it was given to. When the entries change,
// the focus goes to the row of the entry it was on, told by `setIdentity`,
// else to the row now at its place.
class LazyRows : public QWidget {
    Q_OBJECT

public:
    using Make = std::function<QWidget*(qsizetype index)>;
    // Points a row that `make` made at another index.
    using Bind = std::function<void(QWidget* row, qsizetype index)>;
    // What stays the same of an entry when the entries change.
    using Identity = std::function<QString(qsizetype index)>;

    LazyRows(int rowHeight, Make make, Bind bind = {}, QWidget* parent = nullptr);
    ~LazyRows() override;

    // Lets every row go and takes a new count; the rows in view are made or
    // bound anew. The focus that a row held goes to the row of its entry,
    // else to the row now at its place (see RowWalk).
    void reset(qsizetype count);
    void setIdentity(Identity identity) { identity_ = std::move(identity); }
    qsizetype count() const { return count_; }
    int rowHeight() const { return rowHeight_; }
    // Room left between two rows; none at first.
    void setSpacing(int spacing);
    // Tells when no row offers a Tab stop at all (a running job has disabled
    // every row's controls), so that the keyboard passes the list at once
    // rather than make a row for each entry to ask it.
    void setAllShut(std::function<bool()> allShut) { allShut_ = std::move(allShut); }

    // The rows bound to an index now, by index: those in view and one that
    // holds the focus; rows kept spare for another index are not among them.
    const std::map<qsizetype, QWidget*>& rows() const { return rows_; }

    // Makes the rows now in view and lets the others go.
    void fill();

    QSize sizeHint() const override;

    // Brings the row of `index` into view, made and bound, and gives it.
    QWidget* reveal(qsizetype index);

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QRect visiblePart();
    // The view of the enclosing scroll area (else the window) in the
    // column's own coordinates.
    QRect viewRect() const;
    // Where a row lies less its index times the pitch, for the part in view.
    qsizetype shiftFor(const QRect& seen) const;
    std::pair<qsizetype, qsizetype> inView();
    // Whether the row of `index` has a Tab stop, without scrolling.
    bool hasStop(qsizetype index);
    // Lets a row go, or keeps it for another index.
    void letGo(QWidget* row);
    int pitch() const { return rowHeight_ + spacing_; }
    void fitHeight();
    // Hides the kept rows that no index took.
    void hideSpare();
    // Notes the identity of the entry a row in view shows.
    void mark(QWidget* row, qsizetype index) const;
    // The index now of the entry that `id` names, else `was` within the
    // count; -1 when the list is empty.
    qsizetype placeOf(const QVariant& id, qsizetype was) const;

    int rowHeight_;
    int spacing_ = 0;
    Make make_;
    Bind bind_;
    std::function<bool()> allShut_;
    Identity identity_;
    qsizetype count_ = 0;
    std::map<qsizetype, QWidget*> rows_;
    std::vector<QWidget*> spare_;
    QPointer<QAbstractScrollArea> area_;
    std::unique_ptr<RowWalk> walk_;
};
