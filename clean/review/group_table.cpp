/*
 * Builds the table of one group from top to bottom: name and description, column titles, then the
 * scrolling list of candidates. The constructor makes the widgets once; sync then fills them from
 * the model and hands the list its rows. Toggles and exclusions made in the list leave through
 * signals of the same names. The column titles lie outside the scrolling area, so eventFilter
 * watches the list's viewport and narrows them whenever a scroll bar takes room from the rows.
 */
#include "clean/review/group_table.h"

#include "clean/review/candidate_list.h"
#include "clean/review/candidate_row.h"
#include "clean/review/clean_review_model.h"
#include "clean/review/clean_review_text.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSideInset = 16;

// "ITEM", "STATUS", "SIZE" over the columns of the rows, with a line under them.
class ColumnHeader : public QWidget {
public:
    ColumnHeader() {
        setFixedHeight(GroupTable::columnHeaderHeight);
        auto* row = new QHBoxLayout(this);
        row_ = row;
        // The bottom margin of 1 keeps the labels off the pixel row where paintEvent draws the
        // line; setScrollBarRoom has to repeat it.
        row->setContentsMargins(kSideInset, 0, kSideInset, 1);
        row->setSpacing(12);
        const QFont font = Kestrin::font(Kestrin::Family::geistMono, 11, QFont::DemiBold);
        auto* item = new KestrinText(QStringLiteral("ITEM"), font, Kestrin::copy);
        item->setContentsMargins(CandidateRow::markColumn, 0, 0, 0);
        // The only cell that stretches: it takes the width left over, which keeps the fixed cells
        // after it at the trailing end.
        row->addWidget(item, 1, Qt::AlignVCenter);
        auto* status = new KestrinText(QStringLiteral("STATUS"), font, Kestrin::copy);
        status->setFixedWidth(CandidateRow::statusWidth);
        row->addWidget(status, 0, Qt::AlignVCenter);
        // The cell has the fixed width, not the label, so the text can sit at the cell's trailing
        // edge.
        auto* size = new QWidget;
        size->setFixedWidth(CandidateRow::sizeWidth);
        auto* sizeRow = new QHBoxLayout(size);
        sizeRow->setContentsMargins(0, 0, 0, 0);
        sizeRow->addWidget(new KestrinText(QStringLiteral("SIZE"), font, Kestrin::copy), 0, Qt::AlignTrailing);
        row->addWidget(size, 0, Qt::AlignVCenter);
        // A cell, not a spacing: the layout puts its spacing before it, as
        // before the rows' actions button.
        auto* actions = new QWidget;
        actions->setFixedWidth(CandidateRow::actionsSide);
        row->addWidget(actions);
    }

    // Room at the trailing end for the rows' scroll bar, so that the
    // columns end where the rows' columns end.
    void setScrollBarRoom(int room) { row_->setContentsMargins(kSideInset, 0, kSideInset + room, 1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }

private:
    QHBoxLayout* row_;
};

}  // namespace

GroupTable::GroupTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(4);
    title_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 18, QFont::Bold), Kestrin::text);
    title_->setObjectName(QStringLiteral("groupTableTitle"));
    title_->setHeading(true);
    description_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 12), Kestrin::copy);
    description_->setObjectName(QStringLiteral("groupTableDescription"));
    description_->setWrapping(true);
    header->addWidget(title_);
    header->addWidget(description_);
    column->addLayout(header);
    auto* columnHeader = new ColumnHeader;
    column->addWidget(columnHeader);

    list_ = new CandidateList;
    connect(list_, &CandidateList::toggled, this, &GroupTable::toggled);
    connect(list_, &CandidateList::excluded, this, &GroupTable::excluded);
    column->addWidget(list_, 1);
    // The viewport narrows when the scroll bar comes, and widens when it goes.
    list_->viewport()->installEventFilter(this);
    // Held as a plain QWidget because ColumnHeader is known only in this file; eventFilter casts
    // it back, so nothing but a ColumnHeader may be stored here.
    header_ = columnHeader;
}

bool GroupTable::eventFilter(QObject* watched, QEvent* event) {
    // The room is what lies to the right of the viewport. QRect::right() is the last column
    // inside, hence the 1: in a list 600 wide, a viewport over columns 0 to 585 gives 600 - 585 -
    // 1 = 14, and one reaching column 599 gives 0.
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        static_cast<ColumnHeader*>(header_)->setScrollBarRoom(list_->width() - list_->viewport()->geometry().right() - 1);
    // The resize is only observed: the base returns false, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

void GroupTable::sync(std::shared_ptr<const CleanReviewModel> model, CleanGroup group) {
    // Compared before shown_ is overwritten, so the list can tell another group from fresh data
    // for the same one.
    const bool changedGroup = shown_ != group;
    shown_ = group;
    title_->setText(CleanReviewText::groupName(group));
    title_->setAccessibleName(CleanReviewText::groupName(group));
    description_->setText(CleanReviewText::groupDescription(group));
    description_->setAccessibleName(CleanReviewText::groupDescription(group));
    // Taken out before the next line moves the model away, after which the pointer here is null.
    QList<int> rows = model->group(group).items;
    list_->sync(std::move(model), std::move(rows), changedGroup);
}
