#pragma once

#include "pages/analyze/row_widgets.h"
#include "services/storage.h"

class AnalyzeActions;
class EntryLabel;
class QAbstractButton;
class QMenu;
class QToolButton;
class SelectionButton;
class Workspace;

// One child of the analysed folder in the list: its check box, its label
// (a button that opens a folder), and its actions menu. Its accessible
// name is the entry's name. The list keeps its rows as it scrolls and binds
// each to the entry coming into view. The state is taken when the row is
// bound and at each refresh, never while painting: validation reads the disk.
class AnalysisRow : public DividedRow {
    Q_OBJECT

public:
    static constexpr int sidePadding = 13;

    AnalysisRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent = nullptr);

    // Shows `entry` in place of the one shown, and takes its state.
    void bind(const DiskEntry& entry);

    const DiskEntry& entry() const { return entry_; }
    SelectionButton* selectionButton() const { return select_; }
    QMenu* menu() const { return menu_; }

    void refresh();

private:
    DiskEntry entry_;
    Workspace& workspace_;
    AnalyzeActions& actions_;
    SelectionButton* select_ = nullptr;
    // A folder's label is a button that opens it; a file's is the label alone.
    QAbstractButton* open_ = nullptr;
    EntryLabel* folderLabel_ = nullptr;
    EntryLabel* fileLabel_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
};
