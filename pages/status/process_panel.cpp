/*
 * Builds the process table's header and rows and keeps them in step with one sort order and one
 * search. Samples, header clicks and typing each change a member and then call refresh, which
 * filters and sorts the full sample, hands the result to the model and sizes the view to fit. The
 * delegate and the header share the width constants at the top, so a change to one of them moves
 * titles and figures together.
 */
#include "pages/status/process_panel.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/status/process_table_model.h"
#include "workspace/symbol_button.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;

constexpr int kSideInset = 16;
// The rows end 21 points earlier than the header, which ends in the search
// button, so that the figures stand under their titles.
constexpr int kRowTrailingExtra = 21;
constexpr int kSpacing = 14;
// The delegate draws the CPU figures with this width too, so it has to stay equal to kCpuWidth for
// them to end under their title.
constexpr int kMemoryWidth = 95;
constexpr int kCpuWidth = 95;
constexpr int kPidWidth = 80;
constexpr int kSearchWidth = 190;

QFont headerFont() {
    QFont font = Kestrin::font(geist, 10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

// Paints a row's cells straight from the model's texts: the name in
// semibold at the leading edge, the figures at the trailing edge of their
// fixed columns.
class ProcessRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class is not called, so nothing of the style's own cell drawing appears: no
    // selection, no hover, only the text. The model's alignment role has no effect here either, as
    // the flags below decide it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QWidget* view = option.widget;
        painter->save();
        painter->setPen(Kestrin::text(Kestrin::schemeOf(view)));
        QRect box = option.rect;
        int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        if (index.column() == ProcessTableModel::name) {
            painter->setFont(nameFont_);
            box.adjust(kSideInset, 0, 0, 0);
            // Measured after the inset has been taken off, so a long name ends in an ellipsis at
            // the section's edge instead of running into the memory column.
            const QString shown = QFontMetrics(nameFont_).elidedText(text, Qt::ElideRight, box.width());
            painter->drawText(box, flags | Qt::AlignLeading, shown);
        } else {
            painter->setFont(figureFont_);
            const int width = index.column() == ProcessTableModel::pid ? kPidWidth : kMemoryWidth;
            // Skips the gap that each figure section starts with. For the pid the section is 131
            // wide and the box covers 14 to 94, which leaves 37 free at the right: the header's
            // inset of 16 and the 21 of its search button.
            box = QRect(box.left() + kSpacing, box.top(), width, box.height());
            painter->drawText(box, flags | Qt::AlignTrailing, text);
        }
        painter->restore();
    }

private:
    // Made once with the delegate rather than for each cell painted.
    QFont nameFont_ = Kestrin::font(geist, 12, QFont::DemiBold);
    QFont figureFont_ = Kestrin::font(geist, 12, QFont::Medium);
};

// The line under the header, at 0.3 of its colour's strength.
class FaintDivider : public QWidget {
public:
    FaintDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Kestrin::withOpacity(Kestrin::copy(Kestrin::schemeOf(this)), 0.3));
    }
};

}  // namespace

ColumnHeaderButton::ColumnHeaderButton(const QString& label, Qt::Alignment alignment, QWidget* parent)
    : QAbstractButton(parent), alignment_(alignment) {
    setFont(headerFont());
    setCheckable(true);
    // A Tab stop like any button, so that the keyboard alone can sort.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setLabel(label);
}

void ColumnHeaderButton::setLabel(const QString& label) {
    const QString shown = label.toUpper();
    // Compared in capitals, as stored. The Name title is set again on every refresh, and an
    // unchanged count stops here without asking for a new layout.
    if (shown == text()) return;
    setText(shown);
    updateGeometry();
}

QSize ColumnHeaderButton::sizeHint() const {
    // The font carries the letter spacing, so the measured width includes it. The minimum is the
    // same size, which keeps the layout from squeezing the Name title, the one column button
    // without a fixed width.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()), ProcessPanel::headerHeight};
}

void ColumnHeaderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Kestrin::copy(Kestrin::schemeOf(this)));
    painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter | Qt::TextSingleLine), text());
}

// Builds the header from left to right, then the view, and calls refresh last, because refresh
// uses the column buttons, the model and the view.
ProcessPanel::ProcessPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("processTable"));
    Kestrin::kestrinPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("processHeader"));
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kSideInset, 0, kSideInset, 0);
    row->setSpacing(kSpacing);

    // Takes `row` by reference because it is pointed at another layout before the PID column is
    // added. The click handler keeps only `this` and the sort key, so it does not depend on that
    // local variable.
    const auto addColumn = [this, &row](ProcessSort sort, Qt::Alignment alignment, int width) {
        auto* button = new ColumnHeaderButton(rawValue(sort), alignment);
        // Zero leaves the button at the width of its own text, which the Name column needs as its
        // count grows.
        if (width > 0) button->setFixedWidth(width);
        connect(button, &QAbstractButton::clicked, this, [this, sort] { clickColumn(sort); });
        columns_.insert(sort, button);
        row->addWidget(button);
    };
    addColumn(ProcessSort::name, Qt::AlignLeading, 0);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("processSearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search processes"));
    // Named apart from the button that shows it, which goes by the
    // placeholder's words.
    searchField_->setAccessibleName(QStringLiteral("Process search"));
    searchField_->setFixedWidth(kSearchWidth);
    searchField_->setFont(Kestrin::font(geist, 12));
    searchField_->setVisible(false);
    // textEdited reports only what the user types. The setText and clear calls made by this class
    // don't raise it, so they cannot lead back into setSearch.
    connect(searchField_, &QLineEdit::textEdited, this, &ProcessPanel::setSearch);
    row->addWidget(searchField_);
    row->addStretch(1);

    addColumn(ProcessSort::memory, Qt::AlignTrailing, kMemoryWidth);
    addColumn(ProcessSort::cpu, Qt::AlignTrailing, kCpuWidth);
    // The search button sits right after PID, in the 21 points by which
    // the rows end earlier, so the figures stand under their titles.
    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(0);
    row->addLayout(trailing);
    // From here addColumn fills the inner layout, whose spacing of 0 puts the button directly
    // against PID instead of 14 points away.
    row = trailing;
    addColumn(ProcessSort::pid, Qt::AlignTrailing, kPidWidth);

    searchButton_ =
        new SymbolButton(QStringLiteral("magnifyingglass"), QStringLiteral("Search processes"),
                         Kestrin::Window::secondaryText, QSize(kRowTrailingExtra, headerHeight), 12);
    searchButton_->setObjectName(QStringLiteral("processSearchButton"));
    connect(searchButton_, &QAbstractButton::clicked, this, &ProcessPanel::toggleSearch);
    row->addWidget(searchButton_);
    column->addWidget(header);
    column->addWidget(new FaintDivider);

    model_ = new ProcessTableModel(this);
    rows_ = new QTableView;
    rows_->setObjectName(QStringLiteral("processRows"));
    // The model has to be set before the sections are sized below, since a header has no sections
    // to address until it has a model.
    rows_->setModel(model_);
    // The view does not take ownership of a delegate, so it is made the parent to have it deleted
    // along with the view.
    rows_->setItemDelegate(new ProcessRowDelegate(rows_));
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setShowGrid(false);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setFocusPolicy(Qt::NoFocus);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setWordWrap(false);
    rows_->horizontalHeader()->hide();
    rows_->verticalHeader()->hide();
    // Fixed rows of rowHeight are what refresh counts on when it multiplies the number of rows by
    // that height.
    rows_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rows_->verticalHeader()->setDefaultSectionSize(rowHeight);
    rows_->verticalHeader()->setMinimumSectionSize(rowHeight);
    QHeaderView* columns = rows_->horizontalHeader();
    columns->setMinimumSectionSize(0);
    columns->setSectionResizeMode(ProcessTableModel::name, QHeaderView::Stretch);
    // Indexed by the model's Column values, so the order has to follow that enum. The 0 stands for
    // the name, which stretches and is skipped by the loop; the pid's section comes to 14 + 80 +
    // 16 + 21 = 131.
    const int widths[] = {0, kSpacing + kMemoryWidth, kSpacing + kCpuWidth,
                          kSpacing + kPidWidth + kSideInset + kRowTrailingExtra};
    for (int section = ProcessTableModel::memory; section <= ProcessTableModel::pid; ++section) {
        columns->setSectionResizeMode(section, QHeaderView::Fixed);
        columns->resizeSection(section, widths[section]);
    }
    QPalette palette = rows_->palette();
    // With a transparent base and no fill on the viewport, the panel's own background shows behind
    // the rows.
    palette.setColor(QPalette::Base, Qt::transparent);
    rows_->setPalette(palette);
    rows_->viewport()->setAutoFillBackground(false);
    column->addWidget(rows_);
    refresh();
}

void ProcessPanel::setProcesses(const QList<ProcessRow>& rows) {
    // Keeps the unfiltered sample, so a new sort or search can be worked out from it at once
    // without waiting for the next one.
    all_ = rows;
    refresh();
}

void ProcessPanel::reset() {
    // Takes the defaults of ProcessOrder, which are the order the table opens with.
    order_ = {};
    showingSearch_ = false;
    search_.clear();
    searchField_->clear();
    searchField_->setVisible(false);
    refresh();
}

void ProcessPanel::clickColumn(ProcessSort column) {
    // The leading colons pick the free function that works out the new order; without them the
    // name would mean this method.
    order_ = ::clickColumn(order_, column);
    refresh();
}

void ProcessPanel::toggleSearch() {
    showingSearch_ = !showingSearch_;
    searchField_->setVisible(showingSearch_);
    if (showingSearch_) {
        searchField_->setFocus(Qt::OtherFocusReason);
    } else {
        // A hidden search never filters.
        search_.clear();
        searchField_->clear();
    }
    refresh();
}

void ProcessPanel::setSearch(const QString& search) {
    search_ = search;
    // While the user types, the field already holds this text. Setting it again would move the
    // cursor to the end in the middle of an edit, so only a search that comes from elsewhere is
    // written back.
    if (searchField_->text() != search) searchField_->setText(search);
    refresh();
}

void ProcessPanel::refresh() {
    // The count in the title is that of the rows left after the search: if 3 of 400 match, the
    // header reads "NAME (3)".
    QList<ProcessRow> shown = orderedProcesses(all_, search_, order_);
    columns_.value(ProcessSort::name)
        ->setLabel(rawValue(ProcessSort::name) + QStringLiteral(" (") + QString::number(shown.size()) + u')');
    // A click on a checkable button toggles it before this runs, so a second click on the sorted
    // column would leave it unchecked. Setting each button from the order puts that right.
    for (auto it = columns_.cbegin(); it != columns_.cend(); ++it) it.value()->setChecked(it.key() == order_.sort);
    // Worked out before the rows are moved into the model, as the list can't be relied on for its
    // size afterwards. Ten rows give 310; none give 0 and the view closes up.
    const int height = static_cast<int>(shown.size()) * rowHeight;
    model_->setRows(std::move(shown));
    rows_->setFixedHeight(height);
}
