#include "workspace/lazy_rows.h"

#include "design/focus_ring.h"
#include "workspace/row_walk.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Rows made beyond each edge of the view, so that a small scroll finds them.
constexpr qsizetype kOverscan = 2;
// The tallest the column grows: half of what a widget may be, so that the
// page around it, taller still, stays within that too.
constexpr qsizetype kTallest = QWIDGETSIZE_MAX / 2;
// The identity of the entry a row in view shows.
constexpr char kEntryId[] = "velmoretEntryId";

}  // namespace

LazyRows::LazyRows(int rowHeight, Make make, Bind bind, QWidget* parent)
    : QWidget(parent), rowHeight_(std::max(rowHeight, 1)), make_(std::move(make)), bind_(std::move(bind)) {
    setObjectName(QStringLiteral("lazyRows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    walk_ = std::make_unique<RowWalk>(
        this, this,
        RowWalk::Rows{[this] { return count_; },
                      [this](const QWidget* row) {
                          for (const auto& [index, made] : rows_)
                              if (made == row) return index;
                          return qsizetype(-1);
                      },
                      [this](qsizetype index) { return reveal(index); }, [this] { return inView(); },
                      [this](qsizetype index) { return hasStop(index); },
                      [this](qsizetype index) -> QWidget* {
                          const auto it = rows_.find(index);
                          return it == rows_.end() ? nullptr : it->second;
                      }});
}

LazyRows::~LazyRows() = default;

void LazyRows::reset(qsizetype count) {
    // The entries are new: a row that holds the focus sets it aside rather
    // than show another entry with it, and hands it on once the rows show
    // the new entries.
    std::optional<RowWalk::Spot> focus;
    QVariant id;
    // Last first, so that the rows are taken back in their order and the
    // first index gets the first row again.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (!focus) {
            focus = walk_->setAside(it->second);
            if (focus) id = it->second->property(kEntryId);
        }
        letGo(it->second);
    }
    rows_.clear();
    count_ = std::max<qsizetype>(count, 0);
    fitHeight();
    fill();
    if (focus) walk_->handOn(*focus, placeOf(id, focus->index));
}

void LazyRows::mark(QWidget* row, qsizetype index) const {
    if (identity_) row->setProperty(kEntryId, identity_(index));
}

qsizetype LazyRows::placeOf(const QVariant& id, qsizetype was) const {
    if (identity_ && id.isValid()) {
        const QString entry = id.toString();
        for (qsizetype index = 0; index < count_; ++index)
            if (identity_(index) == entry) return index;
    }
    return std::min(was, count_ - 1);
}

void LazyRows::letGo(QWidget* row) {
    if (bind_)
        spare_.push_back(row);
    else
        delete row;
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
    return rect().intersected(viewRect());
}

QRect LazyRows::viewRect() const {
    if (!area_) return QRect(mapFrom(window(), QPoint(0, 0)), window()->size());
    const QWidget* viewport = area_->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

// A row lies at its index times the pitch, less the shift. Where the list is
// taller than the column may grow, the part in view stands for the same
// share of the whole list, so that every row, the last one too, can be
// scrolled to.
qsizetype LazyRows::shiftFor(const QRect& seen) const {
    if (seen.isEmpty()) return 0;
    const qsizetype whole = count_ * pitch() - spacing_;
    if (whole <= height() || height() <= seen.height()) return 0;
    const qsizetype wholeTop = seen.top() * (whole - seen.height()) / (height() - seen.height());
    return wholeTop - seen.top();
}

std::pair<qsizetype, qsizetype> LazyRows::inView() {
    const QRect seen = visiblePart();
    if (seen.isEmpty() || count_ == 0) return {-1, -1};
    const qsizetype shift = shiftFor(seen);
    const qsizetype top = seen.top() + shift;
    const qsizetype bottom = seen.bottom() + 1 + shift;
    // Wholly in view where one is, else partly.
    qsizetype first = (top + pitch() - 1) / pitch();
    qsizetype last = bottom < rowHeight_ ? -1 : std::min((bottom - rowHeight_) / pitch(), count_ - 1);
    if (first > last) {
        first = std::min(top / pitch(), count_ - 1);
        last = std::min((bottom - 1) / pitch(), count_ - 1);
    }
    return {first, last};
}

QWidget* LazyRows::reveal(qsizetype index) {
    if (index < 0 || index >= count_) return nullptr;
    visiblePart();
    // Twice more at most: where the list is taller than the column, the
    // rows' place shifts as it scrolls.
    for (int attempt = 0; attempt < 3 && area_; ++attempt) {
        const QRect view = viewRect();
        const qsizetype top = index * pitch() - shiftFor(rect().intersected(view));
        // Room for the focus ring beyond the row, where the scroll range allows.
        const int reach = Kestrin::focusRingReach();
        qsizetype delta = 0;
        if (top - reach < view.top())
            delta = top - reach - view.top();
        else if (top + rowHeight_ + reach > view.bottom() + 1)
            delta = top + rowHeight_ + reach - (view.bottom() + 1);
        QScrollBar* bar = area_->verticalScrollBar();
        const int before = bar->value();
        if (delta == 0) break;
        bar->setValue(int(std::clamp<qint64>(before + delta, bar->minimum(), bar->maximum())));
        if (bar->value() == before) break;
    }
    fill();
    const auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second;
}

bool LazyRows::hasStop(qsizetype index) {
    if (index < 0 || index >= count_ || (allShut_ && allShut_())) return false;
    if (const auto it = rows_.find(index); it != rows_.end()) return RowWalk::offersStop(it->second);
    // A row out of sight, hidden: a spare one bound to the index, else one
    // made for it. A spare is kept for the next row asked about, and the next
    // filling takes it or lets it go.
    QWidget* row = nullptr;
    if (bind_ && !spare_.empty()) {
        row = spare_.back();
        spare_.pop_back();
        if (!row->isHidden()) row->hide();
        bind_(row, index);
    } else {
        row = make_(index);
        row->setParent(this);
    }
    const bool offers = RowWalk::offersStop(row);
    if (bind_)
        spare_.push_back(row);
    else
        delete row;
    return offers;
}

bool LazyRows::focusNextPrevChild(bool next) {
    return walk_->tab(next) || QWidget::focusNextPrevChild(next);
}

void LazyRows::fill() {
    if (!isVisible() || count_ == 0) {
        hideSpare();
        return;
    }
    const QRect seen = visiblePart();
    qsizetype first = 0, last = -1;
    const qsizetype shift = shiftFor(seen);
    if (!seen.isEmpty()) {
        first = std::max<qsizetype>((seen.top() + shift) / pitch() - kOverscan, 0);
        last = std::min<qsizetype>((seen.bottom() + shift) / pitch() + kOverscan, count_ - 1);
        walk_->placeDoor(seen.center().y(), false);
    } else {
        const bool above = viewRect().top() >= height();
        walk_->placeDoor(above ? std::max(height() - 1, 0) : 0, above);
    }
    // The row that holds the focus keeps its index out of view.
    QWidget* const focused = walk_->focused();
    for (auto it = rows_.begin(); it != rows_.end();) {
        if ((it->first < first || it->first > last) && it->second != focused) {
            letGo(it->second);
            it = rows_.erase(it);
        } else {
            if (it->first < first || it->first > last)
                it->second->setGeometry(0, int(it->first * pitch() - shift), width(), rowHeight_);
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
                RowWalk::adopt(row);
            }
            mark(row, index);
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
