#include "workspace/workspace_window.h"

#include "design/focus_ring.h"
#include "design/kestrin_fonts.h"
#include "design/window_scheme.h"
#include "workspace/navigation_bar.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"
#include "workspace/status_line.h"
#include "workspace/tab_order.h"
#include "workspace/workspace_state.h"

#include <QPointer>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

WorkspaceWindow::WorkspaceWindow(Workspace& workspace, PageCatalog catalog, QWidget* parent)
    : QWidget(parent), workspace_(workspace), catalog_(std::move(catalog)) {
    setObjectName(QStringLiteral("workspace"));
    setWindowTitle(QStringLiteral("Velmoret"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    setFont(Kestrin::font(Kestrin::Family::geist, 13));
    // The canvas under everything comes from the palette of the scheme.
    setAutoFillBackground(true);
    Kestrin::setWindowAppearance(this, workspace_.appearance());
    // Before any page exists: a landing may start its page's action at once.
    catalog_.installActions(workspace_);

    main_ = new QWidget;
    // The main layout and the review are the window's two screens; each
    // page of the first is a page of its own (see PageArea).
    Kestrin::setFocusPage(main_);
    main_->setObjectName(QStringLiteral("mainLayout"));
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    navigation_ = new NavigationBar(workspace_);
    column->addWidget(navigation_);
    pages_ = new QStackedWidget;
    column->addWidget(pages_, 1);
    status_ = new StatusLine(workspace_);
    column->addWidget(status_);

    root_ = new QStackedLayout(this);
    root_->addWidget(main_);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::appearance:
            Kestrin::setWindowAppearance(this, workspace_.appearance());
            break;
        case WorkspaceField::page:
            showPage();
            refreshReview();
            break;
        case WorkspaceField::reviewingClean:
        case WorkspaceField::cleanReport:
        case WorkspaceField::cleanScanning:
            refreshReview();
            break;
        default:
            break;
        }
    });
    presentAttachments();
    showPage();
    refreshReview();
}

WorkspaceWindow::~WorkspaceWindow() = default;

QRect WorkspaceWindow::initialFrame(const QRect& available, const QMargins& decorations) {
    const QSize around(decorations.left() + decorations.right(), decorations.top() + decorations.bottom());
    const QSize size = defaultSize.boundedTo(available.size() - around).expandedTo(minimumContentSize) + around;
    const auto start = [](int origin, int room, int length) {
        return length <= room ? origin + (room - length) / 2 : origin;
    };
    return {start(available.x(), available.width(), size.width()), start(available.y(), available.height(), size.height()),
            size.width(), size.height()};
}

bool WorkspaceWindow::showsCleanReview(const Workspace& workspace) {
    return workspace.page() == Page::clean && workspace.reviewingClean() && workspace.cleanReport().has_value() &&
           !workspace.cleanScanning();
}

bool WorkspaceWindow::focusNextPrevChild(bool next) {
    // A page's control may be disabled while another application is in
    // front (a job ends): the focus stays on the page then too, rather than
    // moving on to the next control and scrolling the page to it.
    return Kestrin::keepFocusInPlace(this) || QWidget::focusNextPrevChild(next);
}

PageArea* WorkspaceWindow::currentArea() const { return areas_.value(workspace_.page()); }

namespace {

bool canTakeFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

// The control of `area` that stands for `control` of the page it replaced:
// one that every page of a section shows (a tab of the software bar), else
// the page's first.
QWidget* focusOnArrival(QWidget* area, const QWidget* control) {
    if (!control->objectName().isEmpty()) {
        for (QWidget* same : area->findChildren<QWidget*>(control->objectName())) {
            if (same->metaObject() == control->metaObject() && canTakeFocus(same)) return same;
        }
    }
    return firstTabStopIn(area);
}

}  // namespace

void WorkspaceWindow::showPage() {
    const Page page = workspace_.page();
    PageArea* area = areas_.value(page);
    if (!area) {
        area = new PageArea(workspace_, catalog_, page);
        areas_.insert(page, area);
        pages_->addWidget(area);
    }
    // A control of the page that goes (a tab of its bar, a link to another
    // page) hands the focus to the page that comes, rather than to whatever
    // that page last had focused.
    QWidget* const leaving = pages_->currentWidget();
    const QPointer<QWidget> focus = focusWidget();
    const bool carried = leaving && leaving != area && focus && leaving->isAncestorOf(focus);
    pages_->setCurrentWidget(area);
    if (carried && focus) {
        if (QWidget* arrival = focusOnArrival(area, focus)) Kestrin::focusAfterAction(arrival);
    }
}

void WorkspaceWindow::refreshReview() {
    const QPointer<QWidget> focus = focusWidget();
    if (showsCleanReview(workspace_)) {
        if (review_) return;
        // Made afresh each time: the review opens with no group focused and
        // its details sheet closed.
        review_ = catalog_.makeView(PageCatalog::View::cleanReview, workspace_);
        Kestrin::setFocusPage(review_);
        root_->addWidget(review_);
        root_->setCurrentWidget(review_);
        // The control that opened it ("Review …") gives the focus to the
        // review's first, and has it back when the review closes.
        opener_ = focus && main_->isAncestorOf(focus) ? focus.data() : nullptr;
        // The review a scan started from it closed comes back with the
        // focus on the control that started it, as the user left it.
        const QString again = std::exchange(rescannedFrom_, QString());
        if (opener_) {
            QWidget* first = nullptr;
            if (!again.isEmpty()) {
                for (QWidget* same : review_->findChildren<QWidget*>(again)) {
                    if (canTakeFocus(same)) {
                        first = same;
                        break;
                    }
                }
            }
            if (!first) first = firstTabStopIn(review_);
            if (first) Kestrin::focusAfterAction(first);
        }
        return;
    }
    const bool carried = review_ && root_->currentWidget() == review_ && focus && review_->isAncestorOf(focus);
    if (carried)
        rescannedFrom_ = workspace_.cleanScanning() && workspace_.reviewingClean() ? focus->objectName() : QString();
    else if (!workspace_.reviewingClean())
        rescannedFrom_.clear();
    root_->setCurrentWidget(main_);
    if (review_) {
        root_->removeWidget(review_);
        review_->deleteLater();
        review_ = nullptr;
    }
    if (!carried) return;
    // "Scan again" in the review leaves "Review …" hidden while the scan runs.
    QWidget* back = opener_ && canTakeFocus(opener_) ? opener_.data() : nullptr;
    if (!back && currentArea()) back = firstTabStopIn(currentArea());
    if (back) Kestrin::focusAfterAction(back);
}
