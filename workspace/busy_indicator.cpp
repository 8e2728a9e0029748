/*
 * Draws a ring of spokes from one step counter that a timer advances; a spoke's opacity follows
 * from how far it lies behind that step. The timer runs only between the show and hide events, so
 * a hidden indicator causes no repaints.
 */
#include "workspace/busy_indicator.h"

#include "design/window_scheme.h"

#include <QPainter>

#include <utility>

namespace {

constexpr int kSpokes = 8;
// With eight spokes, one full turn takes 800 ms.
constexpr int kStepMilliseconds = 100;

}  // namespace

BusyIndicator::BusyIndicator(Kestrin::ColorToken colour, QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)) {
    setAccessibleName(QStringLiteral("Working"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(kStepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0;
    const QColor colour = colour_(Kestrin::schemeOf(this));
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the darkest; the ones behind it fade.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // Adding kSpokes keeps the age from going negative: at step 2, spoke 5 has age 5 and
        // opacity 0.5. The oldest, age 7, keeps 0.3.
        QPen pen(Kestrin::withOpacity(colour, 1.0 - age * 0.8 / kSpokes), radius * 0.22);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}
