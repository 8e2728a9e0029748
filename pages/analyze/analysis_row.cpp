#include "pages/analyze/analysis_row.h"

#include "design/selection_button.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_rules.h"
#include "pages/analyze/folder_note.h"
#include "services/storage_trash.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

AnalysisRow::AnalysisRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent)
    : DividedRow(parent), entry_(entry), workspace_(workspace), actions_(actions) {
    setObjectName(QStringLiteral("analysisRow"));
    setAccessibleName(entry.name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 1);

    select_ = SelectionButton::withMark(QStringLiteral("Select ") + entry.name, SelectionState::unchecked,
                                        [this] { actions_.toggleAnalysisSelection(entry_); });
    row->addWidget(select_);

    if (entry.isDirectory) {
        open_ = RowWidgets::plainButton(entry.name, PageBlocks::entryLabel(entry),
                                        [this] { actions_.analyze(entry_.url); });
    } else {
        open_ = PageBlocks::entryLabel(entry);
    }
    row->addWidget(open_, 1);

    menu_ = new QMenu;
    menuButton_ = RowWidgets::menuButton(QStringLiteral("Actions for ") + entry.name, menu_);
    row->addWidget(menuButton_);
    refresh();
}

void AnalysisRow::refresh() {
    const bool mayTrash = !Storage::validate(entry_, Storage::TrashMode::analysis).has_value();
    const bool busy = workspace_.busy();
    select_->setState(AnalyzeRules::analysisRowState(mayTrash, workspace_.analysisSelection().contains(entry_.url)));
    select_->setEnabled(!busy && select_->state() != SelectionState::unavailable);
    if (entry_.isDirectory) open_->setEnabled(!busy);
    menuButton_->setEnabled(!busy);

    menu_->clear();
    menu_->addAction(QStringLiteral("Reveal in Finder"), this, [this] { PageBlocks::reveal(entry_.url); });
    if (FolderNote::text(entry_.url))
        menu_->addAction(QStringLiteral("About This Folder"), this, [this] { workspace_.analysisNote.set(entry_); });
    if (mayTrash) {
        menu_->addAction(QStringLiteral("Move to Trash"), this, [this] {
            actions_.confirmTrash({entry_}, Storage::TrashMode::analysis);
        });
    }
}
