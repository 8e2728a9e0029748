#include "pages/software/startup_page.h"

#include "design/kestrin_panel.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/startup_list.h"
#include "pages/software/startup_row.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kEmptyDetail = QStringLiteral("Change the search or refresh the list.");
const QString kEmptyIcon = QStringLiteral("arrow.up.forward.app");

}  // namespace

StartupListView::StartupListView(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("startupList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StartupListView::sizeHint() const { return {0, int(records_.size()) * pitch}; }

void StartupListView::setRecords(QList<StartupRecord> records) {
    const bool resized = records.size() != records_.size();
    records_ = std::move(records);
    if (resized) {
        setFixedHeight(int(records_.size()) * pitch);
        updateGeometry();
    }
    placeRows();
}

void StartupListView::followScrollArea() {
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

QRect StartupListView::visibleArea() const {
    if (!viewport_) return rect();
    const QPoint origin = mapTo(viewport_->window(), QPoint(0, 0)) - viewport_->mapTo(viewport_->window(), QPoint(0, 0));
    return rect().intersected(viewport_->rect().translated(-origin));
}

void StartupListView::placeRows() {
    followScrollArea();
    const QRect area = visibleArea();
    qsizetype first = 0;
    qsizetype last = 0;
    if (!area.isEmpty() && !records_.isEmpty()) {
        first = std::clamp<qsizetype>(area.top() / pitch, 0, records_.size());
        last = std::clamp<qsizetype>((area.bottom() + pitch) / pitch, first, records_.size());
    }
    const qsizetype count = last - first;
    while (rows_.size() < count) rows_.append(new StartupRow(workspace_, this));
    const bool busy = workspace_.busy();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        StartupRow* row = rows_[i];
        if (i >= count) {
            row->hide();
            continue;
        }
        const StartupRecord& record = records_[first + i];
        // Asked at every showing, like the rest of the row: a program that
        // goes or comes back is seen at the next change of the list.
        row->display(record, StartupList::programMissing(record.program));
        row->setBusy(busy);
        row->setGeometry(0, int(first + i) * pitch, width(), StartupRow::height);
        if (row->isHidden()) row->show();
    }
    used_ = count;
}

QList<StartupRow*> StartupListView::visibleRows() const { return rows_.mid(0, used_); }

void StartupListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor outline = Kestrin::Window::outline(Kestrin::schemeOf(this));
    const int from = std::max(0, event->rect().top() / pitch);
    const int to = std::min<int>(int(records_.size()), event->rect().bottom() / pitch + 1);
    for (int i = from; i < to; ++i) painter.fillRect(QRect(0, i * pitch + StartupRow::height, width(), 1), outline);
}

void StartupListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

void StartupListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeRows();
}

bool StartupListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) placeRows();
    return QWidget::eventFilter(watched, event);
}

StartupPage::StartupPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("startupPage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    reading_ = PageBlocks::empty(StartupList::emptyTitle(true), kEmptyDetail, kEmptyIcon);
    noMatch_ = PageBlocks::empty(StartupList::emptyTitle(false), kEmptyDetail, kEmptyIcon);
    stack->addWidget(reading_);
    stack->addWidget(noMatch_);

    panel_ = new KestrinPanel;
    panel_->setObjectName(QStringLiteral("startupPanel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    list_ = new StartupListView(workspace_);
    column->addWidget(list_);
    stack->addWidget(panel_);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::startup || field == WorkspaceField::search || field == WorkspaceField::busy)
            refresh();
    });
    refresh();
}

void StartupPage::refresh() {
    QList<StartupRecord> shown = StartupList::filtered(workspace_.startup(), workspace_.search());
    const bool empty = shown.isEmpty();
    const bool busy = workspace_.busy();
    reading_->setVisible(empty && busy);
    noMatch_->setVisible(empty && !busy);
    panel_->setVisible(!empty);
    list_->setRecords(std::move(shown));
}
