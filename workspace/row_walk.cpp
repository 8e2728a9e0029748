#include "workspace/row_walk.h"

#include "design/focus_ring.h"

#include <QFocusEvent>

#include <algorithm>
#include <utility>

namespace {

// Marks a control of a row that was a Tab stop before the walk took it over.
constexpr char kRowStop[] = "velmoretRowStop";

bool canTake(const QWidget* widget) { return widget->isEnabled() && widget->isVisibleTo(widget->window()); }

// The row's stops in the order they were made, the row itself first.
QList<QWidget*> stopsOf(QWidget* row) {
    RowWalk::adopt(row);
    QList<QWidget*> stops;
    if (row->property(kRowStop).toBool() && canTake(row)) stops.append(row);
    for (QWidget* child : row->findChildren<QWidget*>())
        if (child->property(kRowStop).toBool() && canTake(child)) stops.append(child);
    return stops;
}

Qt::FocusReason reasonOf(bool next) { return next ? Qt::TabFocusReason : Qt::BacktabFocusReason; }

// The list's stop in the Tab order: without size, it passes the focus on
// to a row as soon as Tab or Shift+Tab brings it there.
class Door : public QWidget {
public:
    Door(QWidget* parent, std::function<bool(bool)> enter) : QWidget(parent), enter_(std::move(enter)) {
        setObjectName(QStringLiteral("rowDoor"));
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            enter_(event->reason() == Qt::TabFocusReason);
    }

private:
    std::function<bool(bool)> enter_;
};

}  // namespace

RowWalk::RowWalk(QWidget* list, QWidget* rowParent, Rows rows)
    : list_(list), rowParent_(rowParent), rows_(std::move(rows)),
      door_(new Door(list, [this](bool next) { return enter(next); })) {}

bool RowWalk::offersStop(QWidget* row) {
    adopt(row);
    const auto open = [row](const QWidget* widget) {
        return widget->property(kRowStop).toBool() && widget->isEnabled() &&
               (widget == row || widget->isVisibleTo(row));
    };
    if (open(row)) return true;
    const QList<QWidget*> children = row->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), open);
}

void RowWalk::adopt(QWidget* row) {
    const auto take = [](QWidget* widget) {
        const Qt::FocusPolicy policy = widget->focusPolicy();
        if (!(policy & Qt::TabFocus)) return;
        widget->setProperty(kRowStop, true);
        widget->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::TabFocus));
    };
    take(row);
    for (QWidget* child : row->findChildren<QWidget*>()) take(child);
}

QWidget* RowWalk::rowOf(const QWidget* widget) const {
    for (const QWidget* at = widget; at && at != rowParent_ && !at->isWindow(); at = at->parentWidget())
        if (at->parentWidget() == rowParent_) return const_cast<QWidget*>(at);
    return nullptr;
}

QWidget* RowWalk::focused() const { return rowOf(list_->window()->focusWidget()); }

bool RowWalk::holdsFocus(const QWidget* row) {
    const QWidget* focus = row->window()->focusWidget();
    return focus && (focus == row || row->isAncestorOf(focus));
}

void RowWalk::release(QWidget* row) const {
    // The list itself, not its door: a ring that showed on the row goes
    // around the list, where the keyboard user sees it, and Tab from there
    // comes in as through the door.
    if (holdsFocus(row) && list_->isVisible()) Kestrin::moveFocusTo(list_);
}

void RowWalk::placeDoor(int y, bool listAbove) {
    listAbove_ = listAbove;
    if (door_->y() != y) door_->move(0, y);
}

bool RowWalk::tab(bool next) const {
    QWidget* focus = list_->window()->focusWidget();
    if (!focus || !(focus == list_ || list_->isAncestorOf(focus)) || !canTake(focus)) return false;
    if (focus == door_ || focus == list_) return next ? enter(true) : leave(false);
    QWidget* row = rowOf(focus);
    const qsizetype index = row ? rows_.indexOf(row) : -1;
    if (index < 0) return false;
    const QList<QWidget*> stops = stopsOf(row);
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || stops[i]->isAncestorOf(focus)) at = i;
    const qsizetype to = at < 0 ? (next ? 0 : stops.size() - 1) : at + (next ? 1 : -1);
    if (to >= 0 && to < stops.size()) {
        stops[to]->setFocus(reasonOf(next));
        return true;
    }
    return focusFrom(index + (next ? 1 : -1), next ? 1 : -1, next);
}

bool RowWalk::enter(bool next) const {
    const auto [first, last] = rows_.inView();
    if (first >= 0) return focusFrom(next ? first : last, next ? 1 : -1, next);
    // The list lies wholly above or below the view: from its end nearest to it.
    return listAbove_ ? focusFrom(rows_.count() - 1, -1, next) : focusFrom(0, 1, next);
}

bool RowWalk::focusFrom(qsizetype from, qsizetype step, bool next) const {
    // Rows are only asked here, never brought into view, so that a list whose
    // rows offer nothing now is passed at once, scrolled as it was.
    for (qsizetype index = from; index >= 0 && index < rows_.count(); index += step)
        if (rows_.hasStop(index) && focusRow(index, next)) return true;
    return leave(next);
}

bool RowWalk::focusRow(qsizetype index, bool next) const {
    QWidget* row = rows_.reveal(index);
    if (!row) return false;
    const QList<QWidget*> stops = stopsOf(row);
    if (stops.isEmpty()) return false;
    (next ? stops.first() : stops.last())->setFocus(reasonOf(next));
    return true;
}

// The first stop after (or before) the list in the window's Tab order, as
// Qt would take it; the rows' controls are none of them.
bool RowWalk::leave(bool next) const {
    QWidget* window = list_->window();
    for (QWidget* at = next ? door_->nextInFocusChain() : door_->previousInFocusChain(); at && at != door_;
         at = next ? at->nextInFocusChain() : at->previousInFocusChain()) {
        if ((at->focusPolicy() & Qt::TabFocus) && !at->focusProxy() && at->isEnabled() &&
            at->isVisibleTo(window) && at->window() == window) {
            at->setFocus(reasonOf(next));
            return true;
        }
    }
    return false;
}
