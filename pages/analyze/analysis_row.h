#pragma once

#include "pages/analyze/row_widgets.h"
#include "services/storage.h"

class AnalyzeActions;
class QMenu;
class QToolButton;
class SelectionButton;
class Workspace;

// One child of the analysed folder in the list: its check box, its label
// (a button that opens a folder), and its actions menu. Its accessible
// name is the entry's name. The state is taken when the row is made and at
// each refresh, never while painting: validation reads the disk.
class AnalysisRow : public DividedRow {
    Q_OBJECT

public:
    static constexpr int sidePadding = 13;

    AnalysisRow(const DiskEntry& entry, Workspace& workspace, AnalyzeActions& actions, QWidget* parent = nullptr);

    const DiskEntry& entry() const { return entry_; }
    SelectionButton* selectionButton() const { return select_; }
    QMenu* menu() const { return menu_; }

    void refresh();

private:
    DiskEntry entry_;
    Workspace& workspace_;
    AnalyzeActions& actions_;
    SelectionButton* select_ = nullptr;
    QWidget* open_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
};
