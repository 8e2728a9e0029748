/*
 * Holds a text in its visible form and shortens it afresh from the current width at each paint, so
 * resizing needs no stored result. The size hint asks for the whole text, while the minimum width
 * is zero, which lets a layout squeeze it.
 */
#include "workspace/elided_text.h"

#include "design/window_scheme.h"
#include "platform/file_name.h"

#include <QFontMetrics>
#include <QtMath>
#include <QPainter>

#include <utility>

ElidedText::ElidedText(const QString& text, const QFont& font, Kestrin::ColorToken colour, Qt::TextElideMode mode,
                       QWidget* parent)
    : QWidget(parent), text_(platform::visibleFileName(text)), colour_(std::move(colour)), mode_(mode) {
    setFont(font);
    setAccessibleName(text_);
    // Horizontally the hint is ignored, so a long path cannot widen the window; the height stays
    // at one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedText::setText(const QString& text) {
    const QString visible = platform::visibleFileName(text);
    // Compared after conversion, since text_ holds the converted form; an equal text costs no new
    // layout or repaint.
    if (visible == text_) return;
    text_ = visible;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ElidedText::setColour(Kestrin::ColorToken colour) {
    colour_ = std::move(colour);
    update();
}

QString ElidedText::shownText() const {
    return fontMetrics().elidedText(text_, mode_, contentsRect().width(), Qt::TextSingleLine);
}

QSize ElidedText::sizeHint() const {
    // The whole text must fit the width it asks for: a width rounded down
    // from the text's fractional advance would cut its last letters.
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(text_));
    return {width, fontMetrics().height()};
}

QSize ElidedText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_(Kestrin::schemeOf(this)));
    painter.drawText(contentsRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
