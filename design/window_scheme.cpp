#include "design/window_scheme.h"

#include "design/system_scheme.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace Kestrin {

namespace {

constexpr char kAppearanceProperty[] = "kestrinAppearance";
constexpr char kAdoptedProperty[] = "kestrinAdopted";
constexpr char kFormerWindowProperty[] = "kestrinFormerWindow";

void applyPalette(QWidget* window) {
    const QPalette wanted = palette(schemeOf(window));
    if (window->palette() != wanted || !window->testAttribute(Qt::WA_SetPalette)) window->setPalette(wanted);
    window->update();
}

// Follows the windows it was given. A pop-up (a menu, a combo box's list)
// is often made before the control that opens it sits in its window, and so
// first takes the look of no window at all: it takes its opener's look again
// each time it opens. A widget shown before it had a parent was a window for
// a moment: placed in a parent, it drops what it kept of that window, the
// window's palette and, for one that was empty, the mark of a window too
// small to show, under which its parent would never repaint where it grows.
class WindowFollower : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget->isWindow()) applyPalette(widget);
        if (event->type() == QEvent::ParentChange && !widget->isWindow()) {
            widget->removeEventFilter(this);
            widget->setProperty(kAdoptedProperty, QVariant());
            widget->setProperty(kFormerWindowProperty, true);
            widget->setPalette(QPalette());
            widget->setAttribute(Qt::WA_SetPalette, false);
            widget->setAttribute(Qt::WA_OutsideWSRange, false);
        }
        return QObject::eventFilter(watched, event);
    }
};

WindowFollower& windowFollower() {
    static WindowFollower follower;
    return follower;
}

// The widget whose tooltip shows now, or last showed.
QPointer<QWidget>& tipOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

// What a window takes its look from when it carries none: its parent's
// window, or for a tooltip the widget it explains now, which is not always
// the one it was first made for.
const QWidget* openerOf(const QWidget* window) {
    if (window->windowType() == Qt::ToolTip && tipOwner() && tipOwner()->window() != window) return tipOwner();
    return window->parentWidget();
}

// Qt shows a tooltip in a window of its own, made for the first widget that
// asked (or, on some platforms, for none, which would follow the desktop)
// and reused for the next: it is told which widget asks now, and takes that
// widget's look.
class TipFollower : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            tipOwner() = static_cast<QWidget*>(watched);
            // Qt hands this palette to the tip it makes or reuses.
            QToolTip::setPalette(palette(schemeOf(tipOwner())));
        }
        return QObject::eventFilter(watched, event);
    }
};

void followTips() {
    static TipFollower follower;
    static bool following = false;
    if (following || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    following = true;
    qApp->installEventFilter(&follower);
}

}  // namespace

void setWindowAppearance(QWidget* window, Appearance appearance) {
    if (!window) return;
    window->setProperty(kAppearanceProperty, rawValue(appearance));
    adoptWindow(window);
    refreshWindows();
}

std::optional<Appearance> windowAppearance(const QWidget* window) {
    if (!window) return std::nullopt;
    const QVariant value = window->property(kAppearanceProperty);
    if (!value.isValid()) return std::nullopt;
    return fromRaw<Appearance>(value.toString());
}

Scheme schemeOf(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    while (window) {
        if (const auto appearance = windowAppearance(window))
            return preferredScheme(*appearance).value_or(systemScheme());
        const QWidget* opener = openerOf(window);
        const QWidget* next = opener ? opener->window() : nullptr;
        window = next != window ? next : nullptr;
    }
    return systemScheme();
}

Scheme systemScheme() { return SystemScheme::instance().current(); }

QPalette palette(Scheme scheme) {
    QPalette result;
    const QColor canvasColour = canvas(scheme);
    const QColor surfaceColour = surface(scheme);
    const QColor raisedColour = raised(scheme);
    const QColor ruleColour = rule(scheme);
    const QColor textColour = text(scheme);
    const QColor copyColour = copy(scheme);
    const QColor linkColour = link(scheme);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor foreground = disabled ? copyColour : textColour;
        result.setColor(group, QPalette::Window, canvasColour);
        result.setColor(group, QPalette::WindowText, foreground);
        result.setColor(group, QPalette::Base, surfaceColour);
        result.setColor(group, QPalette::AlternateBase, raisedColour);
        result.setColor(group, QPalette::Text, foreground);
        result.setColor(group, QPalette::Button, surfaceColour);
        result.setColor(group, QPalette::ButtonText, foreground);
        result.setColor(group, QPalette::BrightText, Qt::white);
        result.setColor(group, QPalette::PlaceholderText, copyColour);
        result.setColor(group, QPalette::ToolTipBase, surfaceColour);
        result.setColor(group, QPalette::ToolTipText, textColour);
        result.setColor(group, QPalette::Highlight, disabled ? raisedColour : linkColour);
        result.setColor(group, QPalette::HighlightedText, disabled ? copyColour : QColor(Qt::white));
        result.setColor(group, QPalette::Link, linkColour);
        result.setColor(group, QPalette::LinkVisited, linkColour);
        // The bevel roles: Fusion draws frames, grooves and handles with them.
        result.setColor(group, QPalette::Light, surfaceColour);
        result.setColor(group, QPalette::Midlight, raisedColour);
        result.setColor(group, QPalette::Mid, ruleColour);
        result.setColor(group, QPalette::Dark, ruleColour);
        result.setColor(group, QPalette::Shadow, ruleColour);
    }
    return result;
}

void adoptWindow(QWidget* window) {
    if (!window || !window->isWindow()) return;
    followTips();
    if (!window->property(kAdoptedProperty).toBool()) {
        window->setProperty(kAdoptedProperty, true);
        window->installEventFilter(&windowFollower());
    }
    applyPalette(window);
}

bool shownBeforeItHadAParent(const QWidget* widget) {
    return widget && !widget->isWindow() && widget->property(kFormerWindowProperty).toBool();
}

void refreshWindows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setPalette(palette(systemScheme()));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(kAdoptedProperty).toBool()) applyPalette(window);
    }
}

}  // namespace Kestrin
