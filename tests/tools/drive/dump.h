#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace drive {

// The JSON lines of one dump of `windows` (visible top-levels, in order):
// one per visible widget, then one per item of a menu a button holds, and
// one per row in an item view's visible region, each after its widget.
QStringList dumpLines(const QList<QWidget*>& windows);

// Whether a visible widget of `windows` shows `text` in its own text or in
// a visible cell of a view.
bool showsText(const QList<QWidget*>& windows, const QString& text);

}  // namespace drive
