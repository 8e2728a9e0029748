/*
 * Shows one entry of the analysed folder in a row that can be reused for another. The constructor
 * builds the widgets with blank titles and ends in bind(), which stores the entry, sets the texts
 * and calls refresh(). That last step derives check box, buttons and menu from the entry, the
 * selection and the busy state, and can be called alone when only the latter two changed.
 */
#include "pages/analyze/analysis_row.h"

#include "design/selection_button.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_rules.h"
#include "pages/analyze/folder_note.h"
#include "platform/file_name.h"
#include "services/storage_trash.h"
#include "workspace/entry_label.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

AnalysisRow::AnalysisRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent)
    : DividedRow(parent), workspace_(workspace), actions_(actions) {
    setObjectName(QStringLiteral("analysisRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 1);

    // This callback and the one of the folder button read entry_ when clicked, so they follow the
    // row to its next entry without being connected again.
    select_ = SelectionButton::withMark(QString(), SelectionState::unchecked,
                                        [this] { actions_.toggleAnalysisSelection(entry_); });
    row->addWidget(select_);

    // Both labels are made up front, and bind() shows one of them, so a row can change between
    // folder and file without new widgets.
    folderLabel_ = new EntryLabel(entry);
    open_ = RowWidgets::plainButton(QString(), folderLabel_, [this] { actions_.analyze(entry_.url); });
    row->addWidget(open_, 1);
    fileLabel_ = new EntryLabel(entry);
    row->addWidget(fileLabel_, 1);

    menu_ = new QMenu;
    menuButton_ = RowWidgets::menuButton(QString(), menu_);
    row->addWidget(menuButton_);
    bind(entry);
}

void AnalysisRow::bind(const DiskEntry& entry) {
    // Stored first, because refresh() at the end works from entry_ and not from the parameter.
    entry_ = entry;
    // The name as written in every text the row gives, so that none reads as another.
    const QString name = platform::visibleFileName(entry.name);
    setAccessibleName(name);
    select_->setTitle(QStringLiteral("Select ") + name);
    open_->setAccessibleName(name);
    open_->setVisible(entry.isDirectory);
    fileLabel_->setVisible(!entry.isDirectory);
    (entry.isDirectory ? folderLabel_ : fileLabel_)->setEntry(entry);
    const QString menuName = QStringLiteral("Actions for ") + name;
    menuButton_->setAccessibleName(menuName);
    menuButton_->setToolTip(menuName);
    refresh();
}

void AnalysisRow::refresh() {
    // validate() returns a value when it objects to the entry; none means that it may go to the
    // Trash.
    const bool mayTrash = !Storage::validate(entry_, Storage::TrashMode::analysis).has_value();
    const bool busy = workspace_.busy();
    select_->setState(AnalyzeRules::analysisRowState(mayTrash, workspace_.analysisSelection().contains(entry_.url)));
    // Reads back the state set just above, so the order of these two lines matters.
    select_->setEnabled(!busy && select_->state() != SelectionState::unavailable);
    open_->setEnabled(!busy);
    menuButton_->setEnabled(!busy);

    // The actions hold the entry they were made for: the row may show
    // another one by the time a menu item is chosen.
    const DiskEntry entry = entry_;
    // Emptied first, or each refresh would add the same items again.
    menu_->clear();
    menu_->addAction(QStringLiteral("Reveal in Finder"), this, [entry] { PageBlocks::reveal(entry.url); });
    if (FolderNote::text(entry.url))
        menu_->addAction(QStringLiteral("About This Folder"), this, [this, entry] { workspace_.analysisNote.set(entry); });
    // An entry that may not be trashed has no such item at all, rather than a disabled one.
    if (mayTrash) {
        menu_->addAction(QStringLiteral("Move to Trash"), this, [this, entry] {
            actions_.confirmTrash({entry}, Storage::TrashMode::analysis);
        });
    }
}
