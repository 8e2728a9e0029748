#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Where the focus of a control that goes goes (see focus_ring.h): the
// search the focus watch makes, kept apart from the ring it draws.
namespace FocusSuccession {

using Containers = QList<QPointer<QWidget>>;

// Shown and enabled, with no container up to its window hidden or
// disabled: while a container is being hidden or disabled its children
// still count as visible or enabled.
bool canHoldFocus(const QWidget* widget);

// The containers around `widget`, its parent first, up to its window.
Containers containersOf(QWidget* widget);

// Where the focus stays when a control inside `around` gives it up and no
// control can take it: the nearest scroll area that can hold the focus
// (nothing inside it is brought into view then), else the nearest container
// that can; none when there is neither. A container being deleted reads as
// none and is passed over.
QWidget* focusPlace(const Containers& around);

// Whether `widget` is `ancestor` or lies inside it; told by pointers alone,
// so that `ancestor` may be a widget being deleted.
bool within(const QWidget* widget, const QObject* ancestor);

// Where a control that goes stood: the control itself while it is still
// whole, else its neighbours in the window's Tab order as they were; its
// page, the controls named to take its place, and the containers around it.
struct Spot {
    QWidget* control = nullptr;
    QWidget* after = nullptr;
    QWidget* before = nullptr;
    QWidget* page = nullptr;
    QWidget* window = nullptr;
    QList<QPointer<QWidget>> named;
    Containers around;
};

Spot spotOf(QWidget* control);

// The control that takes the focus from the spot, or none when its page
// itself goes (another page or screen comes: what comes decides) or no
// control can; see focus_ring.h. A row out of view is brought into view
// only when `scroll`.
QWidget* successor(const Spot& spot, bool scroll);

// Brings `widget` into the view of each scroll area around it, with room
// for its ring, scrolling no further than that takes.
void showInView(QWidget* widget);

}  // namespace FocusSuccession
