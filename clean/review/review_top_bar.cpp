#include "clean/review/review_top_bar.h"

#include "clean/review/clean_review_model.h"
#include "clean/review/clean_review_text.h"
#include "clean/review/open_apps_button.h"
#include "clean/review/review_buttons.h"
#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "workspace/elided_text.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSummaryGap = 6;

// The summary under the title, its parts 6 points apart. Narrower than its
// parts, it ends in "…" where the room ends, and the parts beyond are not
// drawn.
class SummaryLine : public QWidget {
public:
    SummaryLine(const QList<ElidedText*>& parts, const QFont& font) : parts_(parts) {
        setFont(font);
        for (ElidedText* part : parts_) part->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // After a part changed its text or was shown or hidden.
    void relayout() {
        updateGeometry();
        place();
    }

    QSize sizeHint() const override {
        int width = 0;
        for (const ElidedText* part : shownParts()) width += (width > 0 ? kSummaryGap : 0) + part->sizeHint().width();
        return {width, fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    QList<ElidedText*> shownParts() const {
        QList<ElidedText*> shown;
        for (ElidedText* part : parts_)
            if (!part->isHidden()) shown.append(part);
        return shown;
    }

    // The least a part needs to show something that ends in "…": its
    // ellipsis, or, for a lone mark such as "·", the mark and what follows.
    int leastFrom(const QList<ElidedText*>& shown, qsizetype index) const {
        const ElidedText* part = shown[index];
        if (part->text().size() > 1 || index + 1 == shown.size())
            return fontMetrics().horizontalAdvance(QChar(0x2026));
        return part->sizeHint().width() + kSummaryGap + leastFrom(shown, index + 1);
    }

    void place() {
        const QList<ElidedText*> shown = shownParts();
        const bool whole = sizeHint().width() <= width();
        int x = 0;
        bool cut = false;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const int natural = shown[i]->sizeHint().width();
            int given = natural;
            if (cut) {
                given = 0;
            } else if (!whole) {
                const int after = i + 1 < shown.size() ? kSummaryGap + leastFrom(shown, i + 1) : 0;
                if (x + natural + after > width()) {
                    // The line ends in this part, shortened so that it ends in "…".
                    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
                    given = std::max(0, std::min(width() - x, natural - ellipsis));
                    cut = true;
                }
            }
            shown[i]->setGeometry(x, 0, given, height());
            x += given + kSummaryGap;
        }
    }

    QList<ElidedText*> parts_;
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

    const QFont summaryFont = Kestrin::font(Kestrin::Family::geistMono, 12);
    selected_ = new ElidedText(QString(), summaryFont, Kestrin::copy, Qt::ElideRight);
    selected_->setObjectName(QStringLiteral("selectedSummary"));
    dot_ = new ElidedText(QStringLiteral("·"), summaryFont, Kestrin::copy, Qt::ElideRight);
    free_ = new ElidedText(QString(), summaryFont, Kestrin::copy, Qt::ElideRight);
    free_->setObjectName(QStringLiteral("freeSummary"));
    summary_ = new SummaryLine({selected_, dot_, free_}, summaryFont);
    summary_->setObjectName(QStringLiteral("reviewSummary"));
    titleBlock->addWidget(summary_);
    titleBlock->addStretch(1);
    row->addLayout(titleBlock);
    titleBlock_ = titleBlock;
    row->addStretch(1);

    apps_ = new OpenAppsButton;
    apps_->setObjectName(QStringLiteral("openApps"));
    apps_->setFont(Kestrin::font(Kestrin::Family::geistMono, 12));
    apps_->setToolTip(QString::fromUtf8(CleanReviewText::openAppsHelp));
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
    apps_->setLabel(label, active.isEmpty() ? 0 : CleanReviewText::openAppsName(model).size());
    static_cast<SummaryLine*>(summary_)->relayout();
    fitOpenApps();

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

// The menu keeps its natural width while the bar holds it with the back
// button, the title and "Scan again" at theirs and the summary at its
// least; the summary gives way first, as the layout shrinks the title block
// down to the title. Only past that does the menu's name give way.
void ReviewTopBar::fitOpenApps() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    const QMargins margins = row->contentsMargins();
    const int others = back_->sizeHint().width() + titleBlock_->minimumSize().width() + scanAgain_->sizeHint().width();
    const int gaps = 3 * row->spacing();
    apps_->setRoom(width() - margins.left() - margins.right() - gaps - others);
}

void ReviewTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitOpenApps();
}

void ReviewTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Kestrin::canvas(Kestrin::schemeOf(this)));
}
