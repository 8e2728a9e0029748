#include "clean/review/review_top_bar.h"

#include "clean/review/clean_review_model.h"
#include "clean/review/clean_review_text.h"
#include "clean/review/review_buttons.h"
#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The open-apps menu button, its label in the link colour of the scheme it
// paints in (the bar may be built before it joins a window of its own).
class LinkMenuButton : public QToolButton {
protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QColor link = Kestrin::link(Kestrin::schemeOf(this));
        option.palette.setColor(QPalette::ButtonText, link);
        option.palette.setColor(QPalette::WindowText, link);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

}  // namespace

ReviewTopBar::ReviewTopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reviewTopBar"));
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    // The leading room keeps the window's own buttons clear, as the title bar is hidden.
    row->setContentsMargins(84, 0, 24, 0);
    row->setSpacing(16);

    back_ = new PlainTextButton(QStringLiteral("Clean"), Kestrin::font(Kestrin::Family::geistMono, 12, QFont::DemiBold),
                                Kestrin::copy, QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("backToClean"));
    back_->setToolTip(QStringLiteral("Back to Clean"));
    connect(back_, &QAbstractButton::clicked, this, &ReviewTopBar::backClicked);
    row->addWidget(back_, 0, Qt::AlignVCenter);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    titleBlock->addStretch(1);
    title_ = new KestrinText(CleanReviewText::title(false), Kestrin::font(Kestrin::Family::silkscreen, 24),
                             Kestrin::text);
    title_->setObjectName(QStringLiteral("reviewTitle"));
    title_->setHeading(true);
    titleBlock->addWidget(title_);

    summary_ = new QWidget;
    summary_->setObjectName(QStringLiteral("reviewSummary"));
    auto* summaryRow = new QHBoxLayout(summary_);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(6);
    const QFont summaryFont = Kestrin::font(Kestrin::Family::geistMono, 12);
    selected_ = new KestrinText(QString(), summaryFont, Kestrin::copy);
    selected_->setObjectName(QStringLiteral("selectedSummary"));
    dot_ = new KestrinText(QStringLiteral("·"), summaryFont, Kestrin::copy);
    free_ = new KestrinText(QString(), summaryFont, Kestrin::copy);
    free_->setObjectName(QStringLiteral("freeSummary"));
    summaryRow->addWidget(selected_);
    summaryRow->addWidget(dot_);
    summaryRow->addWidget(free_);
    summaryRow->addStretch(1);
    titleBlock->addWidget(summary_);
    titleBlock->addStretch(1);
    row->addLayout(titleBlock);
    row->addStretch(1);

    apps_ = new LinkMenuButton;
    apps_->setObjectName(QStringLiteral("openApps"));
    apps_->setAutoRaise(true);
    apps_->setPopupMode(QToolButton::InstantPopup);
    apps_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    apps_->setFont(Kestrin::font(Kestrin::Family::geistMono, 12));
    apps_->setToolTip(QString::fromUtf8(CleanReviewText::openAppsHelp));
    // Its natural width always: the label names an app and must not be cut.
    apps_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    appsMenu_ = new QMenu(apps_);
    apps_->setMenu(appsMenu_);
    row->addWidget(apps_, 0, Qt::AlignVCenter);

    scanAgain_ = new QPushButton(QStringLiteral("Scan again"));
    scanAgain_->setObjectName(QStringLiteral("scanAgain"));
    connect(scanAgain_, &QPushButton::clicked, this, &ReviewTopBar::scanAgainClicked);
    row->addWidget(scanAgain_, 0, Qt::AlignVCenter);
}

void ReviewTopBar::sync(const CleanReviewModel& model) {
    const bool busy = model.inputs().busy;
    back_->setEnabled(!busy);
    scanAgain_->setEnabled(!busy);
    title_->setText(CleanReviewText::title(busy));
    selected_->setText(CleanReviewText::selectedSummary(model));
    const std::optional<QString> free = CleanReviewText::freeSummary(model);
    dot_->setVisible(free.has_value());
    free_->setVisible(free.has_value());
    free_->setText(free.value_or(QString()));

    const QList<CleanActiveApp>& active = model.active();
    apps_->setVisible(!active.isEmpty());
    apps_->setEnabled(!busy);
    const QString label = active.isEmpty() ? QString() : CleanReviewText::openAppsLabel(model);
    apps_->setText(Kestrin::buttonText(label));
    apps_->setAccessibleName(label);

    // The menu is rebuilt only when what it offers changes, so that an open
    // menu is not pulled from under the pointer by an unrelated sync.
    QStringList items;
    for (const CleanActiveApp& app : active) items.append(CleanReviewText::quitItem(model, app));
    QStringList shownItems;
    for (const QAction* action : appsMenu_->actions()) shownItems.append(action->data().toString());
    if (active == shownApps_ && items == shownItems) return;
    shownApps_ = active;
    for (QAction* action : appsMenu_->actions()) {
        appsMenu_->removeAction(action);
        action->deleteLater();
    }
    for (qsizetype i = 0; i < active.size(); ++i) {
        QAction* action = appsMenu_->addAction(Kestrin::buttonText(items[i]));
        action->setData(items[i]);
        const CleanActiveApp app = active[i];
        connect(action, &QAction::triggered, this, [this, app] { emit quitChosen(app); });
    }
}

void ReviewTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Kestrin::canvas(Kestrin::schemeOf(this)));
}
