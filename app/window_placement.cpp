#include "app/window_placement.h"

#include "workspace/workspace_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

// `area` in points, each side cut to what its pixels hold: at a scale of 1.5
// a screen 1000 pixels high is 666.67 points, which Qt rounds up to 667, and
// 667 points would take 1001 pixels.
QRect wholePoints(const QRect& area, qreal ratio) {
    const auto fit = [ratio](int points) {
        return static_cast<int>(std::floor(std::floor(points * ratio + 1e-6) / ratio + 1e-6));
    };
    return {area.topLeft(), QSize(fit(area.width()), fit(area.height()))};
}

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window) : QObject(&window), window_(window) {
    const QMargins known = decorations();
    place(known);
    // A platform that knows the decorations before the window shows needs
    // nothing more; under a window manager they come once it is mapped.
    if (known.isNull()) window.installEventFilter(this);
}

QMargins WindowPlacement::decorations() const {
    const QWindow* handle = window_.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void WindowPlacement::place(const QMargins& decorations) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = WorkspaceWindow::initialFrame(
        wholePoints(screen->availableGeometry(), screen->devicePixelRatio()), decorations);
    window_.resize(frame.size().shrunkBy(decorations));
    // A window's position is its frame's.
    window_.move(frame.topLeft());
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QMargins known = decorations();
        if (!known.isNull()) {
            window_.removeEventFilter(this);
            // Placed once the event is done with, not from inside it.
            QMetaObject::invokeMethod(
                this, [this, known] { place(known); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
