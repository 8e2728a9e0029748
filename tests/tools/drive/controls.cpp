/*
 * Finds widgets and controls by the names a user would see, and presses them with real mouse
 * events. visibleWidgets supplies the search for both controlsIn and findScope; pick then narrows
 * a list of controls to one, and press acts on it. Failures come back as sentences that name what
 * was found, so a caller can report them as they are.
 */
#include "tests/tools/drive/controls.h"

#include "tests/tools/drive/widget_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace drive {

namespace {

bool opensMenuOnPress(QWidget* widget) {
    // A tool button with another popup mode still has a press of its own, so only instant popup
    // counts as opening a menu.
    if (auto* tool = qobject_cast<QToolButton*>(widget))
        return tool->menu() && tool->popupMode() == QToolButton::InstantPopup;
    return heldMenu(widget) != nullptr;
}

void collect(QWidget* widget, QList<QWidget*>& into) {
    // A hidden widget ends the descent, so its whole subtree is left out.
    if (!widget->isVisible()) return;
    into.append(widget);
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // Other windows (dialogs, menus) are never part of this one.
        if (childWidget && !childWidget->isWindow()) collect(childWidget, into);
    }
}

bool isInside(QWidget* widget, QWidget* ancestor) {
    // Starts at the parent, so a widget is not inside itself. findScope relies on this, as it
    // tests each match against a list that includes it.
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (at == ancestor) return true;
    }
    return false;
}

}  // namespace

QString Control::describe() const {
    if (action) {
        QString text = QStringLiteral("menu item \"%1\"").arg(name);
        if (widget) text += QStringLiteral(" of %1").arg(drive::describe(widget));
        if (!enabled) text += QStringLiteral(", disabled");
        return text;
    }
    return widget ? drive::describe(widget) : QStringLiteral("a control that is gone");
}

QList<QWidget*> visibleWidgets(QWidget* root) {
    QList<QWidget*> widgets;
    if (root) collect(root, widgets);
    return widgets;
}

QList<Control> controlsIn(const QList<QWidget*>& roots) {
    QList<Control> controls;
    for (QWidget* root : roots) {
        for (QWidget* widget : visibleWidgets(root)) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (!button) continue;
            controls.append(Control{button, nullptr, accessibleName(button), ownText(button), button->isEnabled()});
            for (QAction* action : chosenActions(heldMenu(button))) {
                const QString text = actionText(action);
                // An item is usable only while the button holding its menu is enabled too.
                controls.append(Control{button, action, text, text, button->isEnabled() && action->isEnabled()});
            }
        }
    }
    return controls;
}

std::variant<Control, QString> pick(const QList<Control>& controls, const QString& text) {
    QList<Control> matches;
    for (const Control& control : controls) {
        if (control.name == text) matches.append(control);
    }
    // Shown text is a fallback for when no name matches at all. A disabled control with the right
    // name still keeps the search from reaching it.
    if (matches.isEmpty()) {
        for (const Control& control : controls) {
            if (control.text == text) matches.append(control);
        }
    }
    if (matches.isEmpty()) return QStringLiteral("no control named \"%1\"").arg(text);
    QList<Control> enabled;
    for (const Control& control : matches) {
        if (control.enabled) enabled.append(control);
    }
    // Disabled namesakes do not make a choice ambiguous: one enabled and one disabled "Delete"
    // gives the enabled one.
    if (enabled.size() == 1) return enabled.first();
    const QList<Control>& named = enabled.isEmpty() ? matches : enabled;
    QStringList names;
    for (const Control& control : named) names.append(control.describe());
    if (enabled.isEmpty()) return QStringLiteral("\"%1\" is disabled: %2").arg(text, names.join(QStringLiteral("; ")));
    return QStringLiteral("%1 controls named \"%2\": %3").arg(enabled.size()).arg(text, names.join(QStringLiteral("; ")));
}

std::variant<QWidget*, QString> findScope(const QList<QWidget*>& roots, const QString& scope) {
    QList<QWidget*> matches;
    for (QWidget* root : roots) {
        for (QWidget* widget : visibleWidgets(root)) {
            if (widget->objectName() == scope || accessibleName(widget) == scope || ownText(widget) == scope)
                matches.append(widget);
        }
    }
    // A match within another match is dropped, so a group and a label inside it that share a name
    // count as one result, the group.
    QList<QWidget*> outermost;
    for (QWidget* widget : matches) {
        const bool nested = std::any_of(matches.cbegin(), matches.cend(),
                                        [widget](QWidget* other) { return isInside(widget, other); });
        if (!nested) outermost.append(widget);
    }
    if (outermost.size() == 1) return outermost.first();
    if (outermost.isEmpty()) return QStringLiteral("nothing visible is named \"%1\"").arg(scope);
    QStringList names;
    for (QWidget* widget : outermost) names.append(describe(widget));
    return QStringLiteral("%1 widgets named \"%2\": %3").arg(outermost.size()).arg(scope, names.join(QStringLiteral("; ")));
}

std::optional<QString> press(const Control& control, bool opensMenu) {
    if (control.action) {
        control.action->trigger();
        return std::nullopt;
    }
    auto* button = qobject_cast<QAbstractButton*>(control.widget.data());
    if (!button) return QStringLiteral("the control went away");
    if (!opensMenu && opensMenuOnPress(button))
        return QStringLiteral("%1 opens a menu: name one of its items, or use menu-in").arg(describe(button));
    // A user scrolls a button into view before clicking it.
    for (QWidget* at = button->parentWidget(); at; at = at->parentWidget()) {
        // Scroll areas can nest, so the walk goes on to the top, innermost first. It has to come
        // before the centre is mapped, because scrolling moves the button.
        if (auto* area = qobject_cast<QScrollArea*>(at)) area->ensureWidgetVisible(button, 0, 0);
    }
    QWidget* window = button->window();
    const QPoint centre = button->mapTo(window, button->rect().center());
    // The click goes to whatever child lies at that point, as a real one would, so a widget
    // covering the button receives it. With no child there, the window takes it.
    QWidget* target = window->childAt(centre);
    if (!target) target = window;
    // Taken before the click, whose handlers may delete the button.
    const QString pressed = describe(button);
    bool clicked = false;
    // The connection ends with this local object, so the lambda cannot run later with a dangling
    // reference to `clicked`.
    QObject witness;
    QObject::connect(button, &QAbstractButton::clicked, &witness, [&clicked] { clicked = true; });
    // The click may also destroy its target, which this pointer then shows as null.
    const QPointer<QWidget> hit(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, centre));
    if (clicked) return std::nullopt;
    return QStringLiteral("the click at the centre of %1 went to %2, which did not press it")
        .arg(pressed, hit ? describe(hit) : QStringLiteral("a widget that is gone"));
}

}  // namespace drive
