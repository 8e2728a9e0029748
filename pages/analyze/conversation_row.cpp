/*
 * Builds one row of the conversation list and keeps its look in step with the workspace. The row
 * stores its entry but not whether it is chosen: a click goes to the actions with the entry's URL,
 * and refresh reads the chat selection and the busy state back. The constructor and bind both end
 * in refresh, so a new or reused row starts with the right mark.
 */
#include "pages/analyze/conversation_row.h"

#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_rules.h"
#include "platform/file_name.h"
#include "workspace/entry_label.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>

namespace {

constexpr int kMarkFrame = 44;
constexpr int kTrailingPadding = 12;

}  // namespace

ConversationRow::ConversationRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent)
    : DividedRow(parent), entry_(entry), workspace_(workspace) {
    setObjectName(QStringLiteral("conversationRow"));
    setAccessibleName(platform::visibleFileName(entry.name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, kTrailingPadding, 1);

    auto* face = new QWidget;
    face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(0);
    mark_ = new SelectionMark(SelectionState::unchecked);
    auto* markFrame = new QWidget;
    markFrame->setFixedWidth(kMarkFrame);
    auto* markLayout = new QHBoxLayout(markFrame);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(mark_, 0, Qt::AlignCenter);
    faceRow->addWidget(markFrame);
    label_ = new EntryLabel(entry);
    faceRow->addWidget(label_, 1);
    // The mark and the label let mouse events through, so that they don't swallow a press meant
    // for the button that is given this face. This must come after both are in the layout, since a
    // widget added later would be missed.
    for (QWidget* child : face->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The row may show another conversation by the time it is clicked.
    select_ = new SelectionButton(QStringLiteral("Select ") + platform::visibleFileName(entry.name),
                                  SelectionState::unchecked,
                                  [this, &actions] { actions.toggleConversation(entry_.url); }, face);
    select_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(select_, 1);
    reveal_ = RowWidgets::button(QStringLiteral("Reveal"), [this] { PageBlocks::reveal(entry_.url); });
    reveal_->setAccessibleName(QStringLiteral("Reveal ") + platform::visibleFileName(entry.name));
    row->addWidget(reveal_);
    refresh();
}

// The entry is replaced first, because refresh and both click handlers read it from the row.
void ConversationRow::bind(const DiskEntry& entry) {
    entry_ = entry;
    // The name as written, so that none reads as another.
    const QString name = platform::visibleFileName(entry.name);
    setAccessibleName(name);
    select_->setTitle(QStringLiteral("Select ") + name);
    reveal_->setAccessibleName(QStringLiteral("Reveal ") + name);
    label_->setEntry(entry);
    refresh();
}

void ConversationRow::refresh() {
    const SelectionState state = AnalyzeRules::conversationRowState(entry_, workspace_.chatSelection().contains(entry_.url));
    select_->setState(state);
    mark_->setState(state);
    // Only the selection is blocked while the workspace is busy; the Reveal button is left as it
    // is.
    select_->setEnabled(!workspace_.busy() && state != SelectionState::unavailable);
}
