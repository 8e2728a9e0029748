/*
 * Describes the visible contents of windows as JSON, one object per line, and searches the same
 * contents for a text. Both functions walk each window through visibleWidgets. In the dump, a
 * widget's own line is followed by the items of a menu it holds and then by its rows if it is an
 * item view, so related lines stay together.
 */
#include "tests/tools/drive/dump.h"

#include "tests/tools/drive/controls.h"
#include "tests/tools/drive/widget_texts.h"
#include "tests/tools/probe/json_text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>

namespace drive {

namespace {

using probe::jsonBool;
using probe::jsonString;

// Only the key is quoted here; the value must already be valid JSON, which lets arrays and
// booleans pass through unchanged.
QString field(const char* key, const QString& json) { return jsonString(QLatin1String(key)) + u':' + json; }

QString windowName(QWidget* window) { return jsonString(window->objectName()); }

}  // namespace

QStringList dumpLines(const QList<QWidget*>& windows) {
    QStringList lines;
    for (QWidget* window : windows) {
        for (QWidget* widget : visibleWidgets(window)) {
            // Positions are relative to the window, not the parent or the screen. A button of 80
            // by 24 at (10, 20) in its window gives [10,20,80,24], and the window itself starts at
            // 0,0.
            const QPoint at = widget->mapTo(window, QPoint(0, 0));
            const QString geometry = QStringLiteral("[%1,%2,%3,%4]")
                                         .arg(at.x())
                                         .arg(at.y())
                                         .arg(widget->width())
                                         .arg(widget->height());
            // Each line repeats its window's name, so it can be read or filtered alone. Focus is
            // the window's own record of its focus widget, which can be set even while the window
            // is not active.
            lines.append(u'{' +
                         QStringList{
                             field("window", windowName(window)),
                             field("class", jsonString(QString::fromLatin1(widget->metaObject()->className()))),
                             field("objectName", jsonString(widget->objectName())),
                             field("name", jsonString(accessibleName(widget))),
                             field("value", jsonString(dumpValue(widget))),
                             field("text", jsonString(ownText(widget))),
                             field("enabled", jsonBool(widget->isEnabled())),
                             field("checked", jsonBool(isChecked(widget))),
                             field("focused", jsonBool(widget->window()->focusWidget() == widget)),
                             field("geometry", geometry),
                         }
                             .join(u',') +
                         u'}');
            // The items are read from the menu object, so they are listed without the menu being
            // opened. Each carries the holder's accessible name to tie it to its button.
            if (QMenu* menu = heldMenu(widget)) {
                const QString menuName = jsonString(accessibleName(widget));
                for (QAction* action : chosenActions(menu)) {
                    // An item counts as enabled only when its holder is too, the same rule
                    // controlsIn applies. A check state is reported only for checkable items.
                    lines.append(u'{' +
                                 QStringList{
                                     field("window", windowName(window)),
                                     field("class", jsonString(QStringLiteral("action"))),
                                     field("menu", menuName),
                                     field("text", jsonString(actionText(action))),
                                     field("enabled", jsonBool(widget->isEnabled() && action->isEnabled())),
                                     field("checked", jsonBool(action->isCheckable() && action->isChecked())),
                                 }
                                     .join(u',') +
                                 u'}');
                }
            }
            if (qobject_cast<QAbstractItemView*>(widget)) {
                // Rows are not widgets, so the walk does not meet them and they get lines of their
                // own, tied to the view by its objectName.
                for (const ViewRow& row : visibleRows(widget)) {
                    QStringList cells;
                    for (const QString& cell : row.cells) cells.append(jsonString(cell));
                    lines.append(u'{' +
                                 QStringList{
                                     field("window", windowName(window)),
                                     field("class", jsonString(QStringLiteral("row"))),
                                     field("view", jsonString(widget->objectName())),
                                     field("row", QString::number(row.row)),
                                     field("cells", u'[' + cells.join(u',') + u']'),
                                 }
                                     .join(u',') +
                                 u'}');
                }
            }
        }
    }
    return lines;
}

// Looks for a case-sensitive part of a text, in widgets' own texts and in row cells. Accessible
// names, values and menu items are not searched, although dumpLines lists them. An empty text
// matches at the first visible widget.
bool showsText(const QList<QWidget*>& windows, const QString& text) {
    for (QWidget* window : windows) {
        for (QWidget* widget : visibleWidgets(window)) {
            if (ownText(widget).contains(text)) return true;
            for (const ViewRow& row : visibleRows(widget)) {
                // Cells are tested one at a time, so a text that spans two columns is not found.
                for (const QString& cell : row.cells) {
                    if (cell.contains(text)) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace drive
