#pragma once

class QWidget;

// Where the keyboard focus is. A control that the keyboard gave the focus
// to (Tab, Shift+Tab, a shortcut) shows a ring in the link colour of its
// scheme; a click shows none and takes away a ring that shows. Text fields
// and combo boxes draw their own ring and get no other.
namespace Kestrin {

// Starts watching the application's focus; once, after the application
// object exists. The design's style calls it as it is installed.
void installFocusRing();

// The control that shows the ring now, or none.
QWidget* focusRingTarget();

}  // namespace Kestrin
