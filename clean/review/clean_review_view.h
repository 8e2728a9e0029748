#pragma once

#include "clean/review/clean_review_model.h"
#include "clean/review/scan_details_sheet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GroupTable;
class QStackedWidget;
class ReviewFooter;
class ReviewSidebar;
class ReviewTopBar;
class Workspace;

// The Clean review screen: the top bar, the groups at the side, the table
// of the shown group and the footer, over the whole window. It keeps only
// the group the user focused and whether the scan details are open; every
// other value is derived afresh from its inputs at each sync.
class CleanReviewView : public QWidget {
    Q_OBJECT

public:
    using InputSource = std::function<CleanReviewInputs()>;

    // `source` gives the inputs as they are now; the view asks at each sync.
    explicit CleanReviewView(InputSource source, QWidget* parent = nullptr);

    // The view over the workspace's Clean state, syncing whenever that
    // state, the exclusions or the disk reading change, and when the
    // window becomes active again.
    static CleanReviewView* forWorkspace(Workspace& workspace);
    // The twelve inputs as the workspace holds them now.
    static CleanReviewInputs inputsFrom(Workspace& workspace);

    void sync();

    const CleanReviewModel& model() const { return *model_; }
    std::optional<CleanGroup> focusGroup() const { return focusGroup_; }
    bool showingScanDetails() const { return sheet_ != nullptr; }

    ReviewTopBar* topBar() const { return topBar_; }
    ReviewSidebar* sidebar() const { return sidebar_; }
    GroupTable* table() const { return table_; }
    ReviewFooter* footer() const { return footer_; }
    QWidget* emptyState() const { return empty_; }
    ScanDetailsSheet* scanDetails() const { return sheet_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showScanDetails();

    InputSource source_;
    std::shared_ptr<const CleanReviewModel> model_;
    std::optional<CleanGroup> focusGroup_;
    QPointer<ScanDetailsSheet> sheet_;

    ReviewTopBar* topBar_;
    QStackedWidget* main_;
    QWidget* empty_;
    QWidget* content_;
    ReviewSidebar* sidebar_;
    GroupTable* table_;
    ReviewFooter* footer_;
};
