/*
 * Builds and paints the bar that switches pages, and keeps its highlights in step with the page
 * shown. A click on a tab does not mark it: it asks the Workspace to navigate, and the Workspace's
 * change signal for the page leads to refresh, which sets the tabs and the Settings colour. The
 * highlight thus follows the page even when something else changed it. The tabs paint themselves,
 * and a factory gives them an accessible interface that reads the same active flag as the
 * painting.
 */
#include "workspace/navigation_bar.h"

#include "design/app_mark.h"
#include "design/kestrin_accessibility.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/symbol_button.h"
#include "workspace/workspace_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

// Side and spacing together set where the brand text starts, 28 + 9 = 37 from the left. The menu
// button's sizeHint and paintEvent both rely on that sum.
constexpr int kMarkSide = 28;
constexpr int kMarkSpacing = 9;
constexpr int kMenuTrailingMargin = 28;
constexpr int kMinimumSpacer = 12;
constexpr QSize kSymbolFrame{32, 32};
constexpr int kSymbolGlyph = 17;

// Used for measuring in sizeHint and for drawing in paintEvent; with two different fonts the title
// could be cut off.
QFont tabFont() { return Kestrin::font(geistMono, 12, QFont::DemiBold); }
QFont brandFont() { return Kestrin::font(geist, 15, QFont::Bold); }

bool inSoftwareSection(Page page) { return page == Page::apps || page == Page::startup || page == Page::packages; }

// A tab is told as a page tab, selected while its page is shown: it is no
// check box that a click could turn off.
class NavigationTabAccessible : public Kestrin::PressableAccessible {
public:
    explicit NavigationTabAccessible(NavigationTab* tab) : PressableAccessible(tab, QAccessible::PageTab) {}

    QAccessible::State state() const override {
        // Begins with the ordinary widget state, such as focus and visibility, and then replaces
        // only the flags that tell a tab from a check box.
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = false;
        result.checked = false;
        result.selectable = true;
        // The cast holds because the constructor accepts nothing but a NavigationTab.
        result.selected = static_cast<NavigationTab*>(widget())->isActive();
        return result;
    }
};

// Qt passes the class name from the meta-object, so renaming NavigationTab or moving it into a
// namespace means changing the string too. A null result lets Qt go on to other factories and base
// classes.
QAccessibleInterface* tabAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("NavigationTab")) {
        if (auto* tab = qobject_cast<NavigationTab*>(object)) return new NavigationTabAccessible(tab);
    }
    return nullptr;
}

}  // namespace

NavigationTab::NavigationTab(Page page, const QString& identifier, QWidget* parent)
    : QAbstractButton(parent), page_(page) {
    // The initialiser of a local static runs once, so the first tab installs the factory and later
    // tabs do not install it again.
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(tabAccessible);
        return true;
    }();
    (void)accessibilityInstalled;
    setObjectName(identifier);
    // Assistive technology gets the title as written, while the capitals are only for drawing and
    // measuring.
    setAccessibleName(rawValue(page));
    setText(rawValue(page).toUpper());
    // Not checkable: a click on the shown page's tab, or Space on it, must
    // not turn its active look off. The look follows the shown page alone.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NavigationTab::setActive(bool active) {
    // refresh calls this on every tab, so the test limits repaints and announcements to tabs that
    // really change: going from Clean to Analyze touches two of the five.
    if (active_ == active) return;
    active_ = active;
    update();
    QAccessible::State changed;
    // The flag names what changed, not its new value, so it is true on deactivation as well. The
    // value itself is read through state(), which is why active_ is set first.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize NavigationTab::sizeHint() const {
    const QFontMetrics metrics(tabFont());
    // Both side margins count, so a title 60 wide gives a tab 84 wide; paintEvent takes the same
    // margins off again.
    return {metrics.horizontalAdvance(text()) + 2 * sideMargin, NavigationBar::rowHeight};
}

void NavigationTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    painter.setFont(tabFont());
    painter.setPen(isActive() ? Kestrin::text(scheme) : Kestrin::copy(scheme));
    painter.drawText(rect().adjusted(sideMargin, 0, -sideMargin, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
    // The bar ignores the side margins and spans the full tab; at a height of 52 it fills rows 50
    // and 51.
    if (isActive()) painter.fillRect(QRect(0, height() - underlineHeight, width(), underlineHeight), Kestrin::orange());
}

AppMenuButton::AppMenuButton(QMenu* menu, QWidget* parent) : QAbstractButton(parent), menu_(menu) {
    setObjectName(QStringLiteral("Velmoret menu"));
    setAccessibleName(QStringLiteral("Velmoret menu"));
    setToolTip(QStringLiteral("Overview, AI tools, Tools and Doctor"));
    setText(QStringLiteral("Velmoret"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button becomes the menu's owner. The window flags are passed along because setParent
    // without them would clear the popup flag and embed the menu in the button.
    menu_->setParent(this, menu_->windowFlags());
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
    auto* mark = new AppMark(this);
    // Centred in the row: (52 - 28) / 2 leaves 12 above and below.
    mark->setGeometry(0, (NavigationBar::rowHeight - kMarkSide) / 2, kMarkSide, kMarkSide);
    // Lets a click on the mark reach the button beneath, so the mark opens the menu as the text
    // does.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppMenuButton::sizeHint() const {
    return {kMarkSide + kMarkSpacing + QFontMetrics(brandFont()).horizontalAdvance(text()), NavigationBar::rowHeight};
}

void AppMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(brandFont());
    painter.setPen(Kestrin::text(Kestrin::schemeOf(this)));
    painter.drawText(rect().adjusted(kMarkSide + kMarkSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

NavigationBar::NavigationBar(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("navigation"));
    setFixedHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingMargin, 0, trailingMargin, 0);
    row->setSpacing(0);

    // Has no parent yet; the AppMenuButton made below takes it over.
    auto* menu = new QMenu;
    for (const Page page : menuPages) {
        QAction* item = menu->addAction(rawValue(page));
        connect(item, &QAction::triggered, this, [this, page] { workspace_.navigate(page); });
    }
    menu->addSeparator();
    // Doctor is no page here: it raises a flag on the workspace instead of navigating.
    connect(menu->addAction(QStringLiteral("Doctor")), &QAction::triggered, this,
            [this] { workspace_.showingDoctor.set(true); });
    row->addWidget(new AppMenuButton(menu));
    row->addSpacing(kMenuTrailingMargin);

    for (const TabEntry& entry : tabs) {
        auto* tab = new NavigationTab(entry.page, QString::fromLatin1(entry.identifier));
        connect(tab, &QAbstractButton::clicked, this, [this, page = entry.page] { workspace_.navigate(page); });
        tabs_.append(tab);
        row->addWidget(tab);
    }
    // The fixed gap remains when the window is narrow; the stretch takes what width is left and
    // pushes the two buttons to the right edge.
    row->addSpacing(kMinimumSpacer);
    row->addStretch(1);

    auto* history = new SymbolButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("History"), Kestrin::copy,
                                     kSymbolFrame, kSymbolGlyph);
    connect(history, &QAbstractButton::clicked, this, [this] { workspace_.loadHistory(); });
    row->addWidget(history);

    settings_ = new SymbolButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), Kestrin::copy, kSymbolFrame,
                                 kSymbolGlyph);
    connect(settings_, &QAbstractButton::clicked, this, [this] { workspace_.navigate(Page::settings); });
    row->addWidget(settings_);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::page) refresh();
    });
    // Needs the tabs and settings_ in place, so it runs after the whole row is built.
    refresh();
}

// Apps stands for its whole section: with Startup shown, the Apps tab is active. With Settings or
// a menu page shown, no tab is.
bool NavigationBar::isActive(Page tab, Page shown) {
    if (tab == Page::apps) return inSoftwareSection(shown);
    return tab == shown;
}

void NavigationBar::refresh() {
    const Page shown = workspace_.page();
    for (NavigationTab* tab : tabs_) tab->setActive(isActive(tab->page(), shown));
    // Settings has no tab to underline, so the stronger text colour marks it as shown.
    settings_->setColour(shown == Page::settings ? Kestrin::ColorToken(Kestrin::text)
                                                 : Kestrin::ColorToken(Kestrin::copy));
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    painter.fillRect(rect(), Kestrin::canvas(scheme));
    // Drawn after the background, which would otherwise cover this line along the bottom edge.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(scheme));
}
