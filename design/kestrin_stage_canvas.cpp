#include "design/kestrin_stage_canvas.h"

#include "design/kestrin_accessibility.h"

#include "design/kestrin_cube.h"
#include "design/kestrin_stage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// A press becomes a drag after this much travel, so a click stays a click.
constexpr double dragThreshold = 2;

}  // namespace

KestrinStageCanvas::KestrinStageCanvas(KestrinStage* stage) : QWidget(stage), stage_(stage) {
    setObjectName(QStringLiteral("kestrinStageCube"));
    Kestrin::installAccessibility();
    setCursor(Qt::OpenHandCursor);
    setToolTip(KestrinStage::helpText());
}

void KestrinStageCanvas::place(const QRectF& area, double scale) {
    const double left = std::floor(area.left());
    const double top = std::floor(area.top());
    const QRect cover(static_cast<int>(left), static_cast<int>(top),
                      static_cast<int>(std::ceil(area.right()) - left), static_cast<int>(std::ceil(area.bottom()) - top));
    if (cover != geometry()) setGeometry(cover);
    // The widget sits on whole points; the cube keeps its fractional place.
    origin_ = QPointF(area.left() - left, area.top() - top);
    scale_ = scale;
}

QPointF KestrinStageCanvas::toCubeArea(QPointF local) const { return (local - origin_) / scale_; }

QRect KestrinStageCanvas::cubeRect() const {
    if (!pose_ || drawing_.bounds.isEmpty()) return {};
    const QRectF area(origin_ + drawing_.bounds.topLeft() * scale_, drawing_.bounds.size() * scale_);
    // Antialiased edges reach into the next pixel, and at a fractional pixel
    // ratio a point does not end on a whole pixel.
    return area.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void KestrinStageCanvas::show(const KestrinCube::Pose& pose) {
    const bool changed = !pose_ || !(*pose_ == pose);
    if (changed) {
        drawing_ = KestrinCube::prepare(KestrinCube::rasterize(pose));
        pose_ = pose;
    }
    const QRect now = cubeRect();
    // A move of the widget repaints it anyway; a move of the cube inside it
    // (its fractional place) or a new pose repaints where it was and is.
    // Exact comparisons: QPointF's own is fuzzy, and the least shift moves
    // antialiased pixels.
    const bool moved = origin_.x() != shownOrigin_.x() || origin_.y() != shownOrigin_.y() || scale_ != shownScale_;
    if (changed || moved || now != shownRect_) update(shownRect_ | now);
    shownRect_ = now;
    shownOrigin_ = origin_;
    shownScale_ = scale_;
}

void KestrinStageCanvas::paintEvent(QPaintEvent*) {
    if (!pose_ || scale_ <= 0) return;
    QPainter painter(this);
    painter.translate(origin_);
    painter.scale(scale_, scale_);
    KestrinCube::draw(drawing_, painter, cells_);
}

void KestrinStageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressStart_ = toCubeArea(event->position());
    pressGlobal_ = event->globalPosition();
    dragging_ = false;
    event->accept();
}

void KestrinStageCanvas::mouseMoveEvent(QMouseEvent* event) {
    KestrinScene* scene = stage_->scene();
    if (!pressStart_ || !pressGlobal_ || !scene) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Screen travel: the canvas itself moves as the cube bobs.
    const QPointF travel = event->globalPosition() - *pressGlobal_;
    if (!dragging_ && std::hypot(travel.x(), travel.y()) < dragThreshold) return;
    dragging_ = true;
    // The start is in cube-area points, so the hit test does not depend on
    // the stage's size; the travel stays in view points.
    scene->drag(*pressStart_, QSizeF(travel.x(), travel.y()), scene->now());
    event->accept();
}

void KestrinStageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (dragging_) {
        if (KestrinScene* scene = stage_->scene()) scene->endDrag();
    }
    pressStart_.reset();
    pressGlobal_.reset();
    dragging_ = false;
    event->accept();
}
