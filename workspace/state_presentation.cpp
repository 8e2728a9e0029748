/*
 * Follows one workspace field and, on each change, lets refresh() compare the identity wanted now
 * with the one shown to keep, replace or close the dialog; the constructor only subscribes, so
 * state set earlier waits for a call to refresh().
 */
#include "workspace/state_presentation.h"

#include "workspace/workspace_state.h"

#include <QDialog>

StatePresentation::StatePresentation(Workspace& workspace, QWidget* window, Plan plan)
    : QObject(window), window_(window), plan_(std::move(plan)) {
    connect(&workspace, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == plan_.field) refresh();
    });
}

void StatePresentation::refresh() {
    const std::optional<QString> wanted = plan_.identity();
    if (current_ && wanted && *wanted == shownFor_) return;
    dismiss();
    if (!wanted) return;

    QDialog* dialog = plan_.make(window_);
    dialog->setWindowModality(Qt::WindowModal);
    current_ = dialog;
    shownFor_ = *wanted;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // A dialog this presentation has already let go of says nothing more.
        if (dialog != current_) return;
        current_ = nullptr;
        plan_.closed(dialog);
        dialog->deleteLater();
    });
    dialog->open();
}

void StatePresentation::dismiss() {
    // done() emits finished, whose handler runs closed() for a dialog still current; clearing
    // current_ first keeps a dismissal by the state from counting as the user's.
    QDialog* shown = current_;
    current_ = nullptr;
    if (!shown) return;
    shown->done(QDialog::Rejected);
    shown->deleteLater();
}
