#include "workspace/row_walk.h"

#include "design/focus_ring.h"

#include <QFocusEvent>

#include <algorithm>
#include <utility>

namespace {

// Marks a control of a row that was a Tab stop before the walk took it over.
constexpr char kRowStop[] = "velmoretRowStop";

bool canTake(const QWidget* widget) { return widget->isEnabled() && widget->isVisibleTo(widget->window()); }

// The row's stops in the order they were made, the row itself first,
// whether they can take the focus now or not: the same control of rows made
// alike stands at the same place among them.
QList<QWidget*> allStopsOf(QWidget* row) {
    RowWalk::adopt(row);
    QList<QWidget*> stops;
    if (row->property(kRowStop).toBool()) stops.append(row);
    for (QWidget* child : row->findChildren<QWidget*>())
        if (child->property(kRowStop).toBool()) stops.append(child);
    return stops;
}

// Those that can take the focus now.
QList<QWidget*> stopsOf(QWidget* row) {
    QList<QWidget*> stops = allStopsOf(row);
    stops.removeIf([](const QWidget* stop) { return !canTake(stop); });
    return stops;
}

// Where `focus` stands among `stops`: the stop that is it or holds it.
qsizetype placeAmong(const QList<QWidget*>& stops, const QWidget* focus) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || stops[i]->isAncestorOf(focus)) at = i;
    return at;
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
      door_(new Door(list, [this](bool next) { return enter(next); })) {
    Kestrin::setFocusWalk(list_, door_,
                          {[this](QWidget* from, bool next, bool scroll) { return stopAfter(from, next, scroll); },
                           [this](bool next, bool scroll) { return entry(next, scroll); }});
}

RowWalk::~RowWalk() { Kestrin::clearFocusWalk(list_); }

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

std::optional<RowWalk::Spot> RowWalk::setAside(QWidget* row) const {
    if (!holdsFocus(row) || !list_->isVisible()) return std::nullopt;
    const Spot spot{rows_.indexOf(row), std::max<qsizetype>(placeAmong(allStopsOf(row), row->window()->focusWidget()), 0)};
    // The door rather than the list: it is no container, and no ring shows
    // around a thing without size meanwhile.
    Kestrin::moveFocusTo(door_);
    return spot;
}

void RowWalk::handOn(const Spot& spot, qsizetype index) const {
    // Another control may have taken the focus meanwhile.
    if (list_->window()->focusWidget() != door_) return;
    const bool scroll = Kestrin::keyboardActing();
    QWidget* to = nullptr;
    QWidget* row = nullptr;
    if (index >= 0 && index < rows_.count()) row = scroll ? rows_.reveal(index) : inSight(index);
    if (row) {
        // A row made alike has the same control at the same place among its
        // stops; one with fewer stops offers its last.
        const QList<QWidget*> stops = allStopsOf(row);
        if (stops.isEmpty()) {
            to = stopFrom(index + 1, 1, true, scroll);
            if (!to) to = stopFrom(index - 1, -1, false, scroll);
        } else {
            QWidget* same = stops[std::min(spot.stop, stops.size() - 1)];
            to = canTake(same) ? same : stopAfter(same, true, scroll);
            if (!to) to = stopAfter(same, false, scroll);
        }
    }
    if (to)
        Kestrin::moveFocusTo(to);
    else
        Kestrin::moveFocusOn(door_);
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
    if (!row || rows_.indexOf(row) < 0) return false;
    if (QWidget* stop = stopAfter(focus, next, true)) {
        stop->setFocus(reasonOf(next));
        return true;
    }
    return leave(next);
}

bool RowWalk::enter(bool next) const {
    if (QWidget* stop = entry(next, true)) {
        stop->setFocus(reasonOf(next));
        return true;
    }
    return leave(next);
}

QWidget* RowWalk::entry(bool next, bool scroll) const {
    const auto [first, last] = rows_.inView();
    if (first >= 0) return stopFrom(next ? first : last, next ? 1 : -1, next, scroll);
    if (!scroll) return nullptr;
    // The list lies wholly above or below the view: from its end nearest to it.
    return listAbove_ ? stopFrom(rows_.count() - 1, -1, next, true) : stopFrom(0, 1, next, true);
}

QWidget* RowWalk::stopAfter(QWidget* from, bool next, bool scroll) const {
    QWidget* row = rowOf(from);
    const qsizetype index = row ? rows_.indexOf(row) : -1;
    if (index < 0) return nullptr;
    const qsizetype step = next ? 1 : -1;
    const QList<QWidget*> stops = allStopsOf(row);
    qsizetype at = placeAmong(stops, from);
    if (at < 0) at = next ? -1 : stops.size();
    for (qsizetype i = at + step; i >= 0 && i < stops.size(); i += step)
        if (canTake(stops[i])) return stops[i];
    return stopFrom(index + step, step, next, scroll);
}

QWidget* RowWalk::stopFrom(qsizetype from, qsizetype step, bool next, bool scroll) const {
    // Rows are only asked here, and only the one found is brought into view,
    // so that a list whose rows offer nothing now is passed at once,
    // scrolled as it was.
    for (qsizetype index = from; index >= 0 && index < rows_.count(); index += step) {
        if (!scroll && !inSight(index)) return nullptr;
        if (!rows_.hasStop(index)) continue;
        QWidget* row = scroll ? rows_.reveal(index) : inSight(index);
        const QList<QWidget*> stops = row ? stopsOf(row) : QList<QWidget*>();
        if (!stops.isEmpty()) return next ? stops.first() : stops.last();
    }
    return nullptr;
}

QWidget* RowWalk::inSight(qsizetype index) const {
    QWidget* row = rows_.made(index);
    return row && !row->visibleRegion().isEmpty() ? row : nullptr;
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
