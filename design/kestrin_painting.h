#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace Kestrin {

// A 1-point border lying wholly inside `rect`. Filled edge by edge, so a
// translucent colour is never laid twice at the corners, and no pen reaches
// a pixel past the right or bottom edge as drawRect(QRect) would.
void paintInnerBorder(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace Kestrin
