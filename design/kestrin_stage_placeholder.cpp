/*
 * Sets a title, a line and optional actions over a plain blue panel, without timer or animation. A
 * change of text, size or panel height leads to layoutCopy, which has fitTitle choose the title's
 * size, then measures the copy and centres it in the panel. The copy is a child widget, so it
 * appears over the fill that paintEvent lays down.
 */
#include "design/kestrin_stage_placeholder.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTitleSize = 44;
// A long title shrinks this far before it is cut after two lines.
constexpr double kTitleShrinkLimit = 0.6;
constexpr int kTitleLines = 2;
constexpr int kCopySpacing = 18;
constexpr int kActionsTopMargin = 6;
constexpr int kCopyMaximumWidth = 440;
constexpr double kCopyWidthShare = 0.42;
constexpr int kMinimumLeadingInset = 32;
constexpr double kLeadingInsetShare = 0.08;

}  // namespace

KestrinStagePlaceholder::KestrinStagePlaceholder(const QString& title, const QString& line, bool working, bool done,
                                                 QWidget* actions, QWidget* parent)
    : KestrinHeroStage(parent),
      title_(new KestrinText(title, Kestrin::font(Kestrin::Family::silkscreen, kTitleSize), Kestrin::fixed(Qt::white))),
      line_(new KestrinText(line, Kestrin::font(Kestrin::Family::geist, 15, QFont::Medium),
                            Kestrin::fixed(Kestrin::tint()))),
      actions_(actions),
      copy_(new QWidget(this)),
      working_(working),
      done_(done) {
    title_->setWrapping(true);
    title_->setMaximumLines(kTitleLines);
    line_->setWrapping(true);

    auto* column = new QVBoxLayout(copy_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCopySpacing);
    column->addWidget(title_);
    column->addWidget(line_);
    // Without actions no frame is added, so the column leaves no spacing below the line. The frame
    // needs no parent here: adding it to the column hands it to copy_.
    if (actions_) {
        auto* actionsFrame = new QWidget;
        auto* frameLayout = new QVBoxLayout(actionsFrame);
        frameLayout->setContentsMargins(0, kActionsTopMargin, 0, 0);
        frameLayout->addWidget(actions_, 0, Qt::AlignLeading);
        column->addWidget(actionsFrame);
    }
}

void KestrinStagePlaceholder::setTitle(const QString& title) {
    title_->setText(title);
    layoutCopy();
}

void KestrinStagePlaceholder::setLine(const QString& line) {
    line_->setText(line);
    layoutCopy();
}

void KestrinStagePlaceholder::resizeEvent(QResizeEvent* event) {
    KestrinHeroStage::resizeEvent(event);
    layoutCopy();
}

void KestrinStagePlaceholder::fitTitle(int width) {
    // The largest size down to the limit at which the title takes two lines.
    const int smallest = static_cast<int>(std::ceil(kTitleSize * kTitleShrinkLimit));
    // Each call starts again from 44, so a title regains its size when the stage widens. The last
    // size tried is ceil(26.4) = 27; if that still needs more than two lines, the title stays at
    // 27.
    for (int size = kTitleSize; size >= smallest; --size) {
        title_->setFont(Kestrin::font(Kestrin::Family::silkscreen, size));
        QFontMetrics metrics(title_->font());
        const int height =
            metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, title_->text()).height();
        if (height <= kTitleLines * metrics.lineSpacing()) return;
    }
}

void KestrinStagePlaceholder::layoutCopy() {
    // With no panel height set the whole widget counts as panel; paintEvent must choose the same
    // way or the copy would sit off the blue's centre.
    const int panel = panelHeight() > 0 ? panelHeight() : height();
    // The buttons keep their width where the share of the stage is narrower.
    const int copyWidth = std::max(std::min(static_cast<int>(width() * kCopyWidthShare), kCopyMaximumWidth),
                                   copy_->minimumSizeHint().width());
    // A stage 1000 wide gets an inset of 80; at 300 the share is only 24, so 32 holds.
    const int inset = std::max(static_cast<int>(width() * kLeadingInsetShare), kMinimumLeadingInset);
    fitTitle(copyWidth);
    // Brings the layout up to date at once, so the height below is measured with the font fitTitle
    // has just set.
    copy_->layout()->activate();
    const int copyHeight = copy_->hasHeightForWidth() ? copy_->heightForWidth(copyWidth) : copy_->sizeHint().height();
    // Copy taller than the panel starts at its top edge rather than above it.
    copy_->setGeometry(inset, std::max(0, (panel - copyHeight) / 2), copyWidth, copyHeight);
}

void KestrinStagePlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int panel = panelHeight() > 0 ? panelHeight() : height();
    painter.fillRect(QRect(0, 0, width(), panel), Kestrin::blue());
}
