/*
 * Builds the area for one page and, for the three pages that begin with a landing hero, swaps
 * between the hero and the page's content as the workspace changes. The constructor picks the
 * layout by page; scrollingPage makes the content through the catalogue and records it in
 * content_, and headerLayout sets it under a header and a hairline. On landing pages the content
 * is put off until showsLanding turns false; refreshLanding then builds it, switches the stack and
 * carries the keyboard focus over.
 */
#include "workspace/page_area.h"

#include "design/focus_ring.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/landing_hero.h"
#include "workspace/page_catalog.h"
#include "workspace/page_header.h"
#include "workspace/tab_order.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSoftwareBarHeight = 56;
constexpr int kSoftwareBarMargin = 24;
constexpr int kSoftwareBarSpacing = 12;

// The software section's bar in its row, with the rule along the bottom.
class SoftwareRow : public QWidget {
public:
    explicit SoftwareRow(QWidget* bar) {
        setObjectName(QStringLiteral("softwareRow"));
        setFixedHeight(kSoftwareBarHeight);
        auto* row = new QHBoxLayout(this);
        // The bottom margin of 1 keeps the bar off the rule: of the 56 points of height the bar
        // gets 0 to 54, and paintEvent fills row 55.
        row->setContentsMargins(kSoftwareBarMargin, 0, kSoftwareBarMargin, 1);
        row->setSpacing(kSoftwareBarSpacing);
        row->addWidget(bar);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }
};

// Passing the owner to the layout installs it there, so widgets added later become the owner's
// children.
QVBoxLayout* column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

Hairline::Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Kestrin::Window::outline(Kestrin::schemeOf(this)));
}

ScrollingPage::ScrollingPage(QWidget* content, QWidget* parent) : QScrollArea(parent), content_(content) {
    setObjectName(QStringLiteral("scrollingPage"));
    setFrameShape(QFrame::NoFrame);
    // The padded widget follows the view's width, which is why no horizontal scroll bar is needed:
    // a view 800 wide leaves the content 800 - 2 * 24 = 752.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas shows through: the view and its padding have no fill.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    auto* padding = new QWidget;
    padding->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(padding);
    layout->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    layout->setSpacing(0);
    layout->addWidget(content_);
    // The stretch takes the spare height, so content shorter than the view stays at the top.
    layout->addStretch(1);
    setWidget(padding);
}

PageArea::PageArea(Workspace& workspace, const PageCatalog& catalog, Page page, QWidget* parent)
    : QWidget(parent), workspace_(workspace), catalog_(catalog), page_(page) {
    setObjectName(QStringLiteral("pageArea.") + rawValue(page));
    Kestrin::setFocusPage(this);
    QVBoxLayout* layout = column(this);
    switch (page) {
    case Page::clean:
        // Clean gets neither a header nor a scroll area here; its page fills the whole area.
        content_ = catalog_.makePage(page, workspace_);
        layout->addWidget(content_);
        break;
    case Page::apps:
    case Page::startup:
    case Page::packages:
        layout->addWidget(new SoftwareRow(catalog_.makeView(PageCatalog::View::softwareBar, workspace_)));
        layout->addWidget(scrollingPage(), 1);
        break;
    case Page::status:
        layout->addWidget(scrollingPage(), 1);
        break;
    case Page::analyze:
    case Page::ai:
    case Page::optimize:
        stack_ = new QStackedWidget;
        layout->addWidget(stack_);
        // The content is dereferenced unchecked, so landingContent must have a value for each of
        // the three pages of this case.
        landing_ = new LandingHero(workspace_, *landingContent(workspace_, page));
        Kestrin::setFocusPage(landing_);
        stack_->addWidget(landing_);
        connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
            // The three fields are not matched to the page: a change of another page's result also
            // gets here, and refreshLanding then finds nothing to swap.
            if (field == WorkspaceField::analysis || field == WorkspaceField::aiReport ||
                field == WorkspaceField::showingOptimization)
                refreshLanding();
        });
        // The workspace may already hold a result when the area is built, so the state is read
        // once without waiting for a change.
        refreshLanding();
        break;
    case Page::overview:
    case Page::tools:
    case Page::settings:
        layout->addWidget(headerLayout(), 1);
        break;
    }
}

// Landing pages go by the presence of their result, or by a flag for Optimize, so clearing it
// brings the hero back. Being static, it can be asked before an area exists.
bool PageArea::showsLanding(const Workspace& workspace, Page page) {
    switch (page) {
    case Page::analyze:
        return !workspace.analysis().has_value();
    case Page::ai:
        return !workspace.aiReport().has_value();
    case Page::optimize:
        return !workspace.showingOptimization();
    default:
        return false;
    }
}

QWidget* PageArea::headerLayout() {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("headerLayout"));
    QVBoxLayout* layout = column(frame);
    layout->addWidget(new PageHeader(workspace_, page_));
    layout->addWidget(new Hairline);
    layout->addWidget(scrollingPage(), 1);
    return frame;
}

// Each call makes a new page and overwrites content_, so it must run once per area; the
// constructor and the header_ check in refreshLanding see to that.
QWidget* PageArea::scrollingPage() {
    content_ = catalog_.makePage(page_, workspace_);
    if (page_ == Page::tools) Kestrin::kestrinPanel(content_);
    return new ScrollingPage(content_);
}

// Brings the stack in line with showsLanding. It can be called at any time after landing_ is in
// the stack, and does nothing when the right side is already shown.
void PageArea::refreshLanding() {
    QWidget* coming = landing_;
    if (!showsLanding(workspace_, page_)) {
        // The page's content is made the first time its result is there.
        if (!header_) {
            header_ = headerLayout();
            Kestrin::setFocusPage(header_);
            stack_->addWidget(header_);
        }
        coming = header_;
    }
    QWidget* const leaving = stack_->currentWidget();
    // A new result that replaces an old one ends here, so the page stays in place and the focus is
    // not touched.
    if (leaving == coming) return;
    // The focus has to be read before the switch, since hiding the leaving widget can move it. The
    // guarded pointer is tested for null before use.
    const QPointer<QWidget> focus = window()->focusWidget();
    const bool carried = focus && leaving->isAncestorOf(focus);
    stack_->setCurrentWidget(coming);
    // The landing's action (or the page's way back to it) replaced what
    // held the focus: the first control of what came takes it, with the
    // ring when a key did it.
    if (carried) {
        // Without a tab stop in the arriving widget, the focus is left wherever the switch put it.
        if (QWidget* first = firstTabStopIn(coming)) Kestrin::focusAfterAction(first);
    }
}
