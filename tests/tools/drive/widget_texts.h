#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// What the drive reads off a widget: the texts it matches steps against and
// prints in its dumps.
namespace drive {

// `text` as it is shown: each single "&" (a mnemonic mark) dropped, "&&" read as "&".
QString shownText(const QString& text);

// The accessible name (the one the code gave, else the one assistive
// technology reads) and value.
QString accessibleName(QWidget* widget);
QString accessibleValue(QWidget* widget);

// The value a dump prints: the name of the symbol a symbol view draws (a
// decoration, silent to assistive technology, yet it tells an outcome
// apart), else the accessible value.
QString dumpValue(QWidget* widget);

// The widget's own text: labels, buttons (shown), line edits, a combo box's
// current text, plain and rich text edits, the design's texts (an
// eyebrow's as shown), an elided text whole, an index row's title; empty
// for every other widget.
QString ownText(QWidget* widget);

// A checkable button's state, a checked selection button, or a page tab
// whose page shows.
bool isChecked(QWidget* widget);

// The menu a button holds (a tool or push button's, or a menu kept as
// another button's child), else none.
QMenu* heldMenu(QWidget* widget);

// The actions of `menu` a user can choose, submenus' included, in order.
QList<QAction*> chosenActions(QMenu* menu);

// The action's text as shown.
QString actionText(QAction* action);

// The texts of the rows of an item view that lie in its visible region, one
// list of cells per row, with the row numbers.
struct ViewRow {
    int row = 0;
    QStringList cells;
};
QList<ViewRow> visibleRows(QWidget* view);

// One line naming `widget` in messages: its class, objectName, name or text.
QString describe(QWidget* widget);

}  // namespace drive
