#pragma once

#include "workspace/page.h"
#include "workspace/page_catalog.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class NavigationBar;
class PageArea;
class QStackedLayout;
class QStackedWidget;
class StatePresentation;
class StatusLine;
class Workspace;

// The main window: the Clean review in place of everything while it is
// open, otherwise the navigation bar, the page area and the status line;
// it also presents the alert, the sheets and the file panels that the
// workspace's state asks for. Titled "Velmoret", 1200 x 772, at least
// 880 x 610, in the look of the "appearance" setting.
class WorkspaceWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1200, 772};
    static constexpr QSize minimumContentSize{880, 610};

    WorkspaceWindow(Workspace& workspace, PageCatalog catalog, QWidget* parent = nullptr);
    ~WorkspaceWindow() override;

    // Where the window's frame first lies on a screen whose free area
    // (without the desktop's panels) is `available`, with `decorations`
    // (the desktop's title bar and borders) around the inside: the inside
    // at the default size, cut down so that the whole frame fits that area
    // but never below the minimum, and the frame centred; a frame larger
    // than the area in either direction starts at the area's edge there,
    // so its top-left corner is on the screen.
    static QRect initialFrame(const QRect& available, const QMargins& decorations = {});

    // Whether the window shows the Clean review: on the Clean page, with
    // the review open, a report kept and no scan running.
    static bool showsCleanReview(const Workspace& workspace);

    Workspace& workspace() const { return workspace_; }
    NavigationBar* navigationBar() const { return navigation_; }
    StatusLine* statusLine() const { return status_; }
    QWidget* mainLayout() const { return main_; }
    // The review view while it is shown, else none.
    QWidget* cleanReview() const { return review_; }
    // The page area of `page`, made when the page is first shown.
    PageArea* pageArea(Page page) const { return areas_.value(page); }
    // The page area shown now.
    PageArea* currentArea() const;

    StatePresentation* alert() const { return alert_; }
    StatePresentation* historySheet() const { return history_; }
    StatePresentation* doctorSheet() const { return doctor_; }
    StatePresentation* appReviewSheet() const { return appReview_; }
    StatePresentation* folderNoteSheet() const { return folderNote_; }
    StatePresentation* folderPanel() const { return folderPanel_; }
    StatePresentation* itemPanel() const { return itemPanel_; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void showPage();
    void refreshReview();
    void presentAttachments();

    Workspace& workspace_;
    PageCatalog catalog_;
    QStackedLayout* root_;
    QWidget* main_;
    NavigationBar* navigation_;
    QStackedWidget* pages_;
    StatusLine* status_;
    QWidget* review_ = nullptr;
    // The control that had the focus when the review opened.
    QPointer<QWidget> opener_;
    // The name of the review's control that had the focus when a scan
    // closed the review ("Scan again"), for the review that comes back.
    QString rescannedFrom_;
    QHash<Page, PageArea*> areas_;
    StatePresentation* alert_ = nullptr;
    StatePresentation* history_ = nullptr;
    StatePresentation* doctor_ = nullptr;
    StatePresentation* appReview_ = nullptr;
    StatePresentation* folderNote_ = nullptr;
    StatePresentation* folderPanel_ = nullptr;
    StatePresentation* itemPanel_ = nullptr;
};
