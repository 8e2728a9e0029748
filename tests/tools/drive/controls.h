#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <variant>

class QAbstractButton;
class QAction;
class QWidget;

// Finding and pressing what a user would press.
namespace drive {

// A control: a button of any kind, or an item of a menu that a visible
// button holds (triggered, never opened).
struct Control {
    QPointer<QWidget> widget;  // the button, or the one that holds the menu
    QPointer<QAction> action;  // the menu item, when it is one
    QString name;              // accessible name (an item's text)
    QString text;              // shown text
    bool enabled = false;

    QString describe() const;
};

// The visible widgets under `root`, depth first, `root` first.
QList<QWidget*> visibleWidgets(QWidget* root);

// Every control among `roots` and their descendants.
QList<Control> controlsIn(const QList<QWidget*>& roots);

// The one visible, enabled control whose accessible name is `text`, or,
// when none has that name, whose shown text is. Otherwise a reason naming
// what was found: nothing, only disabled ones, or several.
std::variant<Control, QString> pick(const QList<Control>& controls, const QString& text);

// The one outermost visible widget among `roots` whose objectName,
// accessible name or own text is `scope`.
std::variant<QWidget*, QString> findScope(const QList<QWidget*>& roots, const QString& scope);

// Presses the control: a mouse click at a button's centre (scrolled into
// view first), or the item's trigger. A reason when the click did not
// press the button (a child swallowed it) or the button opens a menu
// (unless `opensMenu`: the caller chooses from that menu itself).
std::optional<QString> press(const Control& control, bool opensMenu = false);

}  // namespace drive
