#include "workspace/screen_cover_windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Paints itself black rather than through its palette: the application's
// style gives every window the palette of its scheme, the canvas behind.
class CoverWindow : public QWidget {
public:
    CoverWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("screenCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::black);
    }
};

QWidget* makeCover(QScreen* screen) {
    auto* window = new CoverWindow;
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    // Full screen, so that the desktop's own panels go behind it too.
    window->showFullScreen();
    return window;
}

bool isEscape(const QEvent* event) {
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace

ScreenCoverWindows::ScreenCoverWindows() = default;

ScreenCoverWindows::~ScreenCoverWindows() { hide(); }

int ScreenCoverWindows::show(std::function<void()> escapePressed) {
    hide();
    for (QScreen* screen : QGuiApplication::screens()) windows_.append(makeCover(screen));
    if (windows_.isEmpty()) return 0;

    QWidget* first = windows_.constFirst();
    first->raise();
    first->activateWindow();
    escapePressed_ = std::move(escapePressed);
    qApp->installEventFilter(this);
    watching_ = true;
    return static_cast<int>(windows_.size());
}

void ScreenCoverWindows::hide() {
    if (watching_) {
        qApp->removeEventFilter(this);
        watching_ = false;
    }
    escapePressed_ = nullptr;
    for (const QPointer<QWidget>& window : std::as_const(windows_)) delete window.data();
    windows_.clear();
}

QList<QWidget*> ScreenCoverWindows::windows() const {
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& window : windows_)
        if (window) shown.append(window.data());
    return shown;
}

bool ScreenCoverWindows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed here, Escape triggers no shortcut and arrives as a key
        // press below, where it goes no further.
        if (isEscape(event)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (isEscape(event)) {
            // A copy: the callback may end Wipe Mode, which drops the original.
            if (const std::function<void()> callback = escapePressed_) callback();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
