#include "design/selection_mark.h"

#include "design/kestrin_painting.h"
#include "design/kestrin_tokens.h"
#include "design/kestrin_accessibility.h"
#include "design/window_scheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The faint border of a box that cannot be chosen.
constexpr double kUnavailableBorderOpacity = 0.45;

// The check and the minus are drawn, not set in a font, so they look the
// same whichever fonts the machine has. Their size and stroke match a
// 9-point heavy glyph centred in the box.
constexpr double kGlyphStroke = 2.0;

void paintCheck(QPainter& painter) {
    QPainterPath path;
    path.moveTo(4.5, 8.3);
    path.lineTo(7.0, 10.8);
    path.lineTo(11.6, 5.2);
    painter.setPen(QPen(Qt::white, kGlyphStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void paintMinus(QPainter& painter) {
    painter.setPen(QPen(Qt::white, kGlyphStroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.75, 8.0), QPointF(11.25, 8.0));
}

}  // namespace

SelectionMark::SelectionMark(SelectionState state, QWidget* parent) : QWidget(parent), state_(state) {
    Kestrin::installAccessibility();
    setFixedSize(side, side);
}

void SelectionMark::setState(SelectionState state) {
    if (state == state_) return;
    state_ = state;
    update();
}

void SelectionMark::paintEvent(QPaintEvent*) {
    using namespace Kestrin;
    const Scheme scheme = schemeOf(this);
    const bool on = state_ == SelectionState::mixed || state_ == SelectionState::checked;
    const QRect box((width() - side) / 2, (height() - side) / 2, side, side);

    QPainter painter(this);
    painter.fillRect(box, on ? blue() : surface(scheme));
    QColor border = blue();
    if (state_ == SelectionState::unavailable)
        border = withOpacity(copy(scheme), kUnavailableBorderOpacity);
    else if (state_ == SelectionState::unchecked)
        border = copy(scheme);
    paintInnerBorder(painter, box, border);

    painter.translate(box.topLeft());
    switch (state_) {
    case SelectionState::checked:
        painter.setRenderHint(QPainter::Antialiasing);
        paintCheck(painter);
        break;
    case SelectionState::mixed:
        painter.setRenderHint(QPainter::Antialiasing);
        paintMinus(painter);
        break;
    case SelectionState::unavailable:
        painter.fillRect(QRect(6, 6, 4, 4), copy(scheme));
        break;
    case SelectionState::unchecked:
        break;
    }
}
