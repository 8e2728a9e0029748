#include "design/focus_ring.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kRingWidth = 2;

// The ring: laid over the control it marks, inside its edges, so that it is
// clipped wherever the control is, and passing every click through.
class Ring : public QWidget {
public:
    Ring() {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor link = Kestrin::link(Kestrin::schemeOf(this));
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), kRingWidth), link);
        painter.fillRect(QRect(r.left(), r.bottom() + 1 - kRingWidth, r.width(), kRingWidth), link);
        painter.fillRect(QRect(r.left(), r.top() + kRingWidth, kRingWidth, r.height() - 2 * kRingWidth), link);
        painter.fillRect(QRect(r.right() + 1 - kRingWidth, r.top() + kRingWidth, kRingWidth, r.height() - 2 * kRingWidth),
                         link);
    }
};

bool drawsItsOwnRing(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

// Qt marks a window when a Tab key press or a shortcut moved its focus; a
// dialog that focuses its first control as it opens gives the same reason
// without the mark.
bool fromKeyboard(const QWidget* widget, Qt::FocusReason reason) {
    const bool keyboardReason =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    return keyboardReason && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

class FocusRingWatch : public QObject {
public:
    QWidget* target() const { return ring_ && ring_->isVisible() ? target_.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType()) focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event));
            break;
        case QEvent::FocusOut:
            if (watched == target_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                clear();
            else if (watched == target_)
                hideRing();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click: the mouse is in use, so the ring goes, and it does not
            // come back with the window's next activation.
            if (target_) clear();
            break;
        case QEvent::Resize:
        case QEvent::Show:
            if (watched == target_ && ring_ && ring_->isVisible()) place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void focusIn(QWidget* widget, const QFocusEvent* event) {
        const Qt::FocusReason reason = event->reason();
        if (fromKeyboard(widget, reason)) {
            if (drawsItsOwnRing(widget)) {
                clear();
                return;
            }
            target_ = widget;
            showRing();
        } else if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && widget == target_) {
            // Back from a menu or another window: the keyboard still has it.
            showRing();
        } else {
            clear();
        }
    }

    void showRing() {
        if (!ring_) ring_ = new Ring;
        if (ring_->parentWidget() != target_) ring_->setParent(target_);
        place();
        ring_->show();
        ring_->raise();
    }

    void place() { ring_->setGeometry(target_->rect()); }

    void hideRing() {
        if (ring_) ring_->hide();
    }

    void clear() {
        hideRing();
        target_ = nullptr;
    }

    QPointer<QWidget> target_;
    QPointer<Ring> ring_;
};

FocusRingWatch* watch = nullptr;

}  // namespace

namespace Kestrin {

void installFocusRing() {
    if (watch || !qApp) return;
    watch = new FocusRingWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

QWidget* focusRingTarget() { return watch ? watch->target() : nullptr; }

}  // namespace Kestrin
