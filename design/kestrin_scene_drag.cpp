#include "design/kestrin_scene.h"

#include <algorithm>
#include <cmath>

// Sets a dragged angle and, when time has moved on since the last event, the
// speed it will coast with after release.
void KestrinScene::follow(double value, double t, double& velocity) {
    State& s = state_;
    if (s.lastDrag && t > s.lastDrag->time) velocity = (value - s.lastDrag->value) / (t - s.lastDrag->time);
    s.lastDrag = DragSample{value, t};
}

void KestrinScene::drag(QPointF start, QSizeF translation, double t) {
    State& s = state_;
    using Kind = DragMode::Kind;
    const double width = translation.width();
    const double height = translation.height();

    if (!s.dragMode) {
        s.dragMode = DragMode{Kind::undecided, 0};
        // The layer under the pointer as the cube stands at the first event.
        s.dragStartLayer = KestrinCube::layer(start, pose(t));
    }

    if (s.dragMode->kind == Kind::undecided) {
        if (std::hypot(width, height) < 6) return;
        if (std::abs(height) > std::abs(width)) {
            s.dragMode = DragMode{Kind::tilt, 0};
            s.dragBase = s.pitch;
        } else if (s.dragStartLayer && !s.dragStartLayer->top) {
            s.dragMode = DragMode{Kind::twist, s.dragStartLayer->index};
            s.dragBase = s.twist[static_cast<std::size_t>(s.dragStartLayer->index)];
        } else {
            s.dragMode = DragMode{Kind::spin, 0};
            s.dragBase = s.yaw;
        }
        s.lastDrag.reset();
    }

    switch (s.dragMode->kind) {
    case Kind::twist: {
        const auto k = static_cast<std::size_t>(s.dragMode->layer);
        const double value = width * dragDegreesPerPoint + s.dragBase;
        follow(value, t, s.twistVelocity[k]);
        s.twist[k] = value;
        break;
    }
    case Kind::spin: {
        const double value = width * dragDegreesPerPoint + s.dragBase;
        follow(value, t, s.yawVelocity);
        s.yaw = value;
        break;
    }
    case Kind::tilt:
        s.pitch = std::clamp(s.dragBase - tiltDegreesPerPoint * height, -25.0, 25.0);
        break;
    case Kind::undecided:
        break;
    }
}

void KestrinScene::endDrag() {
    State& s = state_;
    s.dragMode.reset();
    s.dragStartLayer.reset();
    s.lastDrag.reset();
    // Without motion a released layer must not coast on.
    if (reduceMotion_) {
        s.yawVelocity = 0;
        s.twistVelocity = {0, 0, 0};
    }
}
