/*
 * Builds a fixed-size dialog once and refills it from a list of unread locations each time
 * setIssues runs. ScanDetailsContent groups the list and words the heading; each of its cards
 * becomes an IssueCard in the scrolled column, with a title and one CopyablePath per issue.
 * setIssues also keeps the ungrouped list for "Copy List" and picks the default button. The
 * constructor leaves the heading, the explanation and the column empty, so setIssues has to run
 * before the sheet is shown.
 */
#include "clean/review/scan_details_sheet.h"

#include "clean/review/clean_palette.h"
#include "clean/review/scan_details_content.h"
#include "design/focus_ring.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "workspace/elided_text.h"
#include "workspace/settings_page.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A path cut in the middle to fit, which still copies whole: Copy from its
// context menu or the copy shortcut while it has focus.
class CopyablePath : public ElidedText {
public:
    explicit CopyablePath(const QString& path)
        : ElidedText(path, Kestrin::font(Kestrin::Family::geistMono, 12), CleanPalette::white, Qt::ElideMiddle) {
        setObjectName(QStringLiteral("issuePath"));
        // A click gives the path the focus that the copy shortcut needs, while Tab passes it by,
        // so a long list adds no Tab stops between the buttons.
        setFocusPolicy(Qt::ClickFocus);
        setContentsMargins(0, 5, 0, 5);
    }

    // The extra 10 is the 5 above and 5 below set as margins in the constructor; both hints add it
    // so that the layout keeps that room.
    QSize sizeHint() const override { return ElidedText::sizeHint() + QSize(0, 10); }
    QSize minimumSizeHint() const override { return ElidedText::minimumSizeHint() + QSize(0, 10); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        const QString whole = text();
        // The text is captured by value, so the action copies the whole path as it was when the
        // menu opened, not the shortened form on screen.
        menu.addAction(QStringLiteral("Copy"), [whole] { QGuiApplication::clipboard()->setText(whole); });
        menu.exec(event->globalPos());
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            return;
        }
        ElidedText::keyPressEvent(event);
    }
};

// A 1-point line in the sheet's border colour.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), CleanPalette::border(Kestrin::schemeOf(this)));
    }
};

// One titled list of paths on the card colour.
class IssueCard : public QWidget {
public:
    explicit IssueCard(const ScanDetailsCard& card) {
        setObjectName(QStringLiteral("issueCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(0);
        auto* title = new KestrinText(scanDetailsCardTitle(card),
                                      Kestrin::font(Kestrin::Family::geist, 12, QFont::Bold), CleanPalette::secondary);
        title->setObjectName(QStringLiteral("issueCardTitle"));
        column->addWidget(title);
        column->addSpacing(6);
        for (qsizetype i = 0; i < card.issues.size(); ++i) {
            // Dividers go between paths only: 3 paths get 2, and a single path gets none.
            if (i > 0) column->addWidget(new Divider);
            column->addWidget(new CopyablePath(card.issues[i].path));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), CleanPalette::card(Kestrin::schemeOf(this)));
    }
};

}  // namespace

ScanDetailsSheet::ScanDetailsSheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("scanDetails"));
    setWindowTitle(QStringLiteral("Scan details"));
    setFixedSize(sheetSize);
    // Marks the sheet itself; the focus ring code looks for this mark from a control up to its
    // window, so it covers everything inside, cards added later included.
    Kestrin::hideFocusRings(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    auto* headingBlock = new QVBoxLayout;
    headingBlock->setSpacing(6);
    heading_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 19, QFont::Bold), CleanPalette::white);
    heading_->setObjectName(QStringLiteral("scanDetailsHeading"));
    heading_->setHeading(true);
    explanation_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 13, QFont::Medium),
                                   CleanPalette::secondary);
    explanation_->setObjectName(QStringLiteral("scanDetailsExplanation"));
    explanation_->setWrapping(true);
    headingBlock->addWidget(heading_);
    headingBlock->addWidget(explanation_);
    column->addLayout(headingBlock);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The resizable content follows the viewport's width and long paths are cut to fit, so there
    // is nothing to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    cards_ = new QWidget;
    cards_->setAutoFillBackground(false);
    cardColumn_ = new QVBoxLayout(cards_);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(14);
    // The column layout is already set on cards_ here: a scroll area needs the layout in place
    // before it is given the widget, or the content would not show.
    scroll->setWidget(cards_);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    copy_ = new QPushButton(QStringLiteral("Copy List"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over Return
    // on getting the focus. All three turn it off, so the default chosen in setIssues stands.
    copy_->setAutoDefault(false);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(scanDetailsCopyList(issues_)); });
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Close"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close_);
    access_ = new QPushButton(QStringLiteral("Open Full Disk Access"));
    access_->setAutoDefault(false);
    // Linux has no such pane and no handler for the address: nothing opens
    // and nothing is reported, as on the Settings page. The sheet stays.
    connect(access_, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(SettingsPage::fullDiskAccessUrl()); });
    buttons->addWidget(access_);
    column->addLayout(buttons);
    Kestrin::kestrinEdge(this);
}

void ScanDetailsSheet::setIssues(const QList<CleanScanIssue>& issues) {
    issues_ = issues;
    const ScanDetailsContent content = ScanDetailsContent::of(issues);
    heading_->setText(content.heading());
    explanation_->setText(content.explanation());
    // takeAt unhooks an item but deletes neither it nor its widget, so both are deleted here. The
    // stretch has no widget, and deleting null does nothing. Deleting at once also keeps
    // cardTitles from finding titles of the previous list.
    while (QLayoutItem* item = cardColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ScanDetailsCard& card : content.cards) cardColumn_->addWidget(new IssueCard(card));
    // Takes the height that a few cards leave over, so they stay together at the top. The loop
    // above removed the old stretch, so it is added anew after the last card.
    cardColumn_->addStretch(1);
    // Blocked: Return opens the settings and Escape closes; otherwise Return closes.
    access_->setVisible(content.hasBlocked());
    access_->setDefault(content.hasBlocked());
    close_->setDefault(!content.hasBlocked());
}

QStringList ScanDetailsSheet::cardTitles() const {
    QStringList titles;
    // The titles lie inside the cards, so the search goes through all descendants by object name.
    // Cards are created in display order, which the search follows.
    for (const KestrinText* title : cards_->findChildren<KestrinText*>(QStringLiteral("issueCardTitle")))
        titles.append(title->text());
    return titles;
}

void ScanDetailsSheet::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CleanPalette::background(Kestrin::schemeOf(this)));
}
