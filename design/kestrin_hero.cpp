/*
 * Stacks a stage over a scrolling column of details and forwards the title, line and two flags to
 * the stage. The parts are placed in layoutParts(), which the constructor runs once and each
 * resize runs again, with stageHeight() and sideInset() turning the hero's size into the measures
 * it needs.
 */
#include "design/kestrin_hero.h"

#include "design/kestrin_hero_stage.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStageShare = 0.5;
constexpr double kSideInsetShare = 0.08;

}  // namespace

KestrinHero::KestrinHero(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                         QWidget* details, QWidget* parent)
    : QWidget(parent),
      details_(details),
      stage_(makeHeroStage(title, line, working, done, actions, this)),
      scroll_(new QScrollArea(this)),
      detailsFrame_(new QWidget) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The scroll area shows the page behind it: no frame, no fill of its own.
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    detailsFrame_->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(detailsFrame_);
    column->setSpacing(0);
    if (details_) column->addWidget(details_);
    // The stretch takes the spare height, so short details stay at the top of the scroll area.
    column->addStretch(1);
    scroll_->setWidget(detailsFrame_);

    // The scroll area, made after the stage, would be drawn over it.
    stage_->raise();
    layoutParts();
}

void KestrinHero::setTitle(const QString& title) { stage_->setTitle(title); }
void KestrinHero::setLine(const QString& line) { stage_->setLine(line); }
void KestrinHero::setWorking(bool working) { stage_->setWorking(working); }
void KestrinHero::setDone(bool done) { stage_->setDone(done); }

// Rounds half the height down, then applies the minimum: 701 gives 350, while 500 gives 250 and so
// 300.
int KestrinHero::stageHeight(int heroHeight) {
    return std::max(static_cast<int>(std::floor(heroHeight * kStageShare)), minimumStageHeight);
}

int KestrinHero::sideInset(int heroWidth) {
    return std::max(static_cast<int>(std::floor(heroWidth * kSideInsetShare)), minimumSideInset);
}

QSize KestrinHero::sizeHint() const { return {880, 2 * minimumStageHeight}; }

void KestrinHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void KestrinHero::layoutParts() {
    const int w = width();
    const int h = height();
    const int stage = stageHeight(h);
    const int inset = sideInset(w);

    // The panel height goes first, so that a resize event caused by setGeometry() finds it already
    // up to date.
    stage_->setPanelHeight(stage);
    stage_->setGeometry(0, 0, w, stage + clearBand);

    // Below 440 points of height the stage and the band alone fill the hero.
    const int scrollTop = stage + clearBand;
    // A height of 1000 leaves 1000 - (500 + 140) = 360 for the details; 400 would leave -40, which
    // becomes 0 and hides the scroll area.
    const int scrollHeight = std::max(0, h - scrollTop);
    scroll_->setGeometry(0, scrollTop, w, scrollHeight);
    scroll_->setVisible(scrollHeight > 0);
    detailsFrame_->layout()->setContentsMargins(inset, 0, inset, bottomInset);
}
