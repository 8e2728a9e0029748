/*
 * Gives assistive technology a description of the design's own widgets. installAccessibility
 * registers designAccessible with Qt, which calls it with a class name and an object when an
 * interface is wanted, and gets back the wrapper that fits. The wrappers hold no copies: each
 * query reads the widget again, so a changed title, state or value shows in the next answer.
 * Selection buttons also inherit the press action of PressableAccessible.
 */
#include "design/kestrin_accessibility.h"

#include "design/kestrin_index_row.h"
#include "design/kestrin_stage_canvas.h"
#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

class SelectionButtonAccessible : public Kestrin::PressableAccessible {
public:
    explicit SelectionButtonAccessible(SelectionButton* button) : PressableAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return button()->title();
        case QAccessible::Value:
            return accessibilityValue(button()->state());
        // Kinds other than name and value, such as the description, still come from the widget's
        // own properties.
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

private:
    // The cast needs no check because the constructor accepts nothing but a SelectionButton; the
    // other wrappers cast on the same ground.
    SelectionButton* button() const { return static_cast<SelectionButton*>(widget()); }
};

// A view that is decoration only: present for layout, silent to assistive
// technology.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        // Added to the widget's ordinary state, so the remaining flags stay as Qt reports them.
        result.invisible = true;
        return result;
    }

    QString text(QAccessible::Text) const override { return {}; }
};

// Its name is the text itself (the widget keeps it as its accessible name).
class TextAccessible : public QAccessibleWidget {
public:
    explicit TextAccessible(KestrinText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    // Asked at each query instead of being fixed by the constructor's role, so a text that becomes
    // a heading later is reported as one.
    QAccessible::Role role() const override {
        return static_cast<KestrinText*>(widget())->isHeading() ? QAccessible::Heading : QAccessible::StaticText;
    }
};

// A list line: its title is the name, its value (when shown) the value.
class IndexRowAccessible : public QAccessibleWidget {
public:
    explicit IndexRowAccessible(KestrinIndexRow* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const auto* row = static_cast<KestrinIndexRow*>(widget());
        switch (kind) {
        case QAccessible::Name:
            // A name set explicitly on the row wins; the title stands in only while that name is
            // empty.
            return row->accessibleName().isEmpty() ? row->title() : row->accessibleName();
        case QAccessible::Value:
            // A row without a value answers with an empty string.
            return row->value().value_or(QString());
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

// Qt tries the class name of the object first and then those of its base classes, so a subclass is
// matched by its parent's name here. The names must equal the classes' meta-object names, or the
// widget falls back to Qt's default. Qt takes ownership of the interface returned; null lets it go
// on to other factories.
QAccessibleInterface* designAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("SelectionButton")) {
        if (auto* button = qobject_cast<SelectionButton*>(object)) return new SelectionButtonAccessible(button);
    } else if (key == QLatin1String("SelectionMark")) {
        if (auto* mark = qobject_cast<SelectionMark*>(object)) return new DecorationAccessible(mark);
    } else if (key == QLatin1String("KestrinStageCanvas")) {
        if (auto* canvas = qobject_cast<KestrinStageCanvas*>(object)) return new DecorationAccessible(canvas);
    } else if (key == QLatin1String("KestrinIndexRow")) {
        if (auto* row = qobject_cast<KestrinIndexRow*>(object)) return new IndexRowAccessible(row);
    } else if (key == QLatin1String("KestrinText")) {
        if (auto* text = qobject_cast<KestrinText*>(object)) return new TextAccessible(text);
    }
    return nullptr;
}

}  // namespace

namespace Kestrin {

PressableAccessible::PressableAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role) {}

QStringList PressableAccessible::actionNames() const {
    // Press comes first, ahead of what the widget offers by itself, such as taking the focus.
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void PressableAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction()) {
        auto* button = static_cast<QAbstractButton*>(widget());
        if (button->isEnabled()) button->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

void installAccessibility() {
    // The initialiser of a local static runs at the first call only, even if several threads
    // arrive together, so later calls cost nothing.
    static const bool installed = [] {
        QAccessible::installFactory(designAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace Kestrin
