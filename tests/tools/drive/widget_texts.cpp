/*
 * Reads off a widget what a person or assistive technology would take from it: name, value, own
 * text, checked state, menu, actions and item rows. The functions keep no state; they try casts
 * and the accessibility interface in turn, so where one class derives from another the order of
 * the casts decides the answer. shownText is the shared step that turns button and action labels
 * into what is drawn, and describe joins accessibleName and ownText into one line. A widget that
 * fits no case gives an empty text, an empty list or a null pointer.
 */
#include "tests/tools/drive/widget_texts.h"

#include "design/kestrin_index_row.h"
#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "workspace/elided_text.h"
#include "workspace/system_symbol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace drive {

// Walks the text once and looks one character ahead at each "&". "&Save" gives "Save" and "Drag &&
// Drop" gives "Drag & Drop"; a lone "&" at the very end has no follower and is dropped like a
// mnemonic mark.
QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                shown += u'&';
                // Steps over the second "&" of the pair, which would otherwise be read as a mark
                // of its own.
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

QString accessibleName(QWidget* widget) {
    // The name the code gave; on Linux Qt's own interface of a combo box
    // would answer with its current text instead.
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget)) return face->text(QAccessible::Name);
    return {};
}

QString accessibleValue(QWidget* widget) {
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget)) return face->text(QAccessible::Value);
    return {};
}

QString dumpValue(QWidget* widget) {
    if (auto* symbol = qobject_cast<SymbolView*>(widget)) return symbol->name();
    return accessibleValue(widget);
}

QString ownText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    // Asked before the general button cast, whose answer is the text alone and would leave a
    // button without text nameless here; the title stands in for it.
    if (auto* button = qobject_cast<SelectionButton*>(widget))
        return button->text().isEmpty() ? button->title() : shownText(button->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return shownText(button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) return edit->toPlainText();
    if (auto* text = qobject_cast<KestrinText*>(widget)) return text->text();
    if (auto* text = qobject_cast<ElidedText*>(widget)) return text->text();
    if (auto* row = qobject_cast<KestrinIndexRow*>(widget)) return row->title();
    return {};
}

bool isChecked(QWidget* widget) {
    // A page tab is selected while its page shows, which is what a dump
    // tells as checked.
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        face && face->role() == QAccessible::PageTab)
        return face->state().selected;
    if (auto* button = qobject_cast<SelectionButton*>(widget))
        return button->state() == SelectionState::checked || (button->isCheckable() && button->isChecked());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->isCheckable() && button->isChecked();
    return false;
}

QMenu* heldMenu(QWidget* widget) {
    // Tool and push buttons return their own menu even when it is null, so the child search below
    // is not reached for them.
    if (auto* button = qobject_cast<QToolButton*>(widget)) return button->menu();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->menu();
    // A button of its own kind that pops up a menu it keeps as its child.
    if (qobject_cast<QAbstractButton*>(widget)) return widget->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Depth first: a submenu's actions take the place of the entry that opens it. A menu of A, a
// submenu with B and C, and D gives A, B, C, D. Disabled actions stay in the list.
QList<QAction*> chosenActions(QMenu* menu) {
    QList<QAction*> actions;
    if (!menu) return actions;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        if (action->menu()) {
            actions += chosenActions(action->menu());
            continue;
        }
        actions.append(action);
    }
    return actions;
}

QString actionText(QAction* action) {
    QString text = action->text();
    // A shortcut written after a tab is not part of the name.
    if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) text.truncate(tab);
    return shownText(text);
}

QList<ViewRow> visibleRows(QWidget* widget) {
    QList<ViewRow> rows;
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view || !view->model()) return rows;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    const QRegion shown = view->viewport()->visibleRegion();
    // A view that is hidden or wholly covered has no visible region, so it yields no rows.
    if (shown.isEmpty()) return rows;

    auto* table = qobject_cast<QTableView*>(view);
    auto* tree = qobject_cast<QTreeView*>(view);
    auto* list = qobject_cast<QListView*>(view);
    QList<int> columns;
    if (list) {
        // A list view draws a single column of its model, so the other columns must not be
        // reported as shown.
        columns.append(list->modelColumn());
    } else {
        for (int column = 0; column < model->columnCount(root); ++column) {
            if (table && table->isColumnHidden(column)) continue;
            if (tree && tree->isColumnHidden(column)) continue;
            columns.append(column);
        }
    }
    if (columns.isEmpty()) return rows;

    for (int row = 0; row < model->rowCount(root); ++row) {
        if (table && table->isRowHidden(row)) continue;
        if (tree && tree->isRowHidden(row, root)) continue;
        if (list && list->isRowHidden(row)) continue;
        // The first shown column stands for the whole row, and touching the visible region is
        // enough, so a row cut off at the top or bottom edge counts. Only direct children of the
        // root index are walked.
        const QRect rect = view->visualRect(model->index(row, columns.first(), root));
        if (!rect.isValid() || !shown.intersects(rect)) continue;
        // Keeps the model's row number, so hidden or scrolled-off rows leave gaps in the
        // numbering.
        ViewRow line{row, {}};
        for (const int column : columns) {
            const QModelIndex index = model->index(row, column, root);
            QVariant data = model->data(index, Qt::DisplayRole);
            // Falls back only when the model has no display data at all; an empty display string
            // is valid and is kept.
            if (!data.isValid()) data = model->data(index, Qt::AccessibleTextRole);
            line.cells.append(data.toString());
        }
        rows.append(line);
    }
    return rows;
}

QString describe(QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += u' ' + widget->objectName();
    const QString name = accessibleName(widget);
    const QString own = ownText(widget);
    if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
    // The own text is added only where it tells more than the name: a button named and labelled
    // "Scan" reads QPushButton "Scan", without a second copy.
    if (!own.isEmpty() && own != name) text += QStringLiteral(" (text \"%1\")").arg(own);
    if (!widget->isEnabled()) text += QStringLiteral(", disabled");
    return text;
}

}  // namespace drive
