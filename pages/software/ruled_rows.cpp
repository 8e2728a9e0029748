/*
 * Places a small set of reusable row widgets over a column as tall as its whole list. Scrolling,
 * resizing, showing and a new count all end in placeRows(), which works out the range in view,
 * gives each row widget an entry and hides the spare ones. `rows_`, `entries_` and `ids_` are
 * parallel lists in order of creation, not of position, so an entry's widget is found by searching
 * `entries_`. RowWalk moves the keyboard focus through callbacks into this state and can make the
 * column scroll by way of reveal().
 */
#include "pages/software/ruled_rows.h"

#include "design/focus_ring.h"
#include "workspace/row_walk.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <optional>

RuledRows::RuledRows(int rowHeight, QWidget* parent) : QWidget(parent), rowHeight_(rowHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // RowWalk counts in entries, whereas `rows_` has its own order; these callbacks translate
    // between the two and give -1 or null for what is not on show.
    walk_ = std::make_unique<RowWalk>(
        this, this,
        RowWalk::Rows{[this] { return count_; },
                      [this](const QWidget* row) {
                          const qsizetype at = rows_.indexOf(row);
                          return at < 0 ? qsizetype(-1) : entries_[at];
                      },
                      [this](qsizetype index) { return reveal(index); }, [this] { return inView(); },
                      [this](qsizetype index) { return hasStop(index); },
                      [this](qsizetype index) -> QWidget* {
                          const qsizetype at = entries_.indexOf(index);
                          return at < 0 ? nullptr : rows_[at];
                      }});
}

RuledRows::~RuledRows() = default;

QSize RuledRows::sizeHint() const { return {0, int(count_) * pitch()}; }

void RuledRows::setCount(qsizetype count) {
    // An unchanged count skips only the resizing. The rows are placed anyway, since the same
    // number of entries may be different ones.
    if (count != count_) {
        count_ = count;
        setFixedHeight(int(count_) * pitch());
        updateGeometry();
    }
    placeRows();
}

void RuledRows::followScrollArea() {
    // The search runs at each placing until it finds a scroll area, because the column may be put
    // into one only after its construction.
    if (viewport_) return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor)) {
            area_ = area;
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
            return;
        }
    }
}

QRect RuledRows::visibleArea() const {
    if (!viewport_) return rect();
    // Gives the column's corner in viewport coordinates. Scrolled down by 300, it is at y = -300,
    // so a viewport 600 high covers 300 to 899 of the column.
    const QPoint origin = mapTo(viewport_->window(), QPoint(0, 0)) - viewport_->mapTo(viewport_->window(), QPoint(0, 0));
    return rect().intersected(viewport_->rect().translated(-origin));
}

void RuledRows::placeRows() {
    followScrollArea();
    const QRect area = visibleArea();
    const int step = pitch();
    qsizetype first = 0;
    qsizetype last = 0;
    // The range is half open. With a pitch of 41 and an area from 100 to 299, `first` is 100 / 41
    // = 2 and `last` is 340 / 41 = 8: entries 2 to 7, the outer two cut off.
    if (!area.isEmpty() && count_ > 0) {
        first = std::clamp<qsizetype>(area.top() / step, 0, count_);
        last = std::clamp<qsizetype>((area.bottom() + step) / step, first, count_);
    }
    if (!area.isEmpty()) {
        walk_->placeDoor(area.center().y(), false);
    } else {
        const bool above = viewport_ && mapFrom(viewport_, QPoint(0, 0)).y() >= height();
        walk_->placeDoor(above ? std::max(height() - 1, 0) : 0, above);
    }
    // The row that holds the focus keeps its entry, wherever that is now;
    // the other rows take the entries in view, top to bottom.
    QWidget* const focused = walk_->focused();
    const qsizetype keptRow = focused ? rows_.indexOf(focused) : -1;
    const qsizetype keptEntry = keptRow >= 0 ? focusedEntry(keptRow) : -1;
    // One whose entry left the list sets the focus aside for the row now at
    // its place.
    std::optional<RowWalk::Spot> setAside;
    if (keptRow >= 0 && keptEntry < 0) setAside = walk_->setAside(focused);
    // The focused row already covers its own entry. For entries 2 to 7 with the focus on 4, five
    // other rows are needed; with the focus on 20, out of view, six are needed besides the focused
    // one.
    const qsizetype needed = last - first - (keptEntry >= first && keptEntry < last ? 1 : 0);
    for (qsizetype others = rows_.size() - (keptEntry >= 0 ? 1 : 0); others < needed; ++others) addRow();
    beginShowing();
    qsizetype next = first;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        QWidget* row = rows_[i];
        qsizetype entry = -1;
        if (keptEntry >= 0 && i == keptRow) {
            entry = keptEntry;
        } else {
            // Skipped here, or the focused entry would appear in two rows.
            if (next == keptEntry) ++next;
            if (next < last) entry = next++;
        }
        entries_[i] = entry;
        if (entry < 0) {
            row->hide();
            continue;
        }
        showRow(row, entry);
        ids_[i] = entryId(entry);
        row->setGeometry(0, int(entry) * step, width(), rowHeight_);
        if (row->isHidden()) row->show();
    }
    // rowsInUse() filters by this range, which leaves out a focused row kept beyond the view.
    first_ = first;
    last_ = last;
    // Comes after the placing, so that the new row can already be found. An index of 9 in a list
    // now nine long becomes 8, and an empty list gives -1.
    if (setAside) walk_->handOn(*setAside, std::min(setAside->index, count_ - 1));
}

// The three lists must grow together, since one index addresses them all.
qsizetype RuledRows::addRow() {
    QWidget* row = makeRow();
    RowWalk::adopt(row);
    rows_.append(row);
    entries_.append(-1);
    ids_.append(QString());
    return rows_.size() - 1;
}

bool RuledRows::hasStop(qsizetype index) {
    if (index < 0 || index >= count_ || allShut()) return false;
    const qsizetype shown = entries_.indexOf(index);
    if (shown >= 0) return RowWalk::offersStop(rows_[shown]);
    // A row that shows no entry is hidden: shown the entry out of sight, it
    // tells, and the next placing gives it an entry again or leaves it hidden.
    qsizetype spare = entries_.indexOf(-1);
    if (spare < 0) spare = addRow();
    // Its `entries_` value stays -1, so the next question can use the same widget again and a long
    // walk needs no row per entry.
    QWidget* row = rows_[spare];
    if (!row->isHidden()) row->hide();
    beginShowing();
    showRow(row, index);
    return RowWalk::offersStop(row);
}

// Goes by id, as a new list can shift the entries: with two removed above it, entry 7 is found
// again at 5. The old index is tried first, which spares the search when nothing moved.
qsizetype RuledRows::focusedEntry(qsizetype row) {
    const qsizetype entry = entries_[row];
    if (entry < 0) return -1;
    if (entry < count_ && entryId(entry) == ids_[row]) return entry;
    for (qsizetype i = 0; i < count_; ++i)
        if (entryId(i) == ids_[row]) return i;
    return -1;
}

std::pair<qsizetype, qsizetype> RuledRows::inView() const {
    const QRect area = visibleArea();
    if (area.isEmpty() || count_ == 0) return {-1, -1};
    const int step = pitch();
    const qsizetype bottom = area.bottom() + 1;
    // Wholly in view where one is, else partly.
    qsizetype first = std::min<qsizetype>((area.top() + step - 1) / step, count_ - 1);
    // Division rounds toward zero, so without the check a view ending inside row 0 would count
    // that row as whole. For rows of 40 and an area from 100 to 299, the result is 3 to 6.
    qsizetype last = bottom < rowHeight_ ? -1 : std::min<qsizetype>((bottom - rowHeight_) / step, count_ - 1);
    if (first > last) {
        first = std::min<qsizetype>(area.top() / step, count_ - 1);
        last = std::min<qsizetype>((bottom - 1) / step, count_ - 1);
    }
    return {first, last};
}

QWidget* RuledRows::reveal(qsizetype index) {
    if (index < 0 || index >= count_) return nullptr;
    followScrollArea();
    if (area_ && viewport_) {
        const int viewTop = mapFrom(viewport_, QPoint(0, 0)).y();
        const int viewBottom = viewTop + viewport_->height();
        const int top = int(index) * pitch();
        // Room for the focus ring beyond the row, where the scroll range allows.
        const int reach = Kestrin::focusRingReach();
        // The smallest scroll that shows the row with its ring. For rows of 40, a reach of 3 and a
        // view from 0 to 300, entry 10 starts at 410 and needs 410 + 40 + 3 - 300 = 153.
        int delta = 0;
        if (top - reach < viewTop)
            delta = top - reach - viewTop;
        else if (top + rowHeight_ + reach > viewBottom)
            delta = top + rowHeight_ + reach - viewBottom;
        QScrollBar* bar = area_->verticalScrollBar();
        if (delta != 0) bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
    }
    // A moved scroll bar has already placed the rows through its signal; this call covers a bar
    // that did not move and a column outside a scroll area.
    placeRows();
    const qsizetype at = entries_.indexOf(index);
    return at < 0 ? nullptr : rows_[at];
}

bool RuledRows::focusNextPrevChild(bool next) { return walk_->tab(next) || QWidget::focusNextPrevChild(next); }

// The column draws the rules itself, in the pixel left free below each row, and only for the
// entries the damaged rectangle touches.
void RuledRows::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor rule = ruleColor();
    const int step = pitch();
    const int from = std::max(0, event->rect().top() / step);
    const int to = std::min<int>(int(count_), event->rect().bottom() / step + 1);
    for (int i = from; i < to; ++i) painter.fillRect(QRect(0, i * step + rowHeight_, width(), 1), rule);
}

void RuledRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

void RuledRows::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeRows();
}

// A taller viewport uncovers more entries without changing the column's fixed height, so the
// column's own resizeEvent cannot be relied on to notice it.
bool RuledRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) placeRows();
    return QWidget::eventFilter(watched, event);
}
