/*
 * Builds the AI tools page once, as three stacked sections, and then keeps it in step with the
 * workspace. Each change signal names a field, and the constructor's switch picks the refresh
 * methods that depend on it. Input goes the other way: the controls set workspace fields or call
 * AnalyzeActions and do not update the page themselves. Storage rows are rebuilt from scratch with
 * each report, whereas conversation rows are made and rebound on demand by LazyRows, which reads
 * the workspace's current report by index.
 */
#include "pages/analyze/ai_tools_page.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_rules.h"
#include "pages/analyze/conversation_row.h"
#include "workspace/lazy_rows.h"
#include "pages/analyze/row_widgets.h"
#include "platform/file_name.h"
#include "workspace/page_blocks.h"
#include "workspace/page_catalog.h"
#include "workspace/tab_order.h"
#include "workspace/workspace_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

// Each age is both the label and the data of its picker item; refreshControls() finds the item
// again by that number.
constexpr std::array<int, 3> kAges{30, 90, 180};
constexpr int kRowPadding = 13;

QVBoxLayout* bareColumn(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// One storage row: the entry's label and "Reveal".
QWidget* storageRow(const DiskEntry& entry) {
    auto* row = new DividedRow;
    row->setObjectName(QStringLiteral("storageRow"));
    row->setAccessibleName(platform::visibleFileName(entry.name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kRowPadding, kRowPadding, kRowPadding, kRowPadding + 1);
    line->addWidget(PageBlocks::entryLabel(entry), 1);
    // The button keeps its own copy of the address: refreshStorage() passes entries of a local
    // report that is gone once it returns.
    const QString url = entry.url;
    QPushButton* reveal = RowWidgets::button(QStringLiteral("Reveal"), [url] { PageBlocks::reveal(url); });
    // Named with what the row holds: the folders' own names repeat
    // ("projects"), their labels do not.
    reveal->setAccessibleName(QStringLiteral("Reveal ") + platform::visibleFileName(entry.group));
    line->addWidget(reveal);
    return row;
}

}  // namespace

AiToolsPage::AiToolsPage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), actions_(AnalyzeActions::of(workspace)) {
    setObjectName(QStringLiteral("aiToolsPage"));
    QVBoxLayout* column = bareColumn(this, pageStackSpacing(Page::ai));
    // All three sections must exist before the first refresh below, since refreshControls() uses
    // the picker of this card and the selection buttons of the results.
    column->addWidget(storage());
    column->addWidget(sessionsCard());
    column->addWidget(results());

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::aiReport:
            refreshStorage();
            break;
        case WorkspaceField::busy:
            // A running task locks both the page's own controls and the rows in view, hence two
            // refreshes; the age concerns the controls alone.
            refreshControls();
            refreshRows();
            break;
        case WorkspaceField::conversationAge:
            refreshControls();
            break;
        case WorkspaceField::conversationReport:
            refreshResults();
            break;
        case WorkspaceField::chatSelection:
            refreshControls();
            refreshRows();
            break;
        default:
            break;
        }
    });
    // Signals tell only of later changes, so the state the workspace already has is taken here.
    refreshStorage();
    refreshResults();
    refreshControls();
}

QWidget* AiToolsPage::storage() {
    storage_ = new QWidget;
    storage_->setObjectName(QStringLiteral("aiStorage"));
    bareColumn(storage_, 12);
    return storage_;
}

void AiToolsPage::refreshStorage() {
    QLayout* layout = storage_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The layout item does not own its widget: deleting the item alone would leave the old row
        // on the page as a child of storage_. The widget goes first, while the item can still name
        // it.
        delete item->widget();
        delete item;
    }
    // A report not yet made and a report without entries look the same here: both give the empty
    // message.
    const DiskReport report = workspace_.aiReport().value_or(DiskReport{});
    if (report.entries.isEmpty()) {
        layout->addWidget(PageBlocks::empty(QStringLiteral("No known AI data found"),
                                            QStringLiteral("Velmoret checks common local tool directories."),
                                            QStringLiteral("shippingbox")));
        return;
    }
    // The note is added only when it has lines, so that no blank widget takes up the layout's
    // spacing of 12.
    if (!PageBlocks::reportNoteLines(report, QStringLiteral("items skipped")).isEmpty())
        layout->addWidget(PageBlocks::reportNote(report, QStringLiteral("items skipped")));
    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("storageList"));
    QVBoxLayout* rows = bareColumn(panel, 0);
    for (const DiskEntry& entry : report.entries) rows->addWidget(storageRow(entry));
    layout->addWidget(panel);
    // Made after the card and the results, the rows' buttons take Tab
    // where the section is drawn, at the top of the page.
    gatherTabStops(storage_);
}

QWidget* AiToolsPage::sessionsCard() {
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    age_ = new QComboBox;
    age_->setObjectName(QStringLiteral("Minimum age"));
    age_->setAccessibleName(QStringLiteral("Minimum age"));
    age_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    age_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const int days : kAges) age_->addItem(QStringLiteral("%1 days").arg(days), days);
    // Connected after the items are added: the first addItem() moves the index from -1 to 0, which
    // would otherwise set the workspace's age to 30 days as the page opens.
    connect(age_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when nothing is chosen; there is no age to store then.
        if (index >= 0) workspace_.conversationAge.set(age_->itemData(index).toInt());
    });
    row->addWidget(age_);
    scanChats_ = RowWidgets::button(QStringLiteral("Scan chats"), [this] { actions_.scanChats(); });
    row->addWidget(scanChats_);

    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("oldSessions"));
    bareColumn(panel, 0)->addWidget(PageBlocks::card(
        QStringLiteral("Old sessions"),
        QStringLiteral("Codex and Claude Code session files you have not opened for a while, oldest first."),
        QStringLiteral("clock"), actions));
    return panel;
}

QWidget* AiToolsPage::results() {
    results_ = new QWidget;
    results_->setObjectName(QStringLiteral("conversationResults"));
    QVBoxLayout* column = bareColumn(results_, 10);

    auto* header = new QHBoxLayout;
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("conversationCount"));
    count_->setTextFormat(Qt::PlainText);
    count_->setFont(Kestrin::font(Kestrin::Family::geist, 13, QFont::DemiBold));
    header->addWidget(count_);
    header->addStretch(1);
    selectionButtons_ = {
        RowWidgets::button(QStringLiteral("Clear selection"), [this] { workspace_.chatSelection.set({}); }),
        RowWidgets::button(QStringLiteral("Move to Trash"), [this] { actions_.trashChosenConversations(); }, true),
    };
    for (QPushButton* button : selectionButtons_) header->addWidget(button);
    column->addLayout(header);

    note_ = new QWidget;
    bareColumn(note_, 0);
    column->addWidget(note_);

    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("conversationList"));
    // The list gets three functions: one makes a row, one rebinds an existing row to another
    // index, and one names the entry at an index. Each looks the report up anew and keeps no
    // reference to it, as a new scan replaces it.
    rows_ = new LazyRows(
        rowHeight,
        [this](qsizetype index) -> QWidget* {
            const std::optional<DiskReport>& report = workspace_.conversationReport();
            // The list's row count dates from the last reset(), so the report may be shorter or
            // gone by now; a blank widget then stands in for the row.
            if (!report || index >= report->entries.size()) return new QWidget;
            return new ConversationRow(report->entries[index], workspace_, actions_);
        },
        [this](QWidget* row, qsizetype index) {
            const std::optional<DiskReport>& report = workspace_.conversationReport();
            auto* conversation = qobject_cast<ConversationRow*>(row);
            if (conversation && report && index < report->entries.size()) conversation->bind(report->entries[index]);
        });
    rows_->setIdentity([this](qsizetype index) {
        const std::optional<DiskReport>& report = workspace_.conversationReport();
        // A row is known by its file's address, as the same file can have another index in the
        // next report. An index out of range gives an empty text.
        return report && index < report->entries.size() ? report->entries[index].url : QString();
    });
    bareColumn(panel, 0)->addWidget(rows_);
    column->addWidget(panel);
    return results_;
}

void AiToolsPage::refreshResults() {
    const std::optional<DiskReport>& report = workspace_.conversationReport();
    // Before the first scan the whole section is hidden; a scan that found nothing still shows it,
    // with a count for 0 entries.
    results_->setVisible(report.has_value());
    const DiskReport shown = report.value_or(DiskReport{});
    count_->setText(AnalyzeRules::conversationCount(shown.entries.size()));
    QLayout* noteLayout = note_->layout();
    while (QLayoutItem* item = noteLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool noted = !PageBlocks::reportNoteLines(shown, QStringLiteral("locations skipped")).isEmpty();
    if (noted) noteLayout->addWidget(PageBlocks::reportNote(shown, QStringLiteral("locations skipped")));
    // Hidden when empty, because a visible empty widget would still cost the column its spacing of
    // 10.
    note_->setVisible(noted);
    // Gives the list the new number of rows, which has to match the report its functions read.
    rows_->reset(shown.entries.size());
}

void AiToolsPage::refreshControls() {
    const bool busy = workspace_.busy();
    {
        // Without the blocker, showing the stored age would emit currentIndexChanged and write to
        // the workspace from within its own change signal.
        const QSignalBlocker blocker(age_);
        // An age of 90 selects index 1. One that is not in kAges, such as 60, is not found and
        // gives -1, which leaves the picker without a choice.
        age_->setCurrentIndex(age_->findData(workspace_.conversationAge()));
    }
    age_->setEnabled(!busy);
    scanChats_->setEnabled(!busy);
    const bool chosen = !workspace_.chatSelection().isEmpty();
    // Both buttons need a selection and an idle workspace; clearing, too, waits until the running
    // task is over.
    for (QPushButton* button : selectionButtons_) button->setEnabled(chosen && !busy);
}

void AiToolsPage::refreshRows() {
    // Only the rows that exist at the moment are visited, so the cost follows the visible part of
    // the list and not the length of the report.
    for (const auto& [index, row] : rows_->rows()) {
        if (auto* conversation = qobject_cast<ConversationRow*>(row)) conversation->refresh();
    }
}
