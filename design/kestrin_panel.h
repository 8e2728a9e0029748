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

}  // namespace Kestrin

// A plain container that wears the panel look from the start.
class KestrinPanel : public QWidget {
    Q_OBJECT

public:
    explicit KestrinPanel(QWidget* parent = nullptr);
};
