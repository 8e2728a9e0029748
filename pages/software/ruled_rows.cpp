#include "pages/software/ruled_rows.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

RuledRows::RuledRows(int rowHeight, QWidget* parent) : QWidget(parent), rowHeight_(rowHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RuledRows::sizeHint() const { return {0, int(count_) * pitch()}; }

void RuledRows::setCount(qsizetype count) {
    if (count != count_) {
        count_ = count;
        setFixedHeight(int(count_) * pitch());
        updateGeometry();
    }
    placeRows();
}

void RuledRows::followScrollArea() {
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

QRect RuledRows::visibleArea() const {
    if (!viewport_) return rect();
    const QPoint origin = mapTo(viewport_->window(), QPoint(0, 0)) - viewport_->mapTo(viewport_->window(), QPoint(0, 0));
    return rect().intersected(viewport_->rect().translated(-origin));
}

void RuledRows::placeRows() {
    followScrollArea();
    const QRect area = visibleArea();
    const int step = pitch();
    qsizetype first = 0;
    qsizetype last = 0;
    if (!area.isEmpty() && count_ > 0) {
        first = std::clamp<qsizetype>(area.top() / step, 0, count_);
        last = std::clamp<qsizetype>((area.bottom() + step) / step, first, count_);
    }
    const qsizetype shown = last - first;
    while (rows_.size() < shown) rows_.append(makeRow());
    beginShowing();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        QWidget* row = rows_[i];
        if (i >= shown) {
            row->hide();
            continue;
        }
        showRow(row, first + i);
        row->setGeometry(0, int(first + i) * step, width(), rowHeight_);
        if (row->isHidden()) row->show();
    }
    used_ = shown;
}

void RuledRows::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor rule = ruleColor();
    const int step = pitch();
    const int from = std::max(0, event->rect().top() / step);
    const int to = std::min<int>(int(count_), event->rect().bottom() / step + 1);
    for (int i = from; i < to; ++i) painter.fillRect(QRect(0, i * step + rowHeight_, width(), 1), rule);
}

void RuledRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

void RuledRows::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeRows();
}

bool RuledRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) placeRows();
    return QWidget::eventFilter(watched, event);
}
