/*
 * Builds the sheet that asks which of an app's data locations should go, and reports the answer
 * through callbacks; it moves nothing itself. The constructor copies the preselected entries into
 * chosen_ and then lays out title, path, message, rows and buttons from the review. chosen_, a set
 * of entry URLs, is the one record of what is ticked: a click on a row runs toggle(), which
 * changes the set, and refresh() carries it to the rows, their marks and the clear button. The
 * action buttons read the set through chosenEntries() at the moment of the click.
 */
#include "pages/software/app_review_sheet.h"

#include "clean/engine/clean_scanner.h"
#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "design/window_scheme.h"
#include "platform/file_name.h"
#include "services/byte_count.h"
#include "workspace/elided_text.h"
#include "workspace/page_blocks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kSheetMargin = 22;
constexpr int kSheetSpacing = 16;

SelectionState stateOf(bool chosen) { return chosen ? SelectionState::checked : SelectionState::unchecked; }

}  // namespace

AppReviewSheet::AppReviewSheet(AppReview review, Remove remove, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), review_(std::move(review)), remove_(std::move(remove)) {
    setObjectName(QStringLiteral("appReview"));
    setFixedWidth(sheetWidth);
    Kestrin::hideFocusRings(this);
    // Fills the choice before any row is built, because rows and marks take their first state from
    // chosen_. The URL is the key here and in marks_, so entries have to differ in it.
    for (const DiskEntry& entry : review_.entries) {
        if (entry.preselected) chosen_.insert(entry.url);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin);
    column->setSpacing(kSheetSpacing);

    // The app's name and paths as written, so that none reads as another.
    const QString name = platform::visibleFileName(review_.app.name);
    auto* title = new KestrinText(review_.clearOnly ? QStringLiteral("Clear ") + name + QStringLiteral(" data?")
                                                    : QStringLiteral("Remove ") + name + u'?',
                                  Kestrin::font(geist, 20, QFont::DemiBold), Kestrin::text);
    title->setObjectName(QStringLiteral("reviewTitle"));
    title->setWrapping(true);
    column->addWidget(title);

    path_ = new QLabel(platform::visibleFileName(review_.app.url));
    path_->setObjectName(QStringLiteral("reviewPath"));
    // A file name may contain characters such as < and &; as plain text the label shows them
    // instead of reading them as markup.
    path_->setTextFormat(Qt::PlainText);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_->setFont(Kestrin::font(geistMono, 11));
    path_->setWordWrap(true);
    column->addWidget(path_);

    auto* message = new KestrinText(
        review_.clearOnly ? QStringLiteral("Select the app data you want to move to Trash.")
                          : QStringLiteral("The app bundle moves to Trash. Select any related files you also want to move."),
        Kestrin::font(geist, 13), Kestrin::text);
    message->setWrapping(true);
    column->addWidget(message);

    // Without entries there is neither a list nor, further down, a clear button; a clear-only
    // review is then left with just Cancel.
    if (!review_.entries.isEmpty()) {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        for (const DiskEntry& entry : review_.entries) {
            auto* content = new QWidget;
            content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            auto* line = new QHBoxLayout(content);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(0);
            // The mark is a widget apart from the row's button, so it is kept in marks_ for
            // refresh() to update beside it.
            auto* mark = new SelectionMark(stateOf(chosen_.contains(entry.url)));
            marks_.insert(entry.url, mark);
            auto* markBox = new QWidget;
            markBox->setFixedWidth(44);
            auto* markRow = new QHBoxLayout(markBox);
            markRow->setContentsMargins(0, 0, 0, 0);
            markRow->addWidget(mark, 0, Qt::AlignCenter);
            line->addWidget(markBox);

            auto* details = new QWidget;
            auto* detailColumn = new QVBoxLayout(details);
            detailColumn->setContentsMargins(0, 4, 0, 4);
            detailColumn->setSpacing(3);
            auto* top = new QHBoxLayout;
            top->setSpacing(6);
            top->addWidget(new KestrinText(entry.group, Kestrin::font(geist, 13), Kestrin::text));
            // The wording comes from the same flag that ticks the row at the start. It describes
            // the entry, so it stays as it is when the user changes the tick.
            top->addWidget(new KestrinText(entry.preselected ? QStringLiteral("Rebuildable") : QStringLiteral("Your data"),
                                           Kestrin::font(geist, 10), Kestrin::copy));
            top->addStretch(1);
            top->addWidget(new KestrinText(ByteCount::file(entry.bytes) + (entry.partial ? QStringLiteral("+") : QString()), Kestrin::font(geistMono, 11), Kestrin::copy));
            detailColumn->addLayout(top);
            detailColumn->addWidget(new ElidedText(CleanScanner::displayPath(entry.url), Kestrin::font(geistMono, 11),
                                                   Kestrin::copy, Qt::ElideMiddle));
            line->addWidget(details, 1);

            // The click comes long after this loop has ended, so the lambda holds its own copy of
            // the URL.
            const QString url = entry.url;
            auto* row = new SelectionButton(QStringLiteral("Select ") + entry.group, stateOf(chosen_.contains(url)),
                                            [this, url] { toggle(url); }, content);
            row->setObjectName(QStringLiteral("Select ") + entry.group);
            row->setAccessibleDescription(platform::visibleFileName(entry.url));
            // refresh() reads this property back to learn which entry a row stands for; the
            // property name has to be the same in both places.
            row->setProperty("entryUrl", url);
            rows_.append(row);
            rows->addWidget(row);
        }
        column->addWidget(list);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    Kestrin::setButtonRole(cancel, ButtonRole::cancel);
    // dismiss may be empty and is tested first. remove_ is called without a test, so the caller
    // has to supply it.
    connect(cancel, &QPushButton::clicked, this, [dismiss] {
        if (dismiss) dismiss();
    });
    buttons->addWidget(cancel);
    if (!review_.entries.isEmpty()) {
        clear_ = new QPushButton(QStringLiteral("Remove data, keep app"));
        clear_->setObjectName(QStringLiteral("Remove data, keep app"));
        Kestrin::setButtonRole(clear_, ButtonRole::destructive);
        // The flag true means that the app itself stays. This holds in a full review too, where
        // both action buttons are present.
        connect(clear_, &QPushButton::clicked, this, [this] { remove_(chosenEntries(), true); });
        buttons->addWidget(clear_);
    }
    // trash_ stays null in a clear-only review, as clear_ does without entries, so users of the
    // two getters have to allow for null.
    if (!review_.clearOnly) {
        trash_ = new QPushButton(QStringLiteral("Move to Trash"));
        trash_->setObjectName(QStringLiteral("Move to Trash"));
        Kestrin::setButtonRole(trash_, ButtonRole::destructive);
        // The list may be empty here: the app can go while all of its data stays.
        connect(trash_, &QPushButton::clicked, this, [this] { remove_(chosenEntries(), false); });
        buttons->addWidget(trash_);
    }
    column->addLayout(buttons);
    // Needed once before any click: with nothing preselected, the clear button has to start out
    // disabled.
    refresh();
}

// Walks the review rather than the set, because a QSet has no dependable order. With entries A, B,
// C and first C, then A ticked, the result is A, C.
QList<DiskEntry> AppReviewSheet::chosenEntries() const {
    QList<DiskEntry> entries;
    for (const DiskEntry& entry : review_.entries) {
        if (chosen_.contains(entry.url)) entries.append(entry);
    }
    return entries;
}

void AppReviewSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new parent counts as well, since the scheme is looked up from this widget and may differ
    // there. Setting the label's palette notifies the label, not the sheet, so this does not call
    // itself again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // The path is selectable, so it is a label; its colour follows the scheme.
        QPalette palette = path_->palette();
        palette.setColor(QPalette::WindowText, Kestrin::copy(Kestrin::schemeOf(this)));
        path_->setPalette(palette);
    }
}

void AppReviewSheet::toggle(const QString& url) {
    // remove() returns false when the URL was not in the set, which means the row was off and is
    // now switched on.
    if (!chosen_.remove(url)) chosen_.insert(url);
    refresh();
}

// Every row's URL has a mark, as the constructor adds both in the same pass; the lookup below is
// dereferenced on that ground. The trash button is left alone because it does not depend on a
// choice.
void AppReviewSheet::refresh() {
    for (SelectionButton* row : rows_) {
        const QString url = row->property("entryUrl").toString();
        row->setState(stateOf(chosen_.contains(url)));
        marks_.value(url)->setState(stateOf(chosen_.contains(url)));
    }
    if (clear_) clear_->setEnabled(!chosen_.isEmpty());
}
