/*
 * Assembles the page of installed apps and keeps it in step with the workspace. A click on a
 * heading writes the new sort order to the workspace, and other changes arrive through its changed
 * signal; both lead to AppsPage::refresh(), which works out the displayed list and sets title,
 * headings, empty text and rows from it. AppListView takes that list through setApps() and fills
 * an AppRow for an index when its base class asks. names_ is derived from the list of applications
 * and has to be rebuilt before refresh() whenever that list changes.
 */
#include "pages/software/apps_page.h"

#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/app_row.h"
#include "pages/software/formulae_panel.h"
#include "workspace/workspace_state.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kPanelSpacing = 18;
constexpr int kSideInset = 16;
constexpr int kHeaderHeight = 30;
constexpr int kNameHeaderInset = 46;

// The column headers in a row with a rule along its bottom.
class HeaderRow : public QWidget {
public:
    HeaderRow() {
        setObjectName(QStringLiteral("appColumns"));
        setFixedHeight(kHeaderHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Fills the last pixel line, y 29 at a height of 30. The headers' layout keeps a bottom
        // margin of 1, so no heading covers it.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }
};

}  // namespace

AppListView::AppListView(Workspace& workspace, QWidget* parent)
    : RuledRows(AppRow::height, parent), workspace_(workspace) {
    setObjectName(QStringLiteral("appList"));
}

// The records are replaced before the count is passed on, so an index below the new count is
// already valid in apps_ should the base class ask for a row.
void AppListView::setApps(QList<AppRecord> apps) {
    apps_ = std::move(apps);
    setCount(apps_.size());
}

// Asks the system for an icon once per path and keeps it as long as this view lives, so an icon
// that changes at the same path is not picked up. The provider is shared and created on first use.
QIcon AppListView::iconFor(const QString& path) {
    auto found = icons_.constFind(path);
    if (found != icons_.cend()) return *found;
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    icons_.insert(path, icon);
    return icon;
}

QWidget* AppListView::makeRow() { return new AppRow(workspace_, this); }

void AppListView::beginShowing() {
    busy_ = workspace_.busy();
    // One reading for the whole pass, so that all its rows measure their last opening from the
    // same moment.
    now_ = QDateTime::currentDateTime();
}

void AppListView::showRow(QWidget* widget, qsizetype index) {
    // The cast relies on makeRow() creating nothing but AppRow.
    auto* row = static_cast<AppRow*>(widget);
    const AppRecord& app = apps_[index];
    const QHash<QString, AppFootprint>& footprints = workspace_.appFootprints();
    const auto found = footprints.constFind(app.url);
    // An app without an entry is passed on as unknown, not as zero bytes.
    const std::optional<AppFootprint> footprint =
        found == footprints.cend() ? std::nullopt : std::optional<AppFootprint>(*found);
    row->display(app, footprint, AppList::isOpenNow(app, workspace_.activeApps()),
                 AppList::lastOpenedText(app, workspace_.activeApps(), now_), AppList::addedText(app), iconFor(app.url));
    row->setBusy(busy_);
}

// The URL stays with an app when sorting or filtering moves it to another index.
QString AppListView::entryId(qsizetype index) const { return apps_[index].url; }

QColor AppListView::ruleColor() const { return Kestrin::rule(Kestrin::schemeOf(this)); }

// A row's one stop, "Remove", is disabled while a job runs (AppRow::setBusy).
bool AppListView::allShut() const { return workspace_.busy(); }

QList<AppRow*> AppListView::visibleRows() const { return rowsInUse<AppRow>(); }

AppsPage::AppsPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("appsPage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kPanelSpacing);

    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("applicationsPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = new KestrinEyebrow(QString());
    title_->setObjectName(QStringLiteral("applicationsTitle"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kSideInset, 14, kSideInset, 0);
    titleRow->addWidget(title_);
    column->addLayout(titleRow);

    auto* headerRow = new HeaderRow;
    auto* headers = new QHBoxLayout(headerRow);
    headers->setContentsMargins(kSideInset + kNameHeaderInset, 0, kSideInset, 1);
    headers->setSpacing(14);
    struct Column {
        AppSort sort;
        std::optional<int> width;
        Qt::Alignment alignment;
    };
    // Name has no width and takes the rest; the other widths and the order match the cells of
    // AppRow, with the data column added after size in the loop.
    const Column columns[] = {{AppSort::name, std::nullopt, Qt::AlignLeft},
                              {AppSort::size, 90, Qt::AlignRight},
                              {AppSort::used, 120, Qt::AlignLeft},
                              {AppSort::installed, 100, Qt::AlignLeft}};
    for (const Column& c : columns) {
        auto* header = new SortHeader(c.sort, c.width, c.alignment);
        connect(header, &QAbstractButton::clicked, this, [this, sort = c.sort] {
            // Both old values are read before either is written, because the new direction depends
            // on the column sorted so far. The refresh at the end also restores the heading's
            // checked state, which the click has flipped, even if neither value changed.
            const auto [chosen, ascending] = AppList::chooseSort(workspace_.appSort(), workspace_.ascendingApps(), sort);
            workspace_.appSort.set(chosen);
            workspace_.ascendingApps.set(ascending);
            refresh();
        });
        headers_.append(header);
        headers->addWidget(header);
        // Data has no sort order, so its heading is plain text in a box with the same width and
        // alignment as the cells below it.
        if (c.sort == AppSort::size) {
            auto* data = new KestrinText(QStringLiteral("DATA"), Kestrin::font(geistMono, 11, QFont::DemiBold), Kestrin::copy);
            auto* box = new QWidget;
            box->setFixedWidth(90);
            auto* boxRow = new QHBoxLayout(box);
            boxRow->setContentsMargins(0, 0, 0, 0);
            boxRow->addWidget(data, 0, Qt::AlignRight | Qt::AlignVCenter);
            headers->addWidget(box);
        }
    }
    // A cell, not a spacing: the layout puts its spacing before it, as
    // before the rows' Remove button.
    auto* removeCell = new QWidget;
    removeCell->setFixedWidth(84);
    headers->addWidget(removeCell);
    column->addWidget(headerRow);

    list_ = new AppListView(workspace_);
    column->addWidget(list_);
    empty_ = new KestrinText(QString(), Kestrin::font(geist, 13), Kestrin::copy);
    empty_->setObjectName(QStringLiteral("appsEmpty"));
    empty_->setWrapping(true);
    empty_->setContentsMargins(kSideInset, kSideInset, kSideInset, kSideInset);
    column->addWidget(empty_);
    stack->addWidget(panel);

    // Made inside the page: it shows itself at once when formulae are known,
    // and shown without a parent it would become a window of its own.
    stack->addWidget(new FormulaePanel(workspace_, this));

    // With the page as context, the connection ends when the page is destroyed.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::applications:
            // The ranks belong to the old list at this point; refreshing first would sort with
            // them.
            names_ = AppList::NameRanks(workspace_.applications());
            refresh();
            break;
        // These fields affect the filter, the order or the texts but not the apps' names, so the
        // ranks can stay.
        case WorkspaceField::appFootprints:
        case WorkspaceField::activeApps:
        case WorkspaceField::appSort:
        case WorkspaceField::ascendingApps:
        case WorkspaceField::search:
        case WorkspaceField::busy:
            refresh();
            break;
        default:
            break;
        }
    });
    // The signal reports later changes only, so the state the workspace already has is loaded here
    // by hand.
    names_ = AppList::NameRanks(workspace_.applications());
    refresh();
}

void AppsPage::refresh() {
    const QList<AppRecord> shown = AppList::displayedApps(workspace_, &names_);
    // The title is worked out from the displayed apps, so it follows a search rather than
    // describing the full list.
    title_->setText(AppList::title(shown, workspace_.appFootprints()).toUpper());
    for (SortHeader* header : headers_) header->setSort(workspace_.appSort(), workspace_.ascendingApps());
    empty_->setText(AppList::emptyText(workspace_.busy(), workspace_.search()));
    // The text and the list are shown in turn, depending on whether any app is left to display.
    empty_->setVisible(shown.isEmpty());
    list_->setVisible(!shown.isEmpty());
    // Called for an empty result too, so that the view does not hold on to the previous records.
    list_->setApps(shown);
}
