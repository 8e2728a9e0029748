/*
 * Shows the startup records that match the search, or one of two empty panels. StartupPage listens
 * to the workspace and on each relevant change filters the records afresh and hands them to
 * StartupListView. The view keeps the records and their button names side by side, and fills rows
 * from them by index as its base class asks.
 */
#include "pages/software/startup_page.h"

#include "design/kestrin_panel.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/startup_list.h"
#include "pages/software/startup_row.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QVBoxLayout>

namespace {

const QString kEmptyDetail = QStringLiteral("Change the search or refresh the list.");
const QString kEmptyIcon = QStringLiteral("arrow.up.forward.app");

}  // namespace

StartupListView::StartupListView(Workspace& workspace, QWidget* parent)
    : RuledRows(StartupRow::height, parent), workspace_(workspace) {
    setObjectName(QStringLiteral("startupList"));
}

// Names and records are filled together before the count is set, since showRow reads both lists
// with the same index.
void StartupListView::setRecords(QList<StartupRecord> records) {
    records_ = std::move(records);
    names_ = StartupList::itemNames(records_);
    setCount(records_.size());
}

QWidget* StartupListView::makeRow() { return new StartupRow(workspace_, this); }

void StartupListView::beginShowing() { busy_ = workspace_.busy(); }

void StartupListView::showRow(QWidget* widget, qsizetype index) {
    // The cast holds because makeRow creates nothing but StartupRow.
    auto* row = static_cast<StartupRow*>(widget);
    const StartupRecord& record = records_[index];
    // Asked at every showing, like the rest of the row: a program that goes
    // or comes back is seen at the next change of the list.
    row->display(record, StartupList::programMissing(record.program), names_[index]);
    row->setBusy(busy_);
}

QString StartupListView::entryId(qsizetype index) const { return records_[index].id(); }

QColor StartupListView::ruleColor() const { return Kestrin::Window::outline(Kestrin::schemeOf(this)); }

QList<StartupRow*> StartupListView::visibleRows() const { return rowsInUse<StartupRow>(); }

StartupPage::StartupPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("startupPage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Both empty panels are made once and stay in the stack with the list panel; refresh only
    // switches which one is visible.
    reading_ = PageBlocks::empty(StartupList::emptyTitle(true), kEmptyDetail, kEmptyIcon);
    noMatch_ = PageBlocks::empty(StartupList::emptyTitle(false), kEmptyDetail, kEmptyIcon);
    stack->addWidget(reading_);
    stack->addWidget(noMatch_);

    panel_ = new KestrinPanel;
    panel_->setObjectName(QStringLiteral("startupPanel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    list_ = new StartupListView(workspace_);
    column->addWidget(list_);
    stack->addWidget(panel_);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        // A busy change matters even when the records stay the same: it swaps the empty panels and
        // reaches the rows' Trash buttons when they are shown again.
        if (field == WorkspaceField::startup || field == WorkspaceField::search || field == WorkspaceField::busy)
            refresh();
    });
    refresh();
}

void StartupPage::refresh() {
    QList<StartupRecord> shown = StartupList::filtered(workspace_.startup(), workspace_.search());
    // Read before the list is moved away below. Exactly one of the three widgets is shown: no
    // match while busy gives reading_, no match when idle gives noMatch_, and one or more matches
    // give the panel.
    const bool empty = shown.isEmpty();
    const bool busy = workspace_.busy();
    reading_->setVisible(empty && busy);
    noMatch_->setVisible(empty && !busy);
    panel_->setVisible(!empty);
    list_->setRecords(std::move(shown));
}
