#pragma once

class QWidget;

// Brings the Tab stops inside `holder` to where the holder stands in its
// window's Tab order, keeping their own order among themselves. A widget
// made after its page joins the Tab order at the window's end, so content
// made anew (a list measured again, a panel rebuilt) would take Tab after
// everything else on the page; a page calls this once it has filled the
// holder.
void gatherTabStops(QWidget* holder);

// The first control inside `holder` that Tab comes to, or none.
QWidget* firstTabStopIn(QWidget* holder);
