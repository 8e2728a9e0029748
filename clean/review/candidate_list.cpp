/*
 * Shows a long list of candidates through a small pool of row widgets, called slots. A sync stores
 * the model and rows, raises the version, sets the scroll range and lays out; scrolling and
 * resizing lead to the same layout. The layout maps the scroll value to row indexes, reuses slots
 * and binds those whose version is out of date. Row i always starts at i times the pitch, so
 * positions, painted lines and keyboard reach all follow from the scroll bar's value. The RowWalk
 * asks about rows through callbacks into this state.
 */
#include "clean/review/candidate_list.h"

#include "clean/review/candidate_row.h"
#include "clean/review/clean_review_model.h"
#include "design/focus_ring.h"
#include "design/kestrin_fonts.h"
#include "design/window_scheme.h"
#include "workspace/row_walk.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace {
constexpr int kOutcomePadding = 16;
}

CandidateList::CandidateList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("candidateList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    outcome_ = new QLabel(viewport());
    outcome_->setObjectName(QStringLiteral("outcome"));
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    outcome_->setFont(Kestrin::font(Kestrin::Family::geist, 12));
    outcome_->hide();
    // The list itself takes the focus from a click, for Page Up and Page
    // Down; Tab comes in by the walk's door.
    setFocusPolicy(Qt::ClickFocus);
    walk_ = std::make_unique<RowWalk>(this, viewport(),
                                      RowWalk::Rows{[this] { return rows_.size(); },
                                                    [this](const QWidget* row) {
                                                        for (const Slot& slot : slots_)
                                                            if (slot.row == row) return slot.index;
                                                        // A free slot also answers -1, so the walk sees an
                                                        // unbound row and a foreign widget alike.
                                                        return qsizetype(-1);
                                                    },
                                                    [this](qsizetype index) -> QWidget* { return reveal(index); },
                                                    [this] { return inView(); },
                                                    [this](qsizetype index) { return hasStop(index); },
                                                    [this](qsizetype index) -> QWidget* {
                                                        // Unlike reveal, this neither scrolls nor makes a
                                                        // widget: a row without a slot gives null.
                                                        for (const Slot& slot : slots_)
                                                            if (slot.index == index) return slot.row;
                                                        return nullptr;
                                                    }});
}

// Defined here, where RowWalk is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
CandidateList::~CandidateList() = default;

// The extra pixel is the line painted under each row.
int CandidateList::pitch() const { return CandidateRow::rowHeight() + 1; }

int CandidateList::outcomeHeight() const {
    // isHidden tells whether the label itself was hidden, not whether it is on screen, so the
    // height is right even before the window is shown.
    if (outcome_->isHidden()) return 0;
    const int width = std::max(1, viewport()->width() - 2 * kOutcomePadding);
    return outcome_->heightForWidth(width) + 2 * kOutcomePadding;
}

// The model must not be null, and each entry of `rows` must be a valid position in its candidates.
void CandidateList::sync(std::shared_ptr<const CleanReviewModel> model, QList<int> rows, bool fromTop) {
    model_ = std::move(model);
    rows_ = std::move(rows);
    // Makes every slot's binding out of date, even where the row numbers stay the same. Live
    // versions start at 1, which leaves 0 to mean "bind again".
    ++version_;
    const std::optional<QString>& outcome = model_->inputs().outcome;
    const bool showOutcome = outcome && !model_->inputs().busy;
    outcome_->setText(showOutcome ? *outcome : QString());
    outcome_->setVisible(showOutcome);
    QPalette palette = outcome_->palette();
    palette.setColor(QPalette::WindowText, Kestrin::copy(Kestrin::schemeOf(this)));
    outcome_->setPalette(palette);
    // Must follow the outcome's text and visibility, which its height depends on. If the new range
    // clamps the scroll value, a layout runs at once, so the model and rows have to be in place by
    // now.
    updateRange();
    if (fromTop) verticalScrollBar()->setValue(0);
    layoutRows();
}

QList<CandidateRow*> CandidateList::visibleRows() const {
    QList<const Slot*> shown;
    for (const Slot& slot : slots_)
        if (slot.index >= 0 && !slot.row->isHidden() && slot.row->geometry().intersects(viewport()->rect()))
            shown.append(&slot);
    // Slots lie in the order of reuse, not of the screen, hence the sort by index.
    std::sort(shown.begin(), shown.end(), [](const Slot* a, const Slot* b) { return a->index < b->index; });
    QList<CandidateRow*> result;
    for (const Slot* slot : shown) result.append(slot->row);
    return result;
}

void CandidateList::scrollToRow(qsizetype index) {
    // Puts the row at the top of the view, unless the bar's range ends sooner.
    verticalScrollBar()->setValue(int(index) * pitch());
}

CandidateRow* CandidateList::reveal(qsizetype index) {
    if (index < 0 || index >= rows_.size()) return nullptr;
    QScrollBar* bar = verticalScrollBar();
    const int top = int(index) * pitch();
    const int bottom = top + pitch() - 1;
    // Room for the focus ring beyond the row, where the scroll range allows.
    const int reach = Kestrin::focusRingReach();
    // With a pitch of 45, a view 300 high, a scroll of 0 and a reach of 3, row 10 spans 450 to
    // 494; 497 lies past 300, so the bar moves to 197.
    if (top - reach < bar->value())
        bar->setValue(top - reach);
    else if (bottom + reach > bar->value() + viewport()->height())
        bar->setValue(bottom + reach - viewport()->height());
    // Setting the bar to the value it already has triggers no layout, so one is run here to make
    // sure the row has its slot.
    layoutRows();
    for (const Slot& slot : slots_)
        if (slot.index == index) return slot.row;
    return nullptr;
}

std::pair<qsizetype, qsizetype> CandidateList::inView() const {
    const qsizetype count = rows_.size();
    const int step = pitch();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    if (count == 0 || viewport()->height() <= 0) return {-1, -1};
    // Wholly in view where one is, else partly.
    qsizetype first = std::min<qsizetype>((top + step - 1) / step, count - 1);
    // The line under the last row need not be visible, hence the added 1. With a pitch of 45, a
    // scroll of 20 and a height of 200, this gives rows 1 to 3. Both ends are clamped to the last
    // row, which is also the answer when the outcome fills the view.
    qsizetype last = std::min<qsizetype>((bottom + 1) / step - 1, count - 1);
    if (first > last) {
        first = std::min<qsizetype>(top / step, count - 1);
        last = std::min<qsizetype>((bottom - 1) / step, count - 1);
    }
    return {first, last};
}

// Appending can move the slots in memory, so callers hold a slot by its place and take references
// only afterwards.
qsizetype CandidateList::addSlot() {
    auto* row = new CandidateRow(viewport());
    RowWalk::adopt(row);
    connect(row, &CandidateRow::toggled, this, &CandidateList::toggled);
    connect(row, &CandidateRow::excluded, this, &CandidateList::excluded);
    slots_.append(Slot{row});
    return slots_.size() - 1;
}

bool CandidateList::hasStop(qsizetype index) {
    // A running job disables every control of a row (CandidateRow::bind):
    // no row need be bound to tell, however long the list.
    if (!model_ || index < 0 || index >= rows_.size() || model_->inputs().busy) return false;
    for (const Slot& slot : slots_)
        if (slot.index == index) return RowWalk::offersStop(slot.row);
    // A free slot's row is hidden: bound to the candidate out of sight, it
    // tells, and the next layout binds it afresh when it takes a row.
    qsizetype free = -1;
    for (qsizetype s = 0; s < slots_.size() && free < 0; ++s)
        if (slots_[s].index < 0) free = s;
    if (free < 0) free = addSlot();
    Slot& slot = slots_[free];
    if (!slot.row->isHidden()) slot.row->hide();
    const int position = rows_[index];
    slot.row->bind(model_->candidates()[position], model_->rowState(position), model_->inputs().busy);
    // The slot keeps index -1 and stays free; version 0 stops a later layout from taking this
    // trial binding as current.
    slot.version = 0;
    return RowWalk::offersStop(slot.row);
}

bool CandidateList::focusNextPrevChild(bool next) {
    return walk_->tab(next) || QAbstractScrollArea::focusNextPrevChild(next);
}

void CandidateList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range comes first: a new width can rewrap the outcome and change the content's height.
    updateRange();
    layoutRows();
}

// The deltas are not needed, as the layout places each row from the bar's absolute value.
void CandidateList::scrollContentsBy(int, int) { layoutRows(); }

void CandidateList::paintEvent(QPaintEvent*) {
    // The rows are widgets over the viewport; the lines between them are painted here.
    QPainter painter(viewport());
    const QColor rule = Kestrin::rule(Kestrin::schemeOf(this));
    const int step = pitch();
    const int scroll = verticalScrollBar()->value();
    const qsizetype first = scroll / step;
    const qsizetype last = std::min<qsizetype>(rows_.size() - 1, (scroll + viewport()->height()) / step);
    // The line takes the last pixel of the pitch: for row 2, a pitch of 45 and a scroll of 20 it
    // lies at y 114. An empty list makes `last` -1, so nothing is drawn.
    for (qsizetype i = first; i <= last; ++i)
        painter.fillRect(QRect(0, int(i) * step + step - 1 - scroll, viewport()->width(), 1), rule);
}

void CandidateList::updateRange() {
    const qint64 content = qint64(rows_.size()) * pitch() + outcomeHeight();
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::max<qint64>(0, content - page)));
    bar->setPageStep(page);
    bar->setSingleStep(pitch());
}

void CandidateList::layoutRows() {
    // A resize can arrive before the first sync, when there is nothing to lay out.
    if (!model_) return;
    const int step = pitch();
    const int scroll = verticalScrollBar()->value();
    const int width = viewport()->width();
    const qsizetype count = rows_.size();
    const qsizetype first = std::min<qsizetype>(count, scroll / step);
    // One past the last row in view. A pitch of 45, a scroll of 20 and a height of 200 give 0 to
    // 5, so rows 0 to 4.
    const qsizetype last = std::min<qsizetype>(count, (scroll + viewport()->height()) / step + 1);

    // Slots already bound to a row still in view keep it; the others take
    // the rows that came into view. The slot whose row holds the focus keeps
    // its candidate out of view too; shown for another one after a change,
    // it sets the focus aside, for the row of its candidate, else for the
    // row now at its place.
    QWidget* const focused = walk_->focused();
    std::optional<RowWalk::Spot> setAside;
    QString setAsideId;
    QList<qsizetype> free;
    QList<bool> covered(last - first, false);
    for (qsizetype s = 0; s < slots_.size(); ++s) {
        const Slot& slot = slots_[s];
        const qsizetype index = slot.index;
        bool keep = false;
        if (slot.row == focused && index >= 0) {
            // The count is tested first because the list may have shrunk below this index. After a
            // sync the focused slot is kept only if the same candidate still stands at its index.
            keep = index < count && (slot.version == version_ ||
                                     model_->candidates()[rows_[index]].id() == slot.row->candidate().id());
            if (!keep) {
                // Done before any slot is bound again, while the row still shows the old candidate
                // and its id can be read.
                setAside = walk_->setAside(slot.row);
                setAsideId = slot.row->candidate().id();
            }
        }
        if (index >= first && index < last)
            covered[index - first] = true;
        else if (!keep)
            free.append(s);
    }
    for (qsizetype index = first; index < last; ++index) {
        if (covered[index - first]) continue;
        qsizetype s;
        // The pool grows only when no slot is free.
        s = free.isEmpty() ? addSlot() : free.takeFirst();
        slots_[s].index = index;
        slots_[s].version = 0;
    }
    for (const qsizetype s : free) {
        slots_[s].index = -1;
        slots_[s].row->hide();
    }
    const bool busy = model_->inputs().busy;
    for (Slot& slot : slots_) {
        if (slot.index < 0) continue;
        // Scrolling thus binds only slots that changed rows; the others are just moved. A focused
        // row kept out of view is handled here too and lands outside the viewport.
        if (slot.version != version_) {
            const int position = rows_[slot.index];
            slot.row->bind(model_->candidates()[position], model_->rowState(position), busy);
            slot.version = version_;
        }
        slot.row->setGeometry(0, int(slot.index) * step - scroll, width, step - 1);
        slot.row->show();
    }
    if (!outcome_->isHidden())
        outcome_->setGeometry(kOutcomePadding, int(count) * step - scroll + kOutcomePadding,
                              std::max(0, width - 2 * kOutcomePadding), outcomeHeight() - 2 * kOutcomePadding);
    viewport()->update();
    // Comes last, so that the rows are bound and in place before the focus moves to one.
    if (setAside) walk_->handOn(*setAside, placeOf(setAsideId, setAside->index));
}

qsizetype CandidateList::placeOf(const QString& id, qsizetype was) const {
    for (qsizetype index = 0; index < rows_.size(); ++index)
        if (model_->candidates()[rows_[index]].id() == id) return index;
    // If the candidate is gone, was 7 with 5 rows left gives 4, and an empty list gives -1.
    return std::min(was, rows_.size() - 1);
}
