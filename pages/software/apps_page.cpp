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

#include <QAbstractScrollArea>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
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
        painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }
};

}  // namespace

AppListView::AppListView(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("appList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AppListView::sizeHint() const { return {0, int(apps_.size()) * pitch}; }

void AppListView::setApps(QList<AppRecord> apps) {
    const bool resized = apps.size() != apps_.size();
    apps_ = std::move(apps);
    if (resized) {
        setFixedHeight(int(apps_.size()) * pitch);
        updateGeometry();
    }
    placeRows();
}

QIcon AppListView::iconFor(const QString& path) {
    auto found = icons_.constFind(path);
    if (found != icons_.cend()) return *found;
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    icons_.insert(path, icon);
    return icon;
}

void AppListView::followScrollArea() {
    if (viewport_) return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
            return;
        }
    }
}

QRect AppListView::visibleArea() const {
    if (!viewport_) return rect();
    const QPoint origin = mapTo(viewport_->window(), QPoint(0, 0)) - viewport_->mapTo(viewport_->window(), QPoint(0, 0));
    return rect().intersected(viewport_->rect().translated(-origin));
}

void AppListView::placeRows() {
    followScrollArea();
    const QRect area = visibleArea();
    qsizetype first = 0;
    qsizetype last = 0;
    if (!area.isEmpty() && !apps_.isEmpty()) {
        first = std::clamp<qsizetype>(area.top() / pitch, 0, apps_.size());
        last = std::clamp<qsizetype>((area.bottom() + pitch) / pitch, first, apps_.size());
    }
    const qsizetype count = last - first;
    while (rows_.size() < count) {
        auto* row = new AppRow(workspace_, this);
        rows_.append(row);
    }
    const bool busy = workspace_.busy();
    const QDateTime now = QDateTime::currentDateTime();
    const QHash<QString, AppFootprint>& footprints = workspace_.appFootprints();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        AppRow* row = rows_[i];
        if (i >= count) {
            row->hide();
            continue;
        }
        const AppRecord& app = apps_[first + i];
        const auto found = footprints.constFind(app.url);
        const std::optional<AppFootprint> footprint =
            found == footprints.cend() ? std::nullopt : std::optional<AppFootprint>(*found);
        row->display(app, footprint, AppList::isOpenNow(app, workspace_.activeApps()),
                  AppList::lastOpenedText(app, workspace_.activeApps(), now), AppList::addedText(app), iconFor(app.url));
        row->setBusy(busy);
        row->setGeometry(0, int(first + i) * pitch, width(), AppRow::height);
        if (row->isHidden()) row->show();
    }
    first_ = first;
    used_ = count;
}

QList<AppRow*> AppListView::visibleRows() const { return rows_.mid(0, used_); }

void AppListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor rule = Kestrin::rule(Kestrin::schemeOf(this));
    const int from = std::max(0, event->rect().top() / pitch);
    const int to = std::min<int>(int(apps_.size()), event->rect().bottom() / pitch + 1);
    for (int i = from; i < to; ++i) painter.fillRect(QRect(0, i * pitch + AppRow::height, width(), 1), rule);
}

void AppListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

void AppListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeRows();
}

bool AppListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) placeRows();
    return QWidget::eventFilter(watched, event);
}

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
    const Column columns[] = {{AppSort::name, std::nullopt, Qt::AlignLeft},
                              {AppSort::size, 90, Qt::AlignRight},
                              {AppSort::used, 120, Qt::AlignLeft},
                              {AppSort::installed, 100, Qt::AlignLeft}};
    for (const Column& c : columns) {
        auto* header = new SortHeader(c.sort, c.width, c.alignment);
        connect(header, &QAbstractButton::clicked, this, [this, sort = c.sort] {
            const auto [chosen, ascending] = AppList::chooseSort(workspace_.appSort(), workspace_.ascendingApps(), sort);
            workspace_.appSort.set(chosen);
            workspace_.ascendingApps.set(ascending);
            refresh();
        });
        headers_.append(header);
        headers->addWidget(header);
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
    headers->addSpacing(84);
    column->addWidget(headerRow);

    list_ = new AppListView(workspace_);
    column->addWidget(list_);
    empty_ = new KestrinText(QString(), Kestrin::font(geist, 13), Kestrin::copy);
    empty_->setObjectName(QStringLiteral("appsEmpty"));
    empty_->setWrapping(true);
    empty_->setContentsMargins(kSideInset, kSideInset, kSideInset, kSideInset);
    column->addWidget(empty_);
    stack->addWidget(panel);

    stack->addWidget(new FormulaePanel(workspace_));

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::applications:
            names_ = AppList::NameRanks(workspace_.applications());
            refresh();
            break;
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
    names_ = AppList::NameRanks(workspace_.applications());
    refresh();
}

void AppsPage::refresh() {
    const QList<AppRecord> shown = AppList::displayedApps(workspace_, &names_);
    title_->setText(AppList::title(shown, workspace_.appFootprints()).toUpper());
    for (SortHeader* header : headers_) header->setSort(workspace_.appSort(), workspace_.ascendingApps());
    empty_->setText(AppList::emptyText(workspace_.busy(), workspace_.search()));
    empty_->setVisible(shown.isEmpty());
    list_->setVisible(!shown.isEmpty());
    list_->setApps(shown);
}
