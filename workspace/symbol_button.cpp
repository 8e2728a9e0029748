/*
 * Paints one named symbol in a clickable frame of fixed size, with the colour token resolved
 * against the widget's scheme at each paint and dimmed by the button's state.
 */
#include "workspace/symbol_button.h"

#include "design/window_scheme.h"
#include "workspace/system_symbol.h"

#include <QPainter>

#include <utility>

SymbolButton::SymbolButton(const QString& symbol, const QString& title, Kestrin::ColorToken colour, QSize frame,
                           int glyph, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), colour_(std::move(colour)), frame_(frame), glyph_(glyph) {
    setObjectName(title);
    setAccessibleName(title);
    setToolTip(title);
    setCursor(Qt::ArrowCursor);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setColour(Kestrin::ColorToken colour) {
    colour_ = std::move(colour);
    update();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor colour = colour_(Kestrin::schemeOf(this));
    // Disabled wins over pressed: a disabled button is drawn at 0.4, an enabled one held down at
    // 0.6.
    if (!isEnabled() || isDown()) colour = Kestrin::withOpacity(colour, isEnabled() ? 0.6 : 0.4);
    const QRectF glyph(QPointF((width() - glyph_) / 2.0, (height() - glyph_) / 2.0), QSizeF(glyph_, glyph_));
    SystemSymbol::paint(painter, symbol_, glyph, colour);
}
