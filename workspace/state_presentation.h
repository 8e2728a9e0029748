#pragma once

#include "workspace/workspace_field.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Workspace;

// Shows a window-modal dialog (a sheet, an alert or a file panel) exactly
// while a piece of the workspace's state asks for it. The state opens and
// closes it; when the user closes it, `closed` hands the state back.
class StatePresentation : public QObject {
    Q_OBJECT

public:
    struct Plan {
        WorkspaceField field;  // the state it follows
        // What the state asks to show now: none for nothing; a new value
        // replaces a dialog shown for another one.
        std::function<std::optional<QString>()> identity;
        // Makes the dialog, window-modal over `window`; it is opened with open().
        std::function<QDialog*(QWidget* window)> make;
        // Runs once the user has closed the dialog, with the dialog still alive.
        std::function<void(QDialog* dialog)> closed;
    };

    StatePresentation(Workspace& workspace, QWidget* window, Plan plan);

    // The dialog shown now, if any.
    QDialog* dialog() const { return current_; }

    // Brings the dialog in line with the state.
    void refresh();

private:
    void dismiss();

    QWidget* window_;
    Plan plan_;
    QPointer<QDialog> current_;
    QString shownFor_;
};
