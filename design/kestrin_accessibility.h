#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace Kestrin {

// What assistive technology is told of a button of our own drawing: its
// press action clicks it while it is enabled, like a click of the pointer.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QAbstractButton* button, QAccessible::Role role);

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
};

// Registers, once per process, what accessibility is told about the design's
// own views: selection buttons (label, value by state, the selected trait),
// texts (plain, or a heading), and the decorations that say nothing of their
// own (selection marks, the stage's cube).
void installAccessibility();

}  // namespace Kestrin
