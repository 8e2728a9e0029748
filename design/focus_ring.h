#pragma once

#include <QList>

#include <functional>

class QWidget;

// Where the keyboard focus is, and where it stays.
//
// A control that the keyboard gave the focus to (Tab, Shift+Tab, a
// shortcut) shows a ring of two tones, a dark and a light line side by side,
// so that one of them stands out from whatever it lies on: the canvas, a
// panel, the stage's blue, an orange or a red fill. The ring lies around the
// control, so that it covers none of its letters or marks; only where a
// scroll area's edge (or the window's) leaves no room is that side drawn
// inside the control's edge, in its padding, and the ring stays whole. A
// click shows none and takes away a ring that shows; a text field then keeps
// only its caret. The sheets show none.
//
// A dialog the keyboard opened (an alert, a sheet, a file panel) shows the
// ring on the control it focuses first, an alert's Cancel, unless it is a
// sheet; once it closes, the control that opened it shows its ring again,
// as after a menu.
//
// A control that goes while it holds the focus (deleted, hidden or
// disabled) hands the focus on, never to a container around it, which would
// draw the ring around all it holds, nor into the void, where Page Down does
// nothing and the next Tab starts at the window's first control. The focus
// goes, in this order: to a control named to take its place (a scan's
// "Cancel" after the button that started it), else to the nearest control
// after it in the Tab order that can take the focus, else to the nearest
// before it, both within its page (see setFocusPage; else its window: a
// sheet, an alert), else to the scroll area around it that is a
// Tab stop, else to the nearest scroll area or container still shown. A list
// whose rows only its walk reaches (see setFocusWalk) is gone through in
// the walk's order, and a row whose entry goes gives its focus to the same
// control of the row that takes its place. A control is brought into view
// only when a key made the change, so that a click leaves the page where it
// was. A ring that showed moves with the focus. A control that was
// disabled while it held the focus (by the job it started) has it back,
// with its ring, once it is enabled again, unless a key or a click moved on
// meanwhile or the focus left its page. A page that goes (another
// page or screen takes its place) takes the focus with it, and what comes
// in decides where it goes. A window that closes keeps no focus.
namespace Kestrin {

// Starts watching the application's focus; once, after the application
// object exists. The design's style calls it as it is installed.
void installFocusRing();

// The control that shows the ring now, or none.
QWidget* focusRingTarget();

// No control inside `area` (a sheet, or what a sheet shows) shows the ring.
void hideFocusRings(QWidget* area);

// For a window's focusNextPrevChild(): when its focus widget is no longer
// enabled or shown, Qt is handing the focus on from it; this hands it on as
// above and answers true. False for a Tab or Shift+Tab, which the window
// then carries out as usual. The application's watch covers every active
// window and its sheets and alerts; a window that may lose a focused
// control while another application's window is active calls this as well.
bool keepFocusInPlace(QWidget* window);

// Gives the focus to `place` for a control about to go or to show another
// thing (a list's reused row): a ring that showed moves with it, as for a
// control deleted while it holds the focus, and nothing scrolls.
void moveFocusTo(QWidget* place);

// Gives the focus to `control` in place of a control whose action replaced
// the screen or page it stood on (a review opened or closed, another tab's
// page): with the ring when a key carried the action out (Space, Return
// through a default button), without after a click. Nothing scrolls.
void focusAfterAction(QWidget* control);

// Hands the focus that `from` holds on as if `from` went: to the next
// control in the Tab order, else the one before it, and so on as above.
void moveFocusOn(QWidget* from);

// Marks `page` as one of the window's screens or pages: a control that
// goes hands its focus on within the page it lies on.
void setFocusPage(QWidget* page);

// Names the controls that take the focus of `control` when it goes, the
// first that can take it.
void setFocusSuccessors(QWidget* control, const QList<QWidget*>& successors);

// A list whose rows only its own walk reaches, by a door of its own in the
// window's Tab order: the order the focus goes through its rows when one
// of their controls goes, and where it goes in when it comes to the door.
// A row out of view is brought into view only when `scroll`.
struct FocusWalk {
    // The stop after `from` (before it, unless `next`), a control of the
    // rows; none past the last (first) row with a stop.
    std::function<QWidget*(QWidget* from, bool next, bool scroll)> after;
    // The stop the walk starts at coming in through the door; none when no
    // row offers one.
    std::function<QWidget*(bool next, bool scroll)> enter;
};
// Gives `list` its walk, until clearFocusWalk(); `door` never keeps the focus.
void setFocusWalk(QWidget* list, QWidget* door, FocusWalk walk);
void clearFocusWalk(QWidget* list);

// Whether the last key or mouse button the application was given was a
// key: a change it makes may bring the control taking the focus into view.
bool keyboardActing();

// How far the ring reaches outside its control. A list that scrolls a row
// into view for the keyboard leaves this much room beyond it, so that the
// ring lies around the row rather than on its edge.
int focusRingReach();

}  // namespace Kestrin
