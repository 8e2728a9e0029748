#pragma once

#include <QWidget>

namespace Kestrin {

// Gives `view` the panel look and returns it: a surface background under its
// content and a 1-point rule border over it. The border lies on a child of
// its own that stays above every other child, since Qt paints children over
// their parent; it takes no clicks or hovers, so a row touching the edge
// still gets them. No margin is added: callers pad their content first.
// Meant for plain container widgets, not for scroll areas.
QWidget* kestrinPanel(QWidget* view);

// Gives a sheet or an alert its edge and returns it: the panel's 1-point
// rule border on its outermost pixels, above its content, over the
// window's own background. Without it a sheet floats on the page on a
// desktop that draws no decorations, and in Dark one on the canvas colour
// merges with it. Its padding is counted from its outer edge, as a panel's is.
QWidget* kestrinEdge(QWidget* window);

}  // namespace Kestrin

// A plain container that wears the panel look from the start.
class KestrinPanel : public QWidget {
    Q_OBJECT

public:
    explicit KestrinPanel(QWidget* parent = nullptr);
};
