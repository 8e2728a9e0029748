/*
 * Builds the list of groups with the coverage note under it, and keeps both in step with the
 * model. ReviewSidebar::sync() hands each present group's selection to its SidebarRow, which
 * passes it on to the check box and the GroupFocusButton; clicks travel the other way, as signals
 * that carry the group. Rows for all groups are made at the start and then shown or hidden, so a
 * sync creates and deletes none. Fills and rules are painted by the row and the sidebar, behind
 * their children.
 */
#include "clean/review/review_sidebar.h"

#include "clean/review/clean_review_model.h"
#include "clean/review/clean_review_text.h"
#include "design/kestrin_controls.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "design/window_scheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

GroupFocusButton::GroupFocusButton(CleanGroup group, QWidget* parent) : ReviewButton(parent), group_(group) {
    const QString name = CleanReviewText::groupName(group);
    // Not drawn, as paintEvent() leaves the button blank: what is seen is the name_ label below.
    setText(name);
    setAccessibleName(name);
    setObjectName(QStringLiteral("focus ") + name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The button has no size hint of its own, so its height follows from this layout and the two
    // lines of text in it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 16, 12);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    name_ = new KestrinText(name, Kestrin::font(Kestrin::Family::geist, 13, QFont::DemiBold), Kestrin::text);
    count_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geistMono, 11), Kestrin::copy);
    column->addWidget(name_);
    column->addWidget(count_);
    row->addLayout(column);
    row->addSpacing(8);
    row->addStretch(1);
    bytes_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geistMono, 12, QFont::DemiBold), Kestrin::copy);
    // On the name's baseline: the bytes sit as high as the first line.
    row->addWidget(bytes_, 0, Qt::AlignTop);
    // Only once it has its parent: shown before, it would be a window of its
    // own for a moment, and an empty one, which its layout would then move
    // and widen without repainting what it leaves and what it takes.
    bytes_->setVisible(group != CleanGroup::managed);
    // The whole rectangle is the button.
    for (QWidget* child : {static_cast<QWidget*>(name_), static_cast<QWidget*>(count_), static_cast<QWidget*>(bytes_)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupFocusButton::sync(const CleanGroupSelection& selection, bool shown) {
    count_->setText(CleanReviewText::itemCount(selection.items.size()));
    // Set for the managed group too, where it stays hidden, since visibility is decided once in
    // the constructor.
    bytes_->setText(CleanReviewText::byteLabel(selection.chosenBytes));
    // The colour goes by the count and not by the bytes, so a chosen item of zero bytes still
    // changes it.
    bytes_->setColour(selection.chosenCount > 0 ? Kestrin::ColorToken(Kestrin::text) : Kestrin::ColorToken(Kestrin::copy));
    // The value counts against the items that can be selected, while the visible count takes all
    // of them. With 5 items, 3 of them selectable and 2 chosen, the count text is made from 5 and
    // this value from 2 and 3.
    setAccessibleValue(CleanReviewText::groupValue(selection.chosenCount, selection.selectable.size()));
    setSelectedTrait(shown);
}

void GroupFocusButton::paintEvent(QPaintEvent*) {
    // The row behind it draws the fill; the texts are children.
}

SidebarRow::SidebarRow(CleanGroup group, QWidget* parent) : QWidget(parent), group_(group) {
    const QString name = CleanReviewText::groupName(group);
    setObjectName(QStringLiteral("group ") + name);
    auto* row = new QHBoxLayout(this);
    // The 1 at the bottom keeps the children off the pixel row where paintEvent() draws the rule.
    row->setContentsMargins(4, 0, 0, 1);
    row->setSpacing(4);
    // Unavailable is only the starting state, until the first sync() brings the group's own.
    check_ = SelectionButton::withMark(QStringLiteral("Select ") + name, SelectionState::unavailable,
                                       [this] { emit toggled(group_); });
    row->addWidget(check_, 0, Qt::AlignVCenter);
    focus_ = new GroupFocusButton(group);
    connect(focus_, &QAbstractButton::clicked, this, [this] { emit focused(group_); });
    row->addWidget(focus_, 1);
}

void SidebarRow::sync(const CleanGroupSelection& selection, bool shown, bool busy) {
    check_->setState(selection.state);
    // Comes after the state, so that busy has the last word on whether the box can be pressed. The
    // focus button is left alone and keeps working during a removal.
    if (busy) check_->setEnabled(false);
    focus_->sync(selection, shown);
    // The row's own painting depends on no other synced value, so it is repainted only when this
    // one changes; the children look after themselves.
    if (shown != shown_) {
        shown_ = shown;
        update();
    }
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    if (shown_) painter.fillRect(rect(), Kestrin::raised(scheme));
    // Drawn after the fill, so it stays visible on a highlighted row. In a row 50 high it covers
    // pixel row 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::rule(scheme));
}

ReviewSidebar::ReviewSidebar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reviewSidebar"));
    setFixedWidth(sideWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport, which is why the horizontal scroll bar can stay
    // off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const CleanGroup group : allCleanGroups) {
        auto* row = new SidebarRow(group);
        connect(row, &SidebarRow::toggled, this, &ReviewSidebar::toggled);
        connect(row, &SidebarRow::focused, this, &ReviewSidebar::focused);
        rows_.insert(group, row);
        rows->addWidget(row);
    }
    // Takes the height left over, so that a few rows stay together at the top instead of spreading
    // out.
    rows->addStretch(1);
    scroll_->setWidget(list);
    // The sidebar paints the surface behind its rows: neither the viewport
    // nor the list (which setWidget() set to fill) paints the canvas over it.
    list->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    KestrinControls::setScrollTrack(scroll_, Kestrin::surface);
    column->addWidget(scroll_, 1);

    coverage_ = new QWidget;
    coverage_->setObjectName(QStringLiteral("coverage"));
    auto* note = new QVBoxLayout(coverage_);
    // The top has one pixel more than the bottom, for the rule that the sidebar paints along the
    // note's upper edge.
    note->setContentsMargins(16, 17, 16, 16);
    note->setSpacing(6);
    coverageLabel_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 12), Kestrin::copy);
    coverageLabel_->setObjectName(QStringLiteral("coverageLabel"));
    coverageLabel_->setWrapping(true);
    note->addWidget(coverageLabel_);
    showLocations_ = new PlainTextButton(QStringLiteral("Show locations"), Kestrin::font(Kestrin::Family::geistMono, 12),
                                         Kestrin::link);
    showLocations_->setObjectName(QStringLiteral("showLocations"));
    connect(showLocations_, &QAbstractButton::clicked, this, &ReviewSidebar::showLocations);
    note->addWidget(showLocations_, 0, Qt::AlignLeading);
    column->addWidget(coverage_);
}

void ReviewSidebar::sync(const CleanReviewModel& model, std::optional<CleanGroup> shown) {
    const bool busy = model.inputs().busy;
    for (const CleanGroup group : allCleanGroups) {
        SidebarRow* row = rows_.value(group);
        const bool present = model.groups().contains(group);
        row->setVisible(present);
        // A group the model lacks is never asked for. When `shown` is empty the comparison is
        // false for every group, and no row is highlighted.
        if (present) row->sync(model.group(group), shown == group, busy);
    }
    coverage_->setVisible(model.showsCoverage());
    coverageLabel_->setText(model.coverageLabel());
    coverageLabel_->setAccessibleName(model.coverageLabel());
    // Follows the list of issues alone, so the note can appear with its label and without the
    // button.
    showLocations_->setVisible(!model.inputs().report.issues.isEmpty());
}

void ReviewSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    painter.fillRect(rect(), Kestrin::surface(scheme));
    // The note's position is already in the sidebar's coordinates, as it is a direct child. While
    // it is hidden no rule is drawn.
    if (coverage_->isVisible())
        painter.fillRect(QRect(0, coverage_->geometry().top(), width(), 1), Kestrin::rule(scheme));
}
