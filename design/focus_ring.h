#pragma once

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
// A control that is disabled or hidden while it holds the focus would have
// Qt hand the focus on to the next control in the Tab order, and a scroll
// area around that one would scroll to show it: a click on a job's button
// would carry the page away. One that is deleted (a panel rebuilt under it)
// would leave the focus nowhere, so that Page Down does nothing and the next
// Tab starts at the window's first control. The focus stays where the user
// was instead, on the nearest scroll area around the control that is still
// shown (its page, where Page Up and Page Down keep working), else on the
// nearest container still shown, and nothing scrolls. A ring that showed
// moves with it. A window that closes keeps no focus.
namespace Kestrin {

// Starts watching the application's focus; once, after the application
// object exists. The design's style calls it as it is installed.
void installFocusRing();

// The control that shows the ring now, or none.
QWidget* focusRingTarget();

// No control inside `area` (a sheet, or what a sheet shows) shows the ring.
void hideFocusRings(QWidget* area);

// For a window's focusNextPrevChild(): when its focus widget is no longer
// enabled or shown, Qt is handing the focus on from it; this keeps the focus
// in place as above and answers true. False for a Tab or Shift+Tab, which
// the window then carries out as usual. The application's watch covers
// every active window and its sheets and alerts; a window that may lose a
// focused control while another application's window is active calls
// this as well.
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

// How far the ring reaches outside its control. A list that scrolls a row
// into view for the keyboard leaves this much room beyond it, so that the
// ring lies around the row rather than on its edge.
int focusRingReach();

}  // namespace Kestrin
