/*
 * Measures and paints one plain text, either on a single line or wrapped. The setters store a
 * value and ask for a new layout or a repaint; nothing measured is cached, so the size hints and
 * the painting work from the current fields each time. There are two ways to wrap: Qt's own,
 * through textFlags, and line by line through wrappedLines, which layoutByLines selects.
 * linesHeight and paintEvent must take the same way and use the same spacing, or the height given
 * to the layout will not fit what is drawn.
 */
#include "design/kestrin_text.h"

#include "design/kestrin_accessibility.h"
#include "design/window_scheme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <utility>

namespace {

// Wide enough for any line: a one-line text is measured on it.
constexpr int kUnbounded = 1 << 20;

// Characters in a line of a wrapping text's preferred width.
constexpr int kPreferredMeasure = 60;

}  // namespace

KestrinText::KestrinText(const QString& text, const QFont& font, Kestrin::ColorToken colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(std::move(colour)) {
    Kestrin::installAccessibility();
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KestrinText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void KestrinText::setWrapping(bool wrapping) {
    if (wrapping == wrapping_) return;
    wrapping_ = wrapping;
    // A fixed vertical policy would cap a wrapped text at its one-line hint.
    QSizePolicy policy = sizePolicy();
    // Must agree with wrapping_: the constructor's Fixed policy matches its initial false.
    policy.setVerticalPolicy(wrapping ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrapping);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void KestrinText::setMaximumLines(int lines) {
    // A negative count becomes 0, which means no limit.
    maximumLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

void KestrinText::setLineGap(int gap) {
    // For wrapping text, a gap above 0 also switches measuring and painting to the line-by-line
    // way.
    lineGap_ = std::max(0, gap);
    updateGeometry();
    update();
}

void KestrinText::setBreakingLongWords(bool breaking) {
    breakingLongWords_ = breaking;
    updateGeometry();
    update();
}

void KestrinText::setColour(Kestrin::ColorToken colour) {
    colour_ = std::move(colour);
    // Colour does not affect size, so a repaint is enough.
    update();
}

int KestrinText::firstBaseline() const { return contentsMargins().top() + fontMetrics().ascent(); }

int KestrinText::textFlags() const {
    // No mnemonic flag is set, so an ampersand is drawn as it stands.
    return Qt::AlignLeading | Qt::AlignTop | (wrapping_ ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QStringList KestrinText::wrappedLines(int width) const {
    QTextLayout layout(text_, font());
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(breakingLongWords_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The limit is tested after a line is created: with a maximum of 2, the third is created
        // but not added.
        if (maximumLines_ > 0 && lines.size() == maximumLines_) break;
        // Margins wider than the widget can make the width zero or negative; 1 is the least used.
        line.setLineWidth(std::max(1, width));
        // Trimming drops the space at which the line was broken.
        lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int KestrinText::linesHeight(int width) const {
    const QFontMetrics metrics = fontMetrics();
    if (layoutByLines()) {
        const auto count = static_cast<int>(std::max<qsizetype>(1, wrappedLines(width).size()));
        // Gaps lie only between lines. With height 16, leading 2 and gap 4, three lines take 3 *
        // 16 + 2 * 6 = 60, which matches paintEvent: steps of 22 put the third line at 44, ending
        // at 60.
        return count * metrics.height() + (count - 1) * (metrics.leading() + lineGap_);
    }
    int height = metrics.boundingRect(QRect(0, 0, std::max(1, width), kUnbounded), textFlags(), text_).height();
    // The last line has no leading below it: 2 lines at spacing 18 and leading 2 allow 34.
    if (maximumLines_ > 0) height = std::min(height, maximumLines_ * metrics.lineSpacing() - metrics.leading());
    // An empty text still takes the height of one line.
    return std::max(height, metrics.height());
}

QSize KestrinText::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), Qt::TextSingleLine, text_).width();
    // A wrapping text asks for a readable measure, not for one long line.
    if (wrapping_) width = std::min(width, metrics.averageCharWidth() * kPreferredMeasure);
    const int horizontal = margins.left() + margins.right();
    // heightForWidth expects the margins included and takes them off again. It calls sizeHint only
    // when not wrapping, and sizeHint calls it only when wrapping, so the two cannot recurse.
    return {width + horizontal,
            wrapping_ ? heightForWidth(width + horizontal) : metrics.height() + margins.top() + margins.bottom()};
}

// Wrapping text may shrink to one average character by one line; a single line may not go below
// its full hint.
QSize KestrinText::minimumSizeHint() const {
    if (!wrapping_) return sizeHint();
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right() + fontMetrics().averageCharWidth(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

int KestrinText::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    if (!wrapping_) return sizeHint().height();
    return linesHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

void KestrinText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_(Kestrin::schemeOf(this)));
    QRect area = contentsRect();
    // drawText with wrapping flags lays out the whole text, so the clip is what cuts the lines
    // past the maximum.
    if (wrapping_ && maximumLines_ > 0) area.setHeight(std::min(area.height(), linesHeight(area.width())));
    painter.setClipRect(area);
    if (layoutByLines()) {
        // Line by line, each the font's spacing plus the gap below the last.
        const QFontMetrics metrics = fontMetrics();
        int top = area.top();
        for (const QString& line : wrappedLines(area.width())) {
            painter.drawText(QRect(area.left(), top, area.width(), metrics.height()),
                             Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine, line);
            top += metrics.lineSpacing() + lineGap_;
        }
        return;
    }
    painter.drawText(area, textFlags(), text_);
}

void KestrinText::changeEvent(QEvent* event) {
    // The hints are measured from the font, so a new font makes them stale.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}
