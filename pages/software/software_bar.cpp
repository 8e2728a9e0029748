/*
 * Draws the strip of three sub-tabs, a Refresh button and a group of controls that depends on the
 * page shown. The workspace's page is the one source of truth: a tab click only asks the workspace
 * to navigate, and refresh then sets the tabs' marks from the page it reports. The same refresh
 * runs when the workspace signals a change of page or busy state; it rebuilds the group if a
 * different software page is shown and disables the job buttons while busy. Button clicks go to
 * SoftwareActions, looked up at each click.
 */
#include "pages/software/software_bar.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/software_actions.h"
#include "workspace/page_blocks.h"
#include "workspace/symbol_button.h"
#include "workspace/tab_order.h"
#include "workspace/workspace_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

using Kestrin::Family::geistMono;

constexpr int kGroupSpacing = 10;
constexpr QSize kRefreshFrame{32, 32};
constexpr int kRefreshGlyph = 15;

// Both sizeHint and paintEvent take the font from here, so the width measured fits the text drawn.
QFont tabFont() { return Kestrin::font(geistMono, 12, QFont::Medium); }

struct TabEntry {
    Page page;
    const char* title;
};
constexpr TabEntry kTabs[] = {{Page::apps, "Uninstall"}, {Page::packages, "Updates"}, {Page::startup, "Startup"}};

// The border lies on a child above the tabs, so it is painted over them.
class GroupBorder : public QWidget {
public:
    // Needs a parent, whose size it follows through an event filter because no layout places it.
    explicit GroupBorder(QWidget* parent) : QWidget(parent) {
        // The border covers the whole strip, so without this it would take the clicks meant for
        // the tabs below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // Only watches: the parent still handles its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor rule = Kestrin::rule(Kestrin::schemeOf(this));
        painter.fillRect(QRect(0, 0, width(), 1), rule);
        // The last row inside the widget is height() - 1: at a height of 32 the bottom line fills
        // row 31.
        painter.fillRect(QRect(0, height() - 1, width(), 1), rule);
        painter.fillRect(QRect(0, 0, 1, height()), rule);
        painter.fillRect(QRect(width() - 1, 0, 1, height()), rule);
    }
};

}  // namespace

SoftwareTab::SoftwareTab(Page page, const QString& title, QWidget* parent) : QAbstractButton(parent), page_(page) {
    setObjectName(QStringLiteral("softwareTab.") + title);
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    // The Tab key reaches the tab, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A title 50 wide gives 50 + 2 * 12 = 74 by 32. The fixed size policy makes the layout keep to
// this size.
QSize SoftwareTab::sizeHint() const {
    return {QFontMetrics(tabFont()).horizontalAdvance(text()) + 2 * sideMargin, height};
}

void SoftwareTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    painter.fillRect(rect(), isChecked() ? Kestrin::raised(scheme) : Kestrin::surface(scheme));
    painter.setFont(tabFont());
    painter.setPen(isChecked() ? Kestrin::text(scheme) : Kestrin::copy(scheme));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

SoftwareBar::SoftwareBar(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("softwareBar"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);

    // The three tabs side by side, with one rule border drawn over them.
    auto* tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("softwareTabs"));
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    tabs->setFixedHeight(SoftwareTab::height);
    for (const TabEntry& entry : kTabs) {
        auto* tab = new SoftwareTab(entry.page, QString::fromLatin1(entry.title));
        // A click on a checkable button flips it; the workspace's page decides.
        connect(tab, &QAbstractButton::clicked, this, [this, page = entry.page] {
            workspace_.navigate(page);
            // Called directly, without relying on a change signal: clicking Updates while on
            // Updates has just unchecked that tab, and this checks it again.
            refresh();
        });
        tabRow->addWidget(tab);
        tabs_.append(tab);
    }
    // Made after the tabs so that it stacks above them; the strip owns it as its parent.
    new GroupBorder(tabs);
    row_->addWidget(tabs);

    refresh_ = new SymbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), Kestrin::copy,
                                kRefreshFrame, kRefreshGlyph);
    refresh_->setObjectName(QStringLiteral("Refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] {
        if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->refresh();
    });
    row_->addWidget(refresh_);
    // The stretch takes the spare width, and buildGroup appends after it, which keeps the group at
    // the right edge.
    row_->addStretch(1);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::page || field == WorkspaceField::busy) refresh();
    });
    // The first group has to be built here: groupPage_ starts as Page::apps, so on the Apps page
    // refresh would see no difference and build nothing.
    buildGroup();
    refresh();
}

void SoftwareBar::buildGroup() {
    // Deleting the widget also takes it out of the row and destroys its buttons; on the first call
    // the pointer is null and nothing happens.
    delete group_;
    // This button belonged to the group just deleted; refresh tests the pointer before using it.
    checkUpdates_ = nullptr;
    groupPage_ = workspace_.page();
    group_ = new QWidget;
    group_->setObjectName(QStringLiteral("softwareGroup"));
    auto* row = new QHBoxLayout(group_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGroupSpacing);
    switch (groupPage_) {
    case Page::packages: {
        auto* check = new QPushButton(QStringLiteral("Check for updates"));
        check->setObjectName(QStringLiteral("Check for updates"));
        connect(check, &QPushButton::clicked, this, [this] {
            if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->checkPackages();
        });
        checkUpdates_ = check;
        row->addWidget(check);
        break;
    }
    case Page::startup: {
        auto* open = new QPushButton(QStringLiteral("Open Login Items"));
        open->setObjectName(QStringLiteral("Open Login Items"));
        connect(open, &QPushButton::clicked, this, [this] {
            if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->openLoginItems();
        });
        row->addWidget(open);
        row->addWidget(PageBlocks::searchField(workspace_, QStringLiteral("Find a launch item")));
        break;
    }
    default:
        row->addWidget(PageBlocks::searchField(workspace_, QStringLiteral("Find an app")));
        break;
    }
    row_->addWidget(group_);
    // A group made anew joins the window's Tab order at its end, after the
    // page's rows; its stops go back to where the bar stands.
    gatherTabStops(this);
}

void SoftwareBar::refresh() {
    const Page shown = workspace_.page();
    // Only the three software pages have a group; any other page keeps the last one.
    if ((shown == Page::apps || shown == Page::packages || shown == Page::startup) && shown != groupPage_)
        buildGroup();
    // The tabs are not exclusive, so on a page outside the section all three end up unchecked.
    // setChecked does not emit clicked, so this causes no navigation.
    for (SoftwareTab* tab : tabs_) tab->setChecked(tab->page() == shown);
    const bool busy = workspace_.busy();
    refresh_->setEnabled(!busy);
    // Null unless the group was built for the Updates page. Running after the rebuild gives a new
    // button the right state at once.
    if (checkUpdates_) checkUpdates_->setEnabled(!busy);
}
