#include "workspace/state_presentation.h"

#include "workspace/workspace_state.h"

#include <QDialog>

StatePresentation::StatePresentation(Workspace& workspace, QWidget* window, Spec spec)
    : QObject(window), window_(window), spec_(std::move(spec)) {
    connect(&workspace, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == spec_.field) refresh();
    });
}

void StatePresentation::refresh() {
    const std::optional<QString> wanted = spec_.identity();
    if (current_ && wanted && *wanted == shownFor_) return;
    dismiss();
    if (!wanted) return;

    QDialog* dialog = spec_.make(window_);
    dialog->setWindowModality(Qt::WindowModal);
    current_ = dialog;
    shownFor_ = *wanted;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // A dialog this presentation has already let go of says nothing more.
        if (dialog != current_) return;
        current_ = nullptr;
        spec_.closed(dialog);
        dialog->deleteLater();
    });
    dialog->open();
}

void StatePresentation::dismiss() {
    QDialog* shown = current_;
    current_ = nullptr;
    if (!shown) return;
    shown->done(QDialog::Rejected);
    shown->deleteLater();
}
