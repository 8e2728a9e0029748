#pragma once

#include "design/appearance.h"
#include "design/kestrin_tokens.h"

#include <QPalette>

#include <optional>

class QWidget;

// How a widget learns the scheme it paints in. A window may carry an
// appearance (the main window carries the stored setting); a window without
// one takes the scheme of the window it was opened from (an alert, a menu),
// and a window opened from none, such as the menu-bar panel, follows the
// system. Views ask `schemeOf(this)` in their paint event and resolve their
// tokens then, so a change of scheme needs nothing but a repaint.
namespace Kestrin {

// Sets the appearance of `window` and repaints every window in the new look.
void setWindowAppearance(QWidget* window, Appearance appearance);

// The appearance set on `window`, or none.
std::optional<Appearance> windowAppearance(const QWidget* window);

// The scheme `widget` paints in now. A null widget follows the system.
Scheme schemeOf(const QWidget* widget);

// The scheme the desktop asks for.
Scheme systemScheme();

// The palette of a scheme, for the Qt widgets that draw with a palette:
// canvas behind windows, text as the default text colour, link as accent.
QPalette palette(Scheme scheme);

// Gives a window the palette of its scheme and keeps it in step from then on.
// The design's style does this for every window it polishes.
void adoptWindow(QWidget* window);

// Whether `widget`, now inside a window, was shown before it had a parent:
// it was a window of its own for a moment (on a desktop, one that flashes
// up). What it kept of that window is dropped as it is placed in its parent.
bool shownBeforeItHadAParent(const QWidget* widget);

// Brings the application palette and every adopted window to the schemes
// they have now, and repaints them.
void refreshWindows();

}  // namespace Kestrin
