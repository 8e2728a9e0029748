#include "design/focus_ring.h"

#include "design/focus_successor.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

namespace {

using namespace FocusSuccession;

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

// Inside a menu, a combo box's list or another popup.
bool inPopup(const QWidget* widget) { return widget && widget->window()->windowType() == Qt::Popup; }

class FocusRingWatch : public QObject {
public:
    QWidget* target() const { return shown_ ? target_.data() : nullptr; }
    bool keyboardActing() const { return keyboard_; }

    // Hands the focus that `leaving` holds on to its successor.
    bool keepPlace(QWidget* leaving) {
        const bool ringed = ringedIn(leaving);
        const bool moved = handOn(spotOf(leaving), ringed);
        if (moved && !leaving->isEnabled()) {
            pinScrolling(leaving);
            // The control that took it may be disabled in turn (the job
            // shuts the page): the first one still has it back.
            if (!loan_.lender) loan_ = {leaving, ringed};
        }
        return moved;
    }

    void handTo(QWidget* place) {
        const QWidget* focus = place->window()->focusWidget();
        moveTo(place, focus && ringedIn(focus), false);
    }

    void afterAction(QWidget* control) { moveTo(control, keyboard_, false); }

private:
    // The control that last held the focus in a window, where it stood then
    // (its neighbours in the Tab order, its page, the controls named to take
    // its place) and the containers around it: once it is deleted, these
    // tell where it was, the containers deleted with it reading as none.
    // `ringed` while the keyboard left it there: it stays set while a
    // dialog the keyboard opened is in front, so that the ring comes back to
    // the control that opened it.
    struct Held {
        QPointer<QWidget> window;
        QPointer<QWidget> widget;
        Containers around;
        bool ringed = false;
        QPointer<QWidget> after;
        QPointer<QWidget> before;
        QPointer<QWidget> page;
        QList<QPointer<QWidget>> named;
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
            held_.append({widget->window(), nullptr, {}, false, {}, {}, {}, {}});
            held = &held_.last();
        }
        const Spot spot = spotOf(widget);
        held->widget = widget;
        held->around = spot.around;
        held->ringed = widget == target_;
        held->after = spot.after;
        held->before = spot.before;
        held->page = spot.page;
        held->named = spot.named;
        for (const QPointer<QWidget>& container : held->around)
            connect(container, &QObject::destroyed, this, &FocusRingWatch::containerGone, Qt::UniqueConnection);
    }

    // Where the deleted control `held` tells of stood.
    static Spot spotHeld(const Held& held) {
        return {nullptr, held.after, held.before, held.page, held.window, held.named, held.around};
    }

    // A QPointer reads as none only in ~QObject, after ~QWidget has deleted
    // the children: a control deleted with its container would hand the
    // focus to that dying container, and the application's focus widget
    // would outlive it. ~QWidget says `destroyed` before it deletes them,
    // while the control still stands in the Tab order: its neighbours
    // outside the container are taken from there, for once it is gone.
    void containerGone(QObject* gone) {
        for (Held& held : held_) {
            for (QPointer<QWidget>& container : held.around) {
                if (container.data() == gone) container = nullptr;
            }
            if (held.page && within(held.page, gone)) held.page = nullptr;
            QWidget* widget = held.widget;
            if (!widget || !held.page || !within(widget, gone) || !widget->nextInFocusChain()) continue;
            if (!held.after || within(held.after, gone)) held.after = neighbourOutside(widget, gone, true);
            if (!held.before || within(held.before, gone)) held.before = neighbourOutside(widget, gone, false);
        }
    }

    static QWidget* neighbourOutside(QWidget* widget, const QObject* gone, bool next) {
        for (QWidget* at = next ? widget->nextInFocusChain() : widget->previousInFocusChain(); at && at != widget;
             at = next ? at->nextInFocusChain() : at->previousInFocusChain()) {
            if (!within(at, gone)) return at;
        }
        return nullptr;
    }

    // Whether the keyboard left the ring on `widget`: it shows it, or will
    // once its window is in front again.
    bool ringedIn(const QWidget* widget) {
        if (widget == target_) return true;
        const Held* held = heldBy(widget);
        return held && held->ringed;
    }

    // Gives the focus to the successor of a control that went, else, when
    // none can take it, to its place.
    bool handOn(const Spot& spot, bool ringed) {
        parked_ = {};
        if (QWidget* next = successor(spot, keyboard_)) return moveTo(next, ringed, keyboard_);
        QWidget* place = focusPlace(spot.around);
        if (!place) return false;
        // No control can take it now (a running job disabled them all): a
        // container holds it, without a ring, until one can (see unpark).
        const bool stop = place->focusPolicy() & Qt::TabFocus;
        if (!moveTo(place, stop && ringed, false)) return false;
        if (!stop && spot.page && spot.window)
            parked_ = {spot.window, place, spot.around, ringed, spot.after, spot.before, spot.page, spot.named};
        return true;
    }

    // A control that can take the focus comes (shown or enabled) while a
    // container holds it for want of one: the successor of the control that
    // went takes it now, with the ring that control had.
    void unpark(QWidget* coming) {
        if (!parked_.widget || coming->window() != parked_.window || !(coming->focusPolicy() & Qt::TabFocus) ||
            !canHoldFocus(coming))
            return;
        // Since then the focus went to a control, or off the page.
        const QWidget* focus = parked_.window->focusWidget();
        if (!focus || !parked_.page || !within(focus, parked_.page) || (focus->focusPolicy() & Qt::TabFocus)) {
            parked_ = {};
            return;
        }
        QWidget* next = successor(spotHeld(parked_), false);
        if (!next) return;
        const bool ringed = parked_.ringed;
        parked_ = {};
        moveTo(next, ringed, false);
    }

    // A control disabled while it holds the focus is mostly disabled by
    // what it started ("Check for updates" while the check runs, "Remove"
    // while the app's files are read): once it can take the focus again,
    // it has it back, with the ring it had, unless a key or a click moved
    // on meanwhile, or the focus left its page.
    void giveBack(QWidget* lender) {
        const bool ringed = loan_.ringed;
        loan_ = {};
        if (!canHoldFocus(lender)) return;
        const QWidget* focus = lender->window()->focusWidget();
        if (focus == lender) return;
        const Spot spot = spotOf(lender);
        if (focus && !within(focus, spot.page)) return;
        parked_ = {};
        moveTo(lender, ringed, false);
    }

    // Qt hands on the focus of a control being disabled through the
    // focusNextPrevChild() of every container up to its window, and each
    // scroll area among them then brings the control that took it into view,
    // far beyond it, before the disabled control hears that it is disabled:
    // the scroll areas around that control are put back as they were then.
    void pinScrolling(QWidget* leaving) {
        pinned_ = {leaving, {}};
        for (QWidget* at = leaving->parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(at)) {
                for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                    pinned_.bars.append({bar, bar->value()});
            }
        }
    }

    void unpinScrolling() {
        for (const auto& [bar, value] : pinned_.bars) {
            if (bar) bar->setValue(value);
        }
        pinned_ = {};
    }

    bool moveTo(QWidget* place, bool ringed, bool scroll) {
        if (!place) return false;
        place->setFocus(Qt::OtherFocusReason);
        if (place->window()->focusWidget() != place) return true;
        if (scroll) showInView(place);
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
        case QEvent::EnabledChange:
            if (watched == pinned_.leaving) unpinScrolling();
            if (loan_.lender && watched == loan_.lender && loan_.lender->isEnabled()) {
                giveBack(loan_.lender);
                break;
            }
            if (parked_.widget && watched->isWidgetType()) unpark(static_cast<QWidget*>(watched));
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            // The keyboard moves on from a control that lent its focus (a
            // Space that presses a button acts at its release, after this).
            loan_ = {};
            keyboard_ = true;
            break;
        case QEvent::KeyRelease:
            keyboard_ = true;
            break;
        case QEvent::MouseButtonRelease:
            keyboard_ = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click: the mouse is in use, so the ring goes, and it comes
            // back with no window's next activation (nor when a dialog
            // clicked away closes).
            keyboard_ = false;
            parked_ = {};
            loan_ = {};
            for (Held& held : held_) held.ringed = false;
            clear();
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            // The control, or a container that carries it (a list that
            // scrolls), moved: the ring follows.
            if (target_ && shown_ && watched->isWidgetType() &&
                (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
                place();
            if (event->type() == QEvent::Show && parked_.widget && watched->isWidgetType())
                unpark(static_cast<QWidget*>(watched));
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
            if (held && !held->widget && handOn(spotHeld(*held), held->ringed)) return;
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
        // being deleted, and then no longer stands in the Tab order, or its
        // container was disabled. The containers deleted with it are no
        // place; a window that closes has none shown.
        if (reason == Qt::OtherFocusReason && !QApplication::focusWidget()) {
            const Held* held = heldBy(widget);
            const bool whole = widget->nextInFocusChain() != nullptr;
            if (held && handOn(whole ? spotOf(widget) : spotHeld(*held), ringedIn(widget))) return;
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
    bool keyboard_ = false;
    QList<Held> held_;
    // A control being disabled, and the scroll positions to put back once
    // it hears of it.
    struct Pinned {
        QPointer<QWidget> leaving;
        QList<std::pair<QPointer<QScrollBar>, int>> bars;
    };
    Pinned pinned_;
    // The container holding the focus of a control that went while no
    // control could take it, and where that control stood.
    Held parked_;
    // The control disabled while it held the focus, until it has it back,
    // and whether the keyboard had it.
    struct Loan {
        QPointer<QWidget> lender;
        bool ringed = false;
    };
    Loan loan_;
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

void moveFocusOn(QWidget* from) {
    if (watch) {
        watch->keepPlace(from);
    } else if (QWidget* next = successor(spotOf(from), false)) {
        next->setFocus(Qt::OtherFocusReason);
    }
}

bool keyboardActing() { return watch && watch->keyboardActing(); }

int focusRingReach() { return 2 * kToneWidth; }

}  // namespace Kestrin
