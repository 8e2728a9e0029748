/*
 * Paints the small widgets of the status page: ruled rows, line graphs, meters and shrinking text.
 * Setters store a value and request a repaint. Colours are kept as tokens and resolved against the
 * window's scheme inside paintEvent, so a repaint uses the scheme in force at that moment. The
 * line graph takes its geometry from StatusTexts::sparklinePoints, while the other widgets work
 * theirs out as they paint.
 */
#include "pages/status/status_graphics.h"

#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "pages/status/status_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

void RuledRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
}

// The label is returned without a parent, so the caller has to place it in a layout or give it an
// owner.
KestrinText* namedText(const QString& name, const QString& content, const QFont& font, Kestrin::ColorToken colour) {
    auto* label = new KestrinText(content, font, std::move(colour));
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

Sparkline::Sparkline(Kestrin::ColorToken tint, std::optional<double> maximum, QWidget* parent)
    : QWidget(parent), tint_(std::move(tint)), maximum_(maximum) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setValues(const QList<double>& values) {
    values_ = values;
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    // The points are worked out anew at each paint from the current size, so a resize needs no
    // step of its own.
    const QList<QPointF> points = StatusTexts::sparklinePoints(values_, maximum_, QSizeF(size()));
    if (points.isEmpty()) return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(tint_(Kestrin::schemeOf(this)), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt's default limit of 2 would bevel the sharp peaks of a busy series.
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

MeterBar::MeterBar(Kestrin::ColorToken colour, int height, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void MeterBar::setColour(Kestrin::ColorToken colour) {
    colour_ = std::move(colour);
    update();
}

void MeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    painter.fillRect(rect(), Kestrin::raised(scheme));
    // The comparison is false for NaN as well as for negative fractions, so both leave the track
    // empty, and 1.3 fills it whole. At 0.25 and a width of 120 the fill is 30 wide.
    const double share = fraction_ > 0 ? std::min(fraction_, 1.0) : 0;
    const double filled = share * width();
    if (filled > 0) painter.fillRect(QRectF(0, 0, filled, height()), colour_(scheme));
}

FittingText::FittingText(const QString& text, const QFont& font, Kestrin::ColorToken colour, double minimumScale,
                         QWidget* parent)
    : QWidget(parent), text_(text), colour_(std::move(colour)), minimumScale_(minimumScale) {
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FittingText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    update();
}

// Asks for the width at the full font size, so the text shrinks only when the layout grants less
// than this.
QSize FittingText::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

// A zero width lets a layout squeeze the text as far as it must; paintEvent then shrinks and cuts
// it.
QSize FittingText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void FittingText::paintEvent(QPaintEvent*) {
    // Fonts here are set in pixels: step down a pixel at a time until the
    // text fits or the smallest allowed size is reached.
    QFont shown = font();
    const int full = std::max(1, font().pixelSize());
    // Rounded up so that the size stays at or above the allowed share: 13 pixels at a scale of 0.7
    // give 9.1, so the smallest size is 10.
    const int smallest = std::max(1, static_cast<int>(std::ceil(full * minimumScale_)));
    const double width = contentsRect().width();
    for (int size = full; size >= smallest; --size) {
        shown.setPixelSize(size);
        if (QFontMetricsF(shown).horizontalAdvance(text_) <= width) break;
    }
    QPainter painter(this);
    painter.setFont(shown);
    painter.setPen(colour_(Kestrin::schemeOf(this)));
    // If no size fitted, the loop leaves the font at the smallest one and the text is cut here. A
    // text that fits passes through unchanged.
    const QString line = QFontMetrics(shown).elidedText(text_, Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line);
}
