#include "design/focus_ring.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace {

// Each tone's line; the ring is twice as wide.
constexpr int kToneWidth = 2;
constexpr char kHidesRingsProperty[] = "kestrinHidesFocusRings";

void paintFrame(QPainter& painter, const QRect& r, const QColor& colour) {
    if (r.width() <= 2 * kToneWidth || r.height() <= 2 * kToneWidth) {
        painter.fillRect(r, colour);
        return;
    }
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kToneWidth), colour);
    painter.fillRect(QRect(r.left(), r.bottom() + 1 - kToneWidth, r.width(), kToneWidth), colour);
    painter.fillRect(QRect(r.left(), r.top() + kToneWidth, kToneWidth, r.height() - 2 * kToneWidth), colour);
    painter.fillRect(QRect(r.right() + 1 - kToneWidth, r.top() + kToneWidth, kToneWidth, r.height() - 2 * kToneWidth),
                     colour);
}

// The ring: laid around the control it marks, passing every click through.
// No one colour stands out from everything a control lies on or is filled
// with (the link blue is the stage's own blue, and the orange and red fills
// sit between light and dark), so the ring is a dark and a white line side
// by side: against any colour one of the two has at least 4.4:1. The outer
// line is the one that stands out from the scheme's canvas.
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
        const bool dark = Kestrin::schemeOf(this) == Kestrin::Scheme::dark;
        const QColor light(Qt::white);
        paintFrame(painter, rect(), dark ? light : Kestrin::ink());
        paintFrame(painter, rect().adjusted(kToneWidth, kToneWidth, -kToneWidth, -kToneWidth),
                   dark ? Kestrin::ink() : light);
    }
};

bool drawsNoRing(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (at->property(kHidesRingsProperty).toBool()) return true;
    }
    return false;
}

// Qt marks a window when a Tab key press or a shortcut moved its focus; a
// dialog that focuses its first control as it opens gives the same reason
// without the mark.
bool fromKeyboard(const QWidget* widget, Qt::FocusReason reason) {
    const bool keyboardReason =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    return keyboardReason && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Shown and enabled, with no container up to its window hidden: while a
// container is being hidden its children still count as visible.
bool canHoldFocus(const QWidget* widget) {
    return widget->isEnabled() && widget->isVisible() && widget->isVisibleTo(widget->window());
}

// Inside a menu, a combo box's list or another popup.
bool inPopup(const QWidget* widget) { return widget && widget->window()->windowType() == Qt::Popup; }

using Containers = QList<QPointer<QWidget>>;

// The containers around `widget`, its parent first, up to its window.
Containers containersOf(QWidget* widget) {
    Containers around;
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        around.append(at);
        if (at->isWindow()) break;
    }
    return around;
}

// Where the focus stays when a control inside `around` gives it up: the
// nearest scroll area that can hold the focus (nothing inside it is brought
// into view then), else the nearest container that can; none when there is
// neither. A container being deleted reads as none and is passed over.
QWidget* focusPlace(const Containers& around) {
    QWidget* container = nullptr;
    for (const QPointer<QWidget>& at : around) {
        if (!at || !canHoldFocus(at)) continue;
        if (qobject_cast<QAbstractScrollArea*>(at)) return at;
        if (!container) container = at;
    }
    return container;
}

class FocusRingWatch : public QObject {
public:
    QWidget* target() const { return shown_ ? target_.data() : nullptr; }

    // Gives the focus that `leaving` holds to its place.
    bool keepPlace(QWidget* leaving) { return moveTo(focusPlace(containersOf(leaving)), ringedIn(leaving)); }

    void handTo(QWidget* place) {
        const QWidget* focus = place->window()->focusWidget();
        moveTo(place, focus && ringedIn(focus));
    }

    void afterAction(QWidget* control) { moveTo(control, keyboardLast_); }

private:
    // The control that last held the focus in a window, and the containers
    // around it as they were when it took the focus: once it is deleted,
    // these tell where it was, the containers deleted with it reading as
    // none. `ringed` while the keyboard left it there: it stays set while
    // a dialog the keyboard opened is in front, so that the ring comes back
    // to the control that opened it.
    struct Held {
        QPointer<QWidget> window;
        QPointer<QWidget> widget;
        Containers around;
        bool ringed = false;
    };

    Held* heldIn(const QWidget* window) {
        for (Held& held : held_) {
            if (held.window == window) return &held;
        }
        return nullptr;
    }

    Held* heldBy(const QWidget* widget) {
        for (Held& held : held_) {
            if (held.widget == widget) return &held;
        }
        return nullptr;
    }

    void hold(QWidget* widget) {
        held_.removeIf([](const Held& held) { return !held.window; });
        Held* held = heldIn(widget->window());
        if (!held) {
            held_.append({widget->window(), nullptr, {}, false});
            held = &held_.last();
        }
        held->widget = widget;
        held->around = containersOf(widget);
        held->ringed = widget == target_;
        for (const QPointer<QWidget>& container : held->around)
            connect(container, &QObject::destroyed, this, &FocusRingWatch::containerGone, Qt::UniqueConnection);
    }

    // A QPointer reads as none only in ~QObject, after ~QWidget has deleted
    // the children: a control deleted with its container would hand the
    // focus to that dying container, and the application's focus widget
    // would outlive it. ~QWidget says `destroyed` before it deletes them.
    void containerGone(QObject* gone) {
        for (Held& held : held_) {
            for (QPointer<QWidget>& container : held.around) {
                if (container.data() == gone) container = nullptr;
            }
        }
    }

    // Whether the keyboard left the ring on `widget`: it shows it, or will
    // once its window is in front again.
    bool ringedIn(const QWidget* widget) {
        if (widget == target_) return true;
        const Held* held = heldBy(widget);
        return held && held->ringed;
    }

    bool moveTo(QWidget* place, bool ringed) {
        if (!place) return false;
        place->setFocus(Qt::OtherFocusReason);
        if (place->window()->focusWidget() != place) return true;
        // The keyboard was in use: its ring goes along. A window behind a
        // dialog or another window hears of no focus until it is in front
        // again, and shows the ring then.
        hold(place);
        const bool ring = ringed && !drawsNoRing(place);
        heldIn(place->window())->ringed = ring;
        if (ring && place->isActiveWindow()) {
            target_ = place;
            showRing();
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType()) focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event));
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusOut(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::Hide:
            // Before Qt hands the focus on from a hidden control; a window
            // that is minimised keeps its focus where it is.
            if (watched->isWidgetType() && !event->spontaneous()) hidden(static_cast<QWidget*>(watched));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click: the mouse is in use, so the ring goes, and it comes
            // back with no window's next activation (nor when a dialog
            // clicked away closes).
            keyboardLast_ = false;
            for (Held& held : held_) held.ringed = false;
            clear();
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            keyboardLast_ = true;
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            // The control, or a container that carries it (a list that
            // scrolls), moved: the ring follows.
            if (target_ && shown_ && watched->isWidgetType() &&
                (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
                place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void focusIn(QWidget* widget, const QFocusEvent* event) {
        // A menu (or another popup) holds the focus only while it shows:
        // the ring waits, hidden, and comes back on the control that opened
        // it once it closes.
        if (inPopup(widget)) return;
        // A dialog tells its first control of the focus as it opens, before
        // its window is active and the control has it: the focus itself
        // comes with the activation.
        if (widget != QApplication::focusWidget()) return;
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            // The control that held the focus was deleted while another
            // window or a menu was in front: Qt gave the focus to the
            // window's first control, and its place takes it instead.
            Held* held = heldIn(widget->window());
            if (held && !held->widget && moveTo(focusPlace(held->around), held->ringed)) return;
        }
        focusChanged(widget, reason);
        hold(widget);
    }

    void focusChanged(QWidget* widget, Qt::FocusReason reason) {
        if (fromKeyboard(widget, reason)) {
            bringIntoView(widget);
            ringOn(widget);
        } else if (openedFromKeyboard(widget)) {
            // An alert shows from the start which of its buttons Return
            // presses.
            ringOn(widget);
        } else if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && ringedIn(widget)) {
            // Back from a menu, a dialog or another window: the keyboard
            // still has it.
            target_ = widget;
            showRing();
        } else {
            clear();
        }
    }

    // The ring moves to `widget`, or hides in a sheet, which shows none. A
    // control in the window behind keeps its own for when it is in front
    // again.
    void ringOn(QWidget* widget) {
        if (drawsNoRing(widget)) {
            hideRing();
            target_ = nullptr;
            return;
        }
        target_ = widget;
        showRing();
    }

    // The first control to take the focus in a dialog (an alert, a sheet,
    // a file panel) opened over a window whose control shows the ring: the
    // keyboard opened it, as a click would have taken the ring away.
    bool openedFromKeyboard(const QWidget* widget) {
        const QWidget* window = widget->window();
        if (widget == window || !window->parentWidget() || heldIn(window)) return false;
        const Held* opener = heldIn(window->parentWidget()->window());
        return opener && opener->ringed;
    }

    // A scroll area shows a control that Tab focuses only when the Tab
    // started inside it; one coming from outside (the hero's button, the
    // page's header) would stay out of view.
    static void bringIntoView(QWidget* widget) {
        for (QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(at)) area->ensureWidgetVisible(widget);
        }
    }

    void focusOut(QWidget* widget, Qt::FocusReason reason) {
        // Qt hands the focus of a control that was just disabled on to the
        // next one as a Tab would; Qt has chosen that one but not yet told
        // it, and the place given here takes the focus instead. (In a window
        // that is not active no focus event comes: see keepFocusInPlace.)
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !canHoldFocus(widget) &&
            keepPlace(widget))
            return;
        // Given up for nothing while its window stays shown: the control is
        // being deleted (or taken out of its window). The containers deleted
        // with it are no place; a window that closes has none shown.
        if (reason == Qt::OtherFocusReason && !QApplication::focusWidget()) {
            const Held* held = heldBy(widget);
            if (held && moveTo(focusPlace(held->around), ringedIn(widget))) return;
        }
        if (widget != target_) return;
        // A combo box hands its focus to its open list as to another control.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
            inPopup(QApplication::focusWidget()))
            hideRing();
        else
            clear();
    }

    void hidden(QWidget* widget) {
        if (widget->isWindow() || !widget->window()->isVisible()) return;
        QWidget* focus = widget->window()->focusWidget();
        if (focus && (focus == widget || widget->isAncestorOf(focus))) keepPlace(focus);
    }

    void showRing() {
        shown_ = true;
        place();
    }

    // The ring lies around the control, over its neighbours' margins, so
    // that it covers none of the control's own letters or marks. Where a
    // scroll area's edge (or the window's) leaves no room, that side is
    // drawn inside the control's edge, in its padding: clipped, the ring
    // would lose that side. It is laid in the nearest container that holds
    // it whole, above that container's other children.
    void place() {
        QWidget* target = target_;
        const int reach = Kestrin::focusRingReach();
        QRect ring = target->rect().adjusted(-reach, -reach, reach, reach);
        QWidget* host = target;
        if (!target->isWindow()) {
            QWidget* edge = target->parentWidget();
            while (!edge->isWindow() && !isViewport(edge)) edge = edge->parentWidget();
            ring &= QRect(target->mapFrom(edge, QPoint(0, 0)), edge->size());
            host = target->parentWidget();
            while (host != edge && !QRect(target->mapFrom(host, QPoint(0, 0)), host->size()).contains(ring))
                host = host->parentWidget();
            ring.translate(target->mapTo(host, QPoint(0, 0)));
        } else {
            ring = target->rect();
        }
        if (!ring_) ring_ = new Ring;
        // A control scrolled out of view shows its ring again when it
        // comes back.
        if (ring.width() <= 4 * kToneWidth || ring.height() <= 4 * kToneWidth) {
            ring_->hide();
            return;
        }
        if (ring_->parentWidget() != host) ring_->setParent(host);
        ring_->setGeometry(ring);
        ring_->show();
        ring_->raise();
    }

    static bool isViewport(const QWidget* widget) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
        return area && area->viewport() == widget;
    }

    void hideRing() {
        shown_ = false;
        if (ring_) ring_->hide();
    }

    void clear() {
        hideRing();
        if (target_) {
            if (Held* held = heldBy(target_)) held->ringed = false;
        }
        target_ = nullptr;
    }

    QPointer<QWidget> target_;
    QPointer<Ring> ring_;
    bool shown_ = false;
    // Whether a key, rather than a mouse button, was the last pressed.
    bool keyboardLast_ = false;
    QList<Held> held_;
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

void hideFocusRings(QWidget* area) { area->setProperty(kHidesRingsProperty, true); }

bool keepFocusInPlace(QWidget* window) {
    QWidget* focus = window->focusWidget();
    if (!focus || canHoldFocus(focus) || !watch) return false;
    return watch->keepPlace(focus);
}

void moveFocusTo(QWidget* place) {
    if (watch)
        watch->handTo(place);
    else
        place->setFocus(Qt::OtherFocusReason);
}

void focusAfterAction(QWidget* control) {
    if (watch)
        watch->afterAction(control);
    else
        control->setFocus(Qt::OtherFocusReason);
}

int focusRingReach() { return 2 * kToneWidth; }

}  // namespace Kestrin
