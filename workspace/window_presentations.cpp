/*
 * Ties seven fields of the workspace's view state to the dialogs that show them, so that code
 * elsewhere opens a dialog by setting state. Each presentation is given the field, a function that
 * returns an identity while there is something to show and none otherwise, a function that builds
 * the dialog, and one that takes the dialog at its end and puts the field back to empty or false.
 * Where a choice was made in the dialog, that last function reads it first, resets the field
 * second and runs the action last.
 */
#include "workspace/workspace_window.h"

#include "design/kestrin_panel.h"
#include "services/operation_log.h"
#include "workspace/confirmation_alert.h"
#include "workspace/file_import.h"
#include "workspace/history_sheet.h"
#include "workspace/state_presentation.h"
#include "workspace/workspace_state.h"

#include <QDialog>
#include <QVBoxLayout>

namespace {

constexpr QSize kDoctorSize{600, 350};
constexpr int kDoctorPadding = 20;
constexpr int kDoctorSpacing = 12;

// A sheet around a view the catalogue makes. The view keeps its own
// padding and width: the sheet adds no margin around it, only its edge.
QDialog* sheet(QWidget* window, QWidget* content, const QString& name) {
    // The window owns the dialog as its parent, and the layout below hands `content` to the
    // dialog, so the view is destroyed along with its sheet.
    auto* dialog = new QDialog(window);
    dialog->setObjectName(name);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    Kestrin::kestrinEdge(dialog);
    return dialog;
}

// Turns a flag into the optional identity a presentation asks for. One fixed name is enough,
// because a flag has no second item to tell apart from the first.
std::optional<QString> whenSet(bool set, const char* name) {
    if (!set) return std::nullopt;
    return QString::fromLatin1(name);
}

}  // namespace

void WorkspaceWindow::presentAttachments() {
    Workspace& ws = workspace_;

    alert_ = new StatePresentation(
        ws, this,
        {WorkspaceField::pending,
         [&ws]() -> std::optional<QString> {
             // The confirmation's own id is the identity, so replacing one pending confirmation by
             // another with a different id gives a different string, though the field is filled
             // both times.
             if (!ws.pending()) return std::nullopt;
             return ws.pending()->id.toString();
         },
         [&ws](QWidget* window) -> QDialog* { return new ConfirmationAlert(*ws.pending(), window); },
         [&ws](QDialog* dialog) {
             // The review is let go of before its action runs, so that the
             // action may ask for the next confirmation.
             const bool confirmed = static_cast<ConfirmationAlert*>(dialog)->confirmed();
             // Copied out, not referred to: the next line destroys the confirmation that holds the
             // function. With nothing pending any more it is empty, and confirming then runs
             // nothing.
             const std::function<void()> action = ws.pending() ? ws.pending()->action : nullptr;
             ws.pending.set(std::nullopt);
             if (confirmed && action) action();
         }});

    history_ = new StatePresentation(ws, this,
                                     {WorkspaceField::history, [&ws] { return ws.history(); },
                                      [&ws](QWidget* window) -> QDialog* {
                                          // An empty optional becomes an empty string here, where
                                          // dereferencing it would be undefined behaviour.
                                          return new HistorySheet(ws.history().value_or(QString()), OperationLog::url(),
                                                                  window);
                                      },
                                      [&ws](QDialog*) { ws.history.set(std::nullopt); }});

    doctor_ = new StatePresentation(
        ws, this,
        {WorkspaceField::showingDoctor, [&ws] { return whenSet(ws.showingDoctor(), "doctor"); },
         [this](QWidget* window) -> QDialog* {
             auto* dialog = new QDialog(window);
             dialog->setObjectName(QStringLiteral("doctorSheet"));
             dialog->setFixedSize(kDoctorSize);
             auto* column = new QVBoxLayout(dialog);
             // The padding lies inside the fixed size: 20 on every side of 600 by 350 leaves 560
             // by 310 for the view. sheet() is not used here because it sets no margins and no
             // size.
             column->setContentsMargins(kDoctorPadding, kDoctorPadding, kDoctorPadding, kDoctorPadding);
             column->setSpacing(kDoctorSpacing);
             column->addWidget(catalog_.makeView(PageCatalog::View::doctorSheet, workspace_));
             Kestrin::kestrinEdge(dialog);
             return dialog;
         },
         [&ws](QDialog*) { ws.showingDoctor.set(false); }});

    appReview_ = new StatePresentation(
        ws, this,
        {WorkspaceField::appReview,
         [&ws]() -> std::optional<QString> {
             if (!ws.appReview()) return std::nullopt;
             return ws.appReview()->id();
         },
         [this](QWidget* window) -> QDialog* {
             return sheet(window, catalog_.makeView(PageCatalog::View::appReviewSheet, workspace_),
                          QStringLiteral("appReviewSheet"));
         },
         [&ws](QDialog*) { ws.appReview.set(std::nullopt); }});

    folderNote_ = new StatePresentation(
        ws, this,
        {WorkspaceField::analysisNote,
         [&ws]() -> std::optional<QString> {
             if (!ws.analysisNote()) return std::nullopt;
             // The address identifies the note, so a new note for the same address counts as the
             // same one, and a note for another address does not.
             return ws.analysisNote()->url;
         },
         [this](QWidget* window) -> QDialog* {
             return sheet(window, catalog_.makeView(PageCatalog::View::folderNoteSheet, workspace_),
                          QStringLiteral("folderNoteSheet"));
         },
         [&ws](QDialog*) { ws.analysisNote.set(std::nullopt); }});

    folderPanel_ = new StatePresentation(
        ws, this,
        {WorkspaceField::browse, [&ws] { return whenSet(ws.browse(), "browse"); },
         [&ws](QWidget* window) -> QDialog* { return FileImport::folderPanel(window, ws.folder()); },
         [&ws](QDialog* dialog) {
             // A cancelled panel gives an empty path, which stops the action below. The cast holds
             // only while the function above returns a QFileDialog.
             const QString chosen = dialog->result() == QDialog::Accepted
                                        ? FileImport::chosenPath(static_cast<QFileDialog*>(dialog))
                                        : QString();
             // Must go back to false even after a cancel: ViewState::set() ignores an equal value,
             // so with the flag left true a later set(true) would announce nothing and the panel
             // could not be asked for again.
             ws.browse.set(false);
             if (!chosen.isEmpty() && ws.actions.analyze) ws.actions.analyze(chosen);
         }});

    itemPanel_ = new StatePresentation(
        ws, this,
        {WorkspaceField::browseExclusion, [&ws] { return whenSet(ws.browseExclusion(), "browseExclusion"); },
         [](QWidget* window) -> QDialog* { return FileImport::itemPanel(window, Storage::home()); },
         [&ws](QDialog* dialog) {
             const QString chosen = dialog->result() == QDialog::Accepted
                                        ? FileImport::chosenPath(static_cast<QFileDialog*>(dialog))
                                        : QString();
             ws.browseExclusion.set(false);
             // The Workspace constructor points this action at addExclusion(), so the chosen path
             // ends up among the exclusions.
             if (!chosen.isEmpty() && ws.actions.excludeClean) ws.actions.excludeClean(chosen);
         }});
}
