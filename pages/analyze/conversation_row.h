#pragma once

#include "pages/analyze/row_widgets.h"
#include "services/storage.h"

class AnalyzeActions;
class EntryLabel;
class SelectionButton;
class SelectionMark;
class Workspace;

// One old conversation file: a check box over the whole label, and
// "Reveal". A file without a recorded identity cannot be ticked, since
// nothing could prove it unchanged before the move; it can still be revealed.
class ConversationRow : public DividedRow {
    Q_OBJECT

public:
    ConversationRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent = nullptr);

    SelectionButton* selectionButton() const { return select_; }
    // Points the row at another conversation: the list keeps its rows as it
    // scrolls.
    void bind(const DiskEntry& entry);
    void refresh();

private:
    DiskEntry entry_;
    EntryLabel* label_ = nullptr;
    Workspace& workspace_;
    SelectionButton* select_ = nullptr;
    SelectionMark* mark_ = nullptr;
    QPushButton* reveal_ = nullptr;
};
