#include "workspace/lazy_rows.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Rows made beyond each edge of the view, so that a small scroll finds them.
constexpr qsizetype kOverscan = 2;
// The tallest the column grows: half of what a widget may be, so that the
// page around it, taller still, stays within that too.
constexpr qsizetype kTallest = QWIDGETSIZE_MAX / 2;

}  // namespace

LazyRows::LazyRows(int rowHeight, Make make, Bind bind, QWidget* parent)
    : QWidget(parent), rowHeight_(std::max(rowHeight, 1)), make_(std::move(make)), bind_(std::move(bind)) {
    setObjectName(QStringLiteral("lazyRows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void LazyRows::reset(qsizetype count) {
    // Last first, so that the rows are taken back in their order and the
    // first index gets the first row again.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (bind_)
            spare_.push_back(it->second);
        else
            delete it->second;
    }
    rows_.clear();
    count_ = std::max<qsizetype>(count, 0);
    fitHeight();
    fill();
}

void LazyRows::setSpacing(int spacing) {
    spacing_ = std::max(spacing, 0);
    fitHeight();
    fill();
}

void LazyRows::fitHeight() {
    const qsizetype height = count_ == 0 ? 0 : count_ * pitch() - spacing_;
    setFixedHeight(int(std::min<qsizetype>(height, kTallest)));
}

QSize LazyRows::sizeHint() const { return {400, height()}; }

QRect LazyRows::visiblePart() {
    if (!area_) {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor)) {
                area_ = area;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::fill);
                break;
            }
            // A block above the list that opens or closes moves the list
            // without moving it inside its own parent.
            ancestor->installEventFilter(this);
        }
    }
    if (!area_) return rect().intersected(QRect(mapFrom(window(), QPoint(0, 0)), window()->size()));
    const QWidget* viewport = area_->viewport();
    return rect().intersected(QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()));
}

void LazyRows::fill() {
    if (!isVisible() || count_ == 0) {
        hideSpare();
        return;
    }
    const QRect seen = visiblePart();
    qsizetype first = 0, last = -1;
    // A row lies at its index times the pitch, less `shift`. Where the list
    // is taller than the column may grow, the part in view stands for the
    // same share of the whole list, so that every row, the last one too,
    // can be scrolled to.
    qsizetype shift = 0;
    if (!seen.isEmpty()) {
        const qsizetype whole = count_ * pitch() - spacing_;
        if (whole > height() && height() > seen.height()) {
            const qsizetype wholeTop = seen.top() * (whole - seen.height()) / (height() - seen.height());
            shift = wholeTop - seen.top();
        }
        first = std::max<qsizetype>((seen.top() + shift) / pitch() - kOverscan, 0);
        last = std::min<qsizetype>((seen.bottom() + shift) / pitch() + kOverscan, count_ - 1);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first > last) {
            if (bind_)
                spare_.push_back(it->second);
            else
                delete it->second;
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype index = first; index <= last; ++index) {
        QWidget*& row = rows_[index];
        if (!row) {
            if (!spare_.empty()) {
                row = spare_.back();
                spare_.pop_back();
                bind_(row, index);
            } else {
                row = make_(index);
                row->setParent(this);
            }
        }
        row->setGeometry(0, int(index * pitch() - shift), width(), rowHeight_);
        if (row->isHidden()) row->show();
    }
    // Rows no index in view took are more than a scroll needs: the list
    // shrank or the view did. Later: one may hold the button being clicked.
    for (QWidget* row : spare_) row->deleteLater();
    spare_.clear();
}

void LazyRows::hideSpare() {
    for (QWidget* row : spare_)
        if (!row->isHidden()) row->hide();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) fill();
    return QWidget::eventFilter(watched, event);
}

void LazyRows::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fill();
}

void LazyRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fill();
}

void LazyRows::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fill();
}
