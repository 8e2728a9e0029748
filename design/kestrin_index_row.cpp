/*
 * Draws one numbered row: the index, a title over an optional detail, an optional value at the far
 * end and a thin rule along the top. The text rectangles for a given width come from layoutFor(),
 * which both sizeHint() and paintEvent() use, so measured and painted sizes agree. That holds only
 * while the measuring helpers and the painter share the same fonts and alignment flags.
 */
#include "design/kestrin_index_row.h"

#include "design/kestrin_accessibility.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kUnboundedExtent = 1 << 20;
constexpr int kWrapped = Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kOneLine = Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine;

QFont numberFont() { return Kestrin::font(Kestrin::Family::geistMono, 12, QFont::Medium); }
QFont titleFont() { return Kestrin::font(Kestrin::Family::geist, 14, QFont::DemiBold); }
QFont detailFont() { return Kestrin::font(Kestrin::Family::geist, 12); }
QFont valueFont() { return Kestrin::font(Kestrin::Family::geistMono, 13, QFont::DemiBold); }

int oneLineWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, kUnboundedExtent, kUnboundedExtent), kOneLine, text).width();
}

int wrappedHeight(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), kUnboundedExtent), kWrapped, text).height();
}

}  // namespace

KestrinIndexRow::KestrinIndexRow(int index, const QString& title, const QString& detail, std::optional<QString> value,
                                 QWidget* parent)
    : QWidget(parent), index_(index), title_(title), detail_(detail), value_(std::move(value)) {
    Kestrin::installAccessibility();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Title and detail wrap, so the row's height depends on the width it is given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    setAccessibleDescription(detail);
}

void KestrinIndexRow::setValue(std::optional<QString> value) {
    // No value and an empty value are different: an empty one still reserves its spacing in the
    // layout.
    if (value == value_) return;
    value_ = std::move(value);
    updateGeometry();
    update();
}

// Pads to two digits, so 7 becomes "07"; 123 keeps its three digits.
QString KestrinIndexRow::numberText(int index) { return QString::asprintf("%02d", index); }

KestrinIndexRow::Layout KestrinIndexRow::layoutFor(int width) const {
    const QFontMetrics numberMetrics(numberFont());
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics valueMetrics(valueFont());

    const int valueWidth = value_ ? oneLineWidth(valueFont(), *value_) : 0;
    const int columnX = numberWidth + spacing;
    // The spacer keeps at least its minimum, with the stack's spacing on
    // both sides of it; the column gets what is left, up to its ideal width.
    const int reserved = columnX + spacing + minimumGap + (value_ ? spacing + valueWidth : 0);
    const int ideal = std::max(oneLineWidth(titleFont(), title_), oneLineWidth(detailFont(), detail_));
    // With 150 left over, an ideal width of 200 is cut to 150 and the text wraps, while an ideal
    // of 100 stays 100. The floor of 1 keeps the column valid when the row is narrower than the
    // reserved part.
    const int columnWidth = std::max(1, std::min(ideal, width - reserved));

    const int titleHeight = wrappedHeight(titleFont(), title_, columnWidth);
    const int detailHeight = detail_.isEmpty() ? 0 : wrappedHeight(detailFont(), detail_, columnWidth);

    Layout layout;
    // Number, title and value share one baseline, set by the tallest ascent among them. Each
    // rectangle then starts its own font's ascent above that line, so smaller text begins lower.
    // An absent value must not push the line down.
    const int ascent = std::max({numberMetrics.ascent(), titleMetrics.ascent(), value_ ? valueMetrics.ascent() : 0});
    layout.baseline = verticalPadding + ascent;
    layout.number = QRect(0, layout.baseline - numberMetrics.ascent(), numberWidth, numberMetrics.height());
    layout.title = QRect(columnX, layout.baseline - titleMetrics.ascent(), columnWidth, titleHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. Without a detail the
    // rectangle has no height, and the row's bottom is taken from the title instead.
    layout.detail =
        QRect(columnX, layout.title.bottom() + 1 + (detail_.isEmpty() ? 0 : lineSpacing), columnWidth, detailHeight);
    int bottom =
        std::max(layout.number.bottom(), layout.detail.isEmpty() ? layout.title.bottom() : layout.detail.bottom());
    if (value_) {
        // The value ends at the row's right edge while there is room. Once the column is down to
        // its floor, the first operand wins and the value runs past the edge rather than over the
        // title.
        layout.value = QRect(std::max(columnX + columnWidth + spacing + minimumGap + spacing, width - valueWidth),
                             layout.baseline - valueMetrics.ascent(), valueWidth, valueMetrics.height());
        bottom = std::max(bottom, layout.value->bottom());
    }
    // Turns the inclusive bottom back into a height: content whose last row is 29 takes 30, plus
    // the lower padding.
    layout.height = bottom + 1 + verticalPadding;
    return layout;
}

QSize KestrinIndexRow::sizeHint() const {
    const int valueWidth = value_ ? oneLineWidth(valueFont(), *value_) : 0;
    const int ideal = std::max(oneLineWidth(titleFont(), title_), oneLineWidth(detailFont(), detail_));
    // The same sum that layoutFor() reserves, plus the ideal column, so at this width the column
    // gets exactly its ideal width.
    const int width = numberWidth + spacing + ideal + spacing + minimumGap + (value_ ? spacing + valueWidth : 0);
    return {width, layoutFor(width).height};
}

QSize KestrinIndexRow::minimumSizeHint() const {
    const int valueWidth = value_ ? oneLineWidth(valueFont(), *value_) : 0;
    // Leaves the text column out altogether, since it can shrink and wrap; the number, gaps and
    // value cannot.
    const int width = numberWidth + spacing + spacing + minimumGap + (value_ ? spacing + valueWidth : 0);
    // The height at the ideal width: layouts ask the height for the width
    // they give, and a minimum taken at the narrowest width would make
    // every list of rows needlessly tall.
    return {width, sizeHint().height()};
}

void KestrinIndexRow::paintEvent(QPaintEvent*) {
    using namespace Kestrin;
    const Scheme scheme = schemeOf(this);
    const Layout layout = layoutFor(width());
    QPainter painter(this);

    painter.setFont(numberFont());
    painter.setPen(copy(scheme));
    painter.drawText(layout.number, kOneLine, numberText(index_));

    painter.setFont(titleFont());
    painter.setPen(text(scheme));
    painter.drawText(layout.title, kWrapped, title_);

    if (!detail_.isEmpty()) {
        painter.setFont(detailFont());
        painter.setPen(copy(scheme));
        painter.drawText(layout.detail, kWrapped, detail_);
    }

    if (layout.value) {
        painter.setFont(valueFont());
        painter.setPen(text(scheme));
        // layoutFor() sets this rectangle only when value_ holds something, so the dereference is
        // valid here.
        painter.drawText(*layout.value, kOneLine, *value_);
    }

    // Over the content, inside the row's own height.
    painter.fillRect(QRect(0, 0, width(), 1), rule(scheme));
}
