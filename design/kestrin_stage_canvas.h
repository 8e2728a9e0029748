#pragma once

#include "design/kestrin_cube.h"
#include "design/kestrin_cube_cells.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

#include <optional>

class KestrinStage;

// The stage's cube: draws the scene's pose of the frame on screen into the
// cube area, scaled to the stage, and turns mouse drags over its whole
// rectangle into scene drags.
class KestrinStageCanvas : public QWidget {
    Q_OBJECT

public:
    explicit KestrinStageCanvas(KestrinStage* stage);

    // Puts the cube area at `area` (stage coordinates, fractional) drawn at
    // `scale` screen points per cube-area point.
    void place(const QRectF& area, double scale);

    // A point of this widget in cube-area coordinates.
    QPointF toCubeArea(QPointF local) const;

    // Shows the cube in `pose`, repainting only the part of the widget the
    // cube covered or covers now. The pose's drawing is kept and painted
    // again as long as the pose stays the same.
    void show(const KestrinCube::Pose& pose);

    // The part of this widget the cube of the last shown pose paints; empty
    // before the first.
    QRect cubeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KestrinStage* stage_;
    QPointF origin_;  // where the cube area's corner lies inside this widget
    double scale_ = 1;
    std::optional<KestrinCube::Pose> pose_;
    KestrinCube::Drawing drawing_;
    KestrinCube::CellPainter cells_;
    // Where the cube was last shown: its rectangle, fractional place and scale.
    QRect shownRect_;
    QPointF shownOrigin_;
    double shownScale_ = 0;
    std::optional<QPointF> pressStart_;   // cube-area point the press began at
    std::optional<QPointF> pressGlobal_;  // screen point the press began at
    bool dragging_ = false;
};
