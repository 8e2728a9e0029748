#include "design/focus_successor.h"

#include "design/focus_ring.h"

#include <QAbstractScrollArea>
#include <QScrollArea>

#include <utility>

namespace {

// Marks a page (see setFocusPage).
constexpr char kPageProperty[] = "kestrinFocusPage";
// Marks a list's door, which only leads into its rows.
constexpr char kDoorProperty[] = "kestrinFocusDoor";

}  // namespace

namespace FocusSuccession {

bool canHoldFocus(const QWidget* widget) {
    // A container being disabled marks its children one by one: those not
    // marked yet already read as disabled to their window.
    return widget->isEnabled() && widget->isEnabledTo(widget->window()) && widget->isVisible() &&
           widget->isVisibleTo(widget->window());
}

Containers containersOf(QWidget* widget) {
    Containers around;
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        around.append(at);
        if (at->isWindow()) break;
    }
    return around;
}

QWidget* focusPlace(const Containers& around) {
    QWidget* container = nullptr;
    for (const QPointer<QWidget>& at : around) {
        if (!at || !canHoldFocus(at)) continue;
        if (qobject_cast<QAbstractScrollArea*>(at)) return at;
        if (!container) container = at;
    }
    return container;
}

bool within(const QWidget* widget, const QObject* ancestor) {
    for (const QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (at == ancestor) return true;
    }
    return false;
}

namespace {

// What a list told of its walk: a child of the list, so that it goes with it.
class WalkHook : public QObject {
public:
    WalkHook(QWidget* list, QWidget* door, Kestrin::FocusWalk walk)
        : QObject(list), door(door), walk(std::move(walk)) {}
    QPointer<QWidget> door;
    Kestrin::FocusWalk walk;
};

WalkHook* walkOf(const QObject* list) {
    for (QObject* child : list->children()) {
        if (auto* hook = dynamic_cast<WalkHook*>(child)) return hook;
    }
    return nullptr;
}

// The controls named to take a control's focus: a child of the control.
class NamedSuccessors : public QObject {
public:
    explicit NamedSuccessors(QWidget* control) : QObject(control) {}
    QList<QPointer<QWidget>> controls;
};

QList<QPointer<QWidget>> namedFor(const QWidget* control) {
    for (QObject* child : control->children()) {
        if (auto* named = dynamic_cast<NamedSuccessors*>(child)) return named->controls;
    }
    return {};
}

// The page `widget` lies on: the nearest page around it, else its window.
QWidget* pageOf(QWidget* widget) {
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        if (at->property(kPageProperty).toBool()) return at;
    }
    return widget->window();
}

bool isStop(const QWidget* widget, const QWidget* window) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->window() == window &&
           !widget->property(kDoorProperty).toBool() && canHoldFocus(widget);
}

// The nearest list around the spot, within its page, that walks its rows.
WalkHook* walkAround(const Spot& spot) {
    for (const QPointer<QWidget>& at : spot.around) {
        if (!at || at == spot.page) break;
        if (WalkHook* hook = walkOf(at)) return hook;
    }
    return nullptr;
}

// The nearest control after the spot in the Tab order of its page (before
// it, unless `next`) that can take the focus: through a list it stands in
// by the list's walk, then on from the list's door; a list met on the way is
// gone into as Tab would.
QWidget* search(const Spot& spot, bool next, bool scroll) {
    QWidget* from = next ? spot.after : spot.before;
    if (WalkHook* hook = walkAround(spot)) {
        if (spot.control && hook->walk.after) {
            if (QWidget* stop = hook->walk.after(spot.control, next, scroll)) return stop;
        }
        if (hook->door) from = next ? hook->door->nextInFocusChain() : hook->door->previousInFocusChain();
    }
    const auto offered = [&spot, next, scroll](QWidget* at) -> QWidget* {
        if (!within(at, spot.page) || at == spot.control) return nullptr;
        if (!at->property(kDoorProperty).toBool()) return isStop(at, spot.window) ? at : nullptr;
        WalkHook* hook = at->parentWidget() ? walkOf(at->parentWidget()) : nullptr;
        return hook && hook->walk.enter && canHoldFocus(at) ? hook->walk.enter(next, scroll) : nullptr;
    };
    for (QWidget* at = from; at && at != spot.window;) {
        if (QWidget* stop = offered(at)) return stop;
        at = next ? at->nextInFocusChain() : at->previousInFocusChain();
        // The chain is a ring through the window; one without it ends here.
        if (at == from) break;
    }
    return nullptr;
}

}  // namespace

Spot spotOf(QWidget* control) {
    return {control,          control->nextInFocusChain(), control->previousInFocusChain(), pageOf(control),
            control->window(), namedFor(control),           containersOf(control)};
}

QWidget* successor(const Spot& spot, bool scroll) {
    if (!spot.page || !spot.window || !canHoldFocus(spot.page)) return nullptr;
    for (const QPointer<QWidget>& named : spot.named) {
        if (named && named->window() == spot.window && canHoldFocus(named)) return named;
    }
    for (const bool next : {true, false}) {
        if (QWidget* stop = search(spot, next, scroll)) return stop;
    }
    for (const QPointer<QWidget>& at : spot.around) {
        if (at && qobject_cast<QAbstractScrollArea*>(at) && (at->focusPolicy() & Qt::TabFocus) &&
            within(at, spot.page) && canHoldFocus(at))
            return at;
    }
    return nullptr;
}

void showInView(QWidget* widget) {
    const int reach = Kestrin::focusRingReach();
    for (QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at)) area->ensureWidgetVisible(widget, reach, reach);
    }
}

}  // namespace FocusSuccession

namespace Kestrin {

using namespace FocusSuccession;

void setFocusPage(QWidget* page) { page->setProperty(kPageProperty, true); }

void setFocusSuccessors(QWidget* control, const QList<QWidget*>& successors) {
    for (QObject* child : control->children()) {
        if (dynamic_cast<NamedSuccessors*>(child)) delete child;
    }
    auto* named = new NamedSuccessors(control);
    for (QWidget* successor : successors) named->controls.append(successor);
}

void setFocusWalk(QWidget* list, QWidget* door, FocusWalk walk) {
    clearFocusWalk(list);
    door->setProperty(kDoorProperty, true);
    new WalkHook(list, door, std::move(walk));
}

void clearFocusWalk(QWidget* list) { delete walkOf(list); }

}  // namespace Kestrin
