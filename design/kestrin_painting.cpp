/*
 * Frames a rectangle with up to four filled strips, in one function that keeps no state.
 */
#include "design/kestrin_painting.h"

#include <QPainter>

namespace Kestrin {

void paintInnerBorder(QPainter& painter, const QRect& rect, const QColor& colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    painter.fillRect(QRect(x, y, w, 1), colour);
    if (h > 1) painter.fillRect(QRect(x, y + h - 1, w, 1), colour);
    if (h > 2) {
        // The sides skip both end rows, so a 3 by 3 rect fills 3 + 3 + 1 + 1 cells.
        painter.fillRect(QRect(x, y + 1, 1, h - 2), colour);
        if (w > 1) painter.fillRect(QRect(x + w - 1, y + 1, 1, h - 2), colour);
    }
}

}  // namespace Kestrin
