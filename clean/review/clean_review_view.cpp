/*
 * Builds the review screen once and afterwards only refreshes it through sync(), which asks the
 * source for new inputs, derives a model from them and hands it to the parts. User actions run the
 * other way: a control's signal calls an input's callback or writes the selection through the
 * model. Focusing a group is the exception, as it changes only the view's own state.
 */
#include "clean/review/clean_review_view.h"

#include "clean/review/group_table.h"
#include "clean/review/review_footer.h"
#include "clean/review/review_sidebar.h"
#include "clean/review/review_top_bar.h"
#include "clean/review/scan_details_sheet.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// A 1-point line in the rule colour, across or down.
class RuleLine : public QWidget {
public:
    // Fixes only the thickness; the layout stretches the line along its other direction.
    explicit RuleLine(Qt::Orientation orientation) {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    // The scheme is looked up at each paint, so a repaint is enough to pick up a changed one.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Kestrin::rule(Kestrin::schemeOf(this))); }
};

// The block is returned without a parent; the stacked widget it is added to takes ownership.
QWidget* makeEmptyState() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("nothingToClean"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(8);
    column->addWidget(new KestrinText(QStringLiteral("Nothing to clean"),
                                      Kestrin::font(Kestrin::Family::geist, 18, QFont::DemiBold), Kestrin::text));
    auto* detail = new KestrinText(QStringLiteral("The scan found no caches, logs or leftovers that Velmoret can "
                                                  "remove. Scan again after you have used your Mac for a while."),
                                   Kestrin::font(Kestrin::Family::geist, 13), Kestrin::copy);
    detail->setWrapping(true);
    column->addWidget(detail);
    column->addStretch(1);
    return block;
}

}  // namespace

// The source must hold a callable function, because the constructor already calls it through
// sync().
CleanReviewView::CleanReviewView(InputSource source, QWidget* parent) : QWidget(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("cleanReview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topBar_ = new ReviewTopBar;
    column->addWidget(topBar_);
    column->addWidget(new RuleLine(Qt::Horizontal));

    main_ = new QStackedWidget;
    empty_ = makeEmptyState();
    main_->addWidget(empty_);
    content_ = new QWidget;
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new ReviewSidebar;
    row->addWidget(sidebar_);
    row->addWidget(new RuleLine(Qt::Vertical));
    table_ = new GroupTable;
    // The stretch of 1 gives spare width to the table, while the sidebar and the line take none.
    row->addWidget(table_, 1);
    main_->addWidget(content_);
    column->addWidget(main_, 1);

    column->addWidget(new RuleLine(Qt::Horizontal));
    footer_ = new ReviewFooter;
    column->addWidget(footer_);

    // Each control calls the input it stands for with the model of the
    // moment it was pressed. That model is held for the length of the call:
    // the call changes the workspace, which syncs and replaces `model_`.
    connect(topBar_, &ReviewTopBar::backClicked, this, [this] {
        const auto model = model_;
        // A callback may be left unset, and calling an empty std::function throws, so each is
        // tested before use.
        if (model->inputs().close) model->inputs().close();
    });
    connect(topBar_, &ReviewTopBar::scanAgainClicked, this, [this] {
        const auto model = model_;
        if (model->inputs().scanAgain) model->inputs().scanAgain();
    });
    connect(topBar_, &ReviewTopBar::quitChosen, this, [this](const CleanActiveApp& app) {
        const auto model = model_;
        if (model->inputs().quit) model->inputs().quit(app);
    });
    connect(sidebar_, &ReviewSidebar::toggled, this, [this](CleanGroup group) {
        const auto model = model_;
        // The positions index the candidates of the model they came from, so the group is read and
        // toggled on the same held model.
        model->toggleGroup(model->group(group).selectable);
    });
    connect(sidebar_, &ReviewSidebar::focused, this, [this](CleanGroup group) {
        focusGroup_ = group;
        // No input changes when the focus moves, so nothing else would prompt this refresh.
        sync();
    });
    connect(sidebar_, &ReviewSidebar::showLocations, this, &CleanReviewView::showScanDetails);
    connect(table_, &GroupTable::toggled, this, [this](const QString& url) {
        const auto model = model_;
        model->toggleRow(url);
    });
    connect(table_, &GroupTable::excluded, this, [this](const QString& entry) {
        const auto model = model_;
        if (model->inputs().exclude) model->inputs().exclude(entry);
    });
    connect(footer_, &ReviewFooter::presetChosen, this, [this](CleanPreset preset) {
        const auto model = model_;
        model->applyPreset(preset);
    });
    connect(footer_, &ReviewFooter::removeClicked, this, [this] {
        // The button names `chosen` and its bytes; that is the list removed.
        const auto model = model_;
        // With nothing chosen the click does nothing, and the list is copied only when it is
        // really handed over.
        if (model->chosenCount() > 0 && model->inputs().remove) model->inputs().remove(model->chosen());
    });
    // Until this call model_ is null, yet the handlers and model() dereference it, so the
    // constructor must not end without it.
    sync();
}

void CleanReviewView::sync() {
    model_ = std::make_shared<const CleanReviewModel>(source_());
    const CleanReviewModel& model = *model_;
    topBar_->sync(model);
    footer_->sync(model);
    // focusGroup_ is kept even when its group runs empty. If the focused Trash group loses its
    // last candidate, the first remaining group is shown, and Trash returns once it has candidates
    // again.
    const std::optional<CleanGroup> shown = model.shownGroup(focusGroup_);
    main_->setCurrentWidget(shown ? content_ : empty_);
    // Without a group to show, the sidebar and table are hidden behind the empty state and keep
    // their last contents.
    if (shown) {
        sidebar_->sync(model, shown);
        table_->sync(model_, *shown);
    }
    // An open sheet follows a new report too, even when no candidate is left.
    if (sheet_) sheet_->setIssues(model.inputs().report.issues);
}

void CleanReviewView::showScanDetails() {
    // One sheet at a time: a second request while it is open is ignored.
    if (sheet_) return;
    sheet_ = new ScanDetailsSheet(this);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->setIssues(model_->inputs().report.issues);
    connect(sheet_, &QDialog::finished, this, [this] {
        ScanDetailsSheet* closed = sheet_;
        // Cleared before the deletion, so the view counts the sheet as closed at once. The
        // deletion itself is deferred because the sheet is still emitting this signal.
        sheet_ = nullptr;
        if (closed) closed->deleteLater();
    });
    // open() returns immediately, so syncs can reach the sheet while it is up.
    sheet_->open();
}

void CleanReviewView::changeEvent(QEvent* event) {
    // Back from another window (an edit of the whitelist, say): read again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) sync();
    QWidget::changeEvent(event);
}

void CleanReviewView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Kestrin::canvas(Kestrin::schemeOf(this)));
}
