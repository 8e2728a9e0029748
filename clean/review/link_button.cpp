/*
 * Paints its text itself in the scheme's link colour, at 0.6 opacity while pressed, and leaves the
 * handling of clicks to QAbstractButton.
 */
#include "clean/review/link_button.h"

#include "design/kestrin_fonts.h"
#include "design/window_scheme.h"

#include <QPainter>

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(Kestrin::font(Kestrin::Family::geistMono, 12));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor colour = Kestrin::link(Kestrin::schemeOf(this));
    if (isDown()) colour = Kestrin::withOpacity(colour, 0.6);
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
