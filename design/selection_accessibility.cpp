/*
 * Supplies Qt's accessibility layer with interfaces for selection buttons and their marks. Once
 * the factory is installed, Qt calls it with a class name and an object, and it answers with a
 * matching interface or null. The button's interface reads title and state from the live widget at
 * each query, so it holds no copy to keep in step. The mark's interface reports itself invisible
 * and without text, leaving the button to speak for both.
 */
#include "design/selection_accessibility.h"

#include "design/selection_button.h"
#include "design/selection_mark.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class SelectionButtonAccessible : public QAccessibleWidget {
public:
    explicit SelectionButtonAccessible(SelectionButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return button()->title();
        case QAccessible::Value:
            // setState announces changes with this same function, so the event and a later query
            // agree.
            return accessibilityValue(button()->state());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        // The selected trait belongs to a checked box only, not to a mixed one.
        result.selected = button()->state() == SelectionState::checked;
        return result;
    }

    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            // A press on a disabled button is dropped here and not passed to the base class.
            if (button()->isEnabled()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    // The cast holds because the constructor accepts only a SelectionButton.
    SelectionButton* button() const { return static_cast<SelectionButton*>(widget()); }
};

class SelectionMarkAccessible : public QAccessibleWidget {
public:
    explicit SelectionMarkAccessible(SelectionMark* mark) : QAccessibleWidget(mark, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.invisible = true;
        return result;
    }

    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* selectionAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("SelectionButton")) {
        if (auto* button = qobject_cast<SelectionButton*>(object)) return new SelectionButtonAccessible(button);
    } else if (key == QLatin1String("SelectionMark")) {
        if (auto* mark = qobject_cast<SelectionMark*>(object)) return new SelectionMarkAccessible(mark);
    }
    // Null tells Qt that this factory does not handle the class.
    return nullptr;
}

}  // namespace

namespace Kestrin {

void installSelectionAccessibility() {
    // The static's initialiser runs once, even if several threads arrive together, so repeated
    // calls are harmless.
    static const bool installed = [] {
        QAccessible::installFactory(selectionAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace Kestrin
