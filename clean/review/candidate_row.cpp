#include "clean/review/candidate_row.h"

#include "clean/engine/clean_scanner.h"
#include "clean/review/clean_review_text.h"
#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "design/window_scheme.h"
#include "platform/file_name.h"
#include "workspace/elided_text.h"
#include "workspace/page_blocks.h"
#include "workspace/system_symbol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The "ellipsis" symbol alone: no frame, no menu arrow.
class ActionsButton : public QToolButton {
public:
    ActionsButton() {
        setFixedSize(CandidateRow::actionsSide, CandidateRow::actionsSide);
        setPopupMode(QToolButton::InstantPopup);
        setAutoRaise(true);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = Kestrin::copy(Kestrin::schemeOf(this));
        if (!isEnabled()) colour = Kestrin::withOpacity(colour, 0.45);
        SystemSymbol::paint(painter, QStringLiteral("ellipsis"), QRectF(rect()).adjusted(6, 6, -6, -6), colour);
    }
};

QFont titleFont() { return Kestrin::font(Kestrin::Family::geist, 13, QFont::Medium); }
QFont pathFont() { return Kestrin::font(Kestrin::Family::geistMono, 11); }

// A fixed-width box holding `text` at its leading or trailing edge.
QWidget* column(QWidget* text, int width, int leadingPadding, Qt::Alignment alignment) {
    auto* box = new QWidget;
    box->setFixedWidth(width + leadingPadding);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(leadingPadding, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text, 0, alignment | Qt::AlignVCenter);
    return box;
}

}  // namespace

CandidateRow::CandidateRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(rowHeight());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    auto* face = new QWidget;
    face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 6, 0, 6);
    faceRow->setSpacing(0);
    mark_ = new SelectionMark(SelectionState::unchecked);
    auto* markBox = new QWidget;
    markBox->setFixedWidth(markColumn);
    auto* markLayout = new QHBoxLayout(markBox);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(mark_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    faceRow->addWidget(markBox);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    title_ = new ElidedText(QString(), titleFont(), Kestrin::text, Qt::ElideRight);
    path_ = new ElidedText(QString(), pathFont(), Kestrin::copy, Qt::ElideMiddle);
    texts->addStretch(1);
    texts->addWidget(title_);
    texts->addWidget(path_);
    texts->addStretch(1);
    faceRow->addLayout(texts, 1);

    // An owner's long name ends in "…" inside the column rather than being cut mid-letter at its edge.
    status_ = new ElidedText(QString(), Kestrin::font(Kestrin::Family::geistMono, 11), Kestrin::copy,
                             Qt::ElideRight);
    faceRow->addWidget(column(status_, statusWidth, 12, Qt::AlignLeading));
    size_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geistMono, 12, QFont::DemiBold), Kestrin::copy);
    faceRow->addWidget(column(size_, sizeWidth, 12, Qt::AlignTrailing));

    check_ = new SelectionButton(QString(), SelectionState::unchecked, [this] { emit toggled(candidate_.id()); }, face);
    // Every part of the face belongs to the button's click.
    for (QWidget* child : face->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(check_, 1);

    actions_ = new ActionsButton;
    menu_ = new QMenu(actions_);
    actions_->setMenu(menu_);
    row->addWidget(actions_, 0, Qt::AlignVCenter);
}

int CandidateRow::rowHeight() {
    const int texts = QFontMetrics(titleFont()).height() + 3 + QFontMetrics(pathFont()).height();
    return std::max(SelectionButton::minimumSide, texts + 12);
}

void CandidateRow::bind(const CleanCandidate& candidate, SelectionState state, bool busy) {
    // The menu's items depend on the rule's kind, its type and whether the
    // item has an identity; what they act on is read when one is chosen.
    // A row re-bound as the table scrolls keeps its items when those match.
    const CleanRule& rule = candidate.rule;
    const bool rebuild = !bound_ || (rule.safety == CleanSafety::managed) !=
                                        (candidate_.rule.safety == CleanSafety::managed) ||
                         rule.type != candidate_.rule.type ||
                         candidate.identity.has_value() != candidate_.identity.has_value();
    candidate_ = candidate;
    bound_ = true;

    // Names and paths as written, in the accessible texts as on the face.
    const QString title = platform::visibleFileName(candidate.rule.title);
    const QString displayPath = platform::visibleFileName(CleanScanner::displayPath(candidate.rule.url));
    check_->setTitle(QStringLiteral("Select ") + title);
    check_->setAccessibleDescription(displayPath);
    check_->setState(state);
    if (busy) check_->setEnabled(false);
    mark_->setState(state);
    title_->setText(title);
    path_->setText(displayPath);
    status_->setText(CleanReviewText::rowStatus(candidate));
    status_->setColour(candidate.owner ? Kestrin::ColorToken(Kestrin::warning) : Kestrin::ColorToken(Kestrin::copy));
    size_->setText(candidate.sizeLabel());
    size_->setColour(state == SelectionState::checked ? Kestrin::ColorToken(Kestrin::text)
                                                      : Kestrin::ColorToken(Kestrin::copy));
    actions_->setAccessibleName(QStringLiteral("Actions for ") + title);
    actions_->setEnabled(!busy);
    if (rebuild) rebuildMenu();
}

void CandidateRow::rebuildMenu() {
    // An exclusion chosen from this menu re-binds the row while the action
    // is still being triggered: the old actions go later.
    for (QAction* action : menu_->actions()) {
        menu_->removeAction(action);
        action->deleteLater();
    }
    // Each item reads the candidate the row shows when it is chosen, before
    // anything it sets off can re-bind the row.
    const CleanRule& rule = candidate_.rule;
    if (rule.safety != CleanSafety::managed) {
        connect(menu_->addAction(Kestrin::buttonText(CleanReviewText::keepThisItem())), &QAction::triggered, this,
                [this] {
                    const QString path = candidate_.rule.url;
                    emit excluded(path);
                });
        if (rule.type) {
            connect(menu_->addAction(Kestrin::buttonText(CleanReviewText::keepEveryItem(*rule.type))),
                    &QAction::triggered, this, [this] {
                        const QString entry = QStringLiteral("type:") + candidate_.rule.type.value_or(QString());
                        emit excluded(entry);
                    });
        }
    }
    if (candidate_.identity) {
        connect(menu_->addAction(CleanReviewText::revealItem()), &QAction::triggered, this,
                [this] { PageBlocks::reveal(candidate_.rule.url); });
    }
    connect(menu_->addAction(CleanReviewText::copyPathItem()), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(candidate_.rule.url); });
}
