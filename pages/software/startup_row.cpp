/*
 * Lays out one startup item: label, missing-program flag and detail line at the left, Reveal and
 * Move to Trash at the right. The row is built once without content, and display fills it and can
 * be called again for another record. The buttons act on the record stored last, and removal is
 * passed on to SoftwareActions.
 */
#include "pages/software/startup_row.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "pages/software/software_actions.h"
#include "pages/software/startup_list.h"
#include "workspace/elided_text.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kPadding = 12;
constexpr int kButtonSpacing = 8;

}  // namespace

StartupRow::StartupRow(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("startupRow"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kButtonSpacing);

    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addStretch(1);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(6);
    label_ = new ElidedText(QString(), Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::Window::primaryText,
                            Qt::ElideRight);
    label_->setObjectName(QStringLiteral("startupLabel"));
    // As wide as the label, so the flag sits right after it; narrower when
    // the row runs short.
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    missing_ = new KestrinText(QStringLiteral("Program not found"), Kestrin::font(geistMono, 10, QFont::DemiBold),
                               Kestrin::ColorToken(Kestrin::warning));
    missing_->setObjectName(QStringLiteral("programNotFound"));
    missing_->hide();
    title->addWidget(label_);
    title->addWidget(missing_, 0, Qt::AlignVCenter);
    // Takes up the width left over, so the label and its flag stay together at the left.
    title->addStretch(1);
    column->addLayout(title);
    detail_ = new ElidedText(QString(), Kestrin::font(geist, 11), Kestrin::Window::secondaryText, Qt::ElideRight);
    detail_->setObjectName(QStringLiteral("startupDetail"));
    column->addWidget(detail_);
    column->addStretch(1);
    // With the width hint ignored, a long label or path cannot widen the row or push the buttons
    // out; the texts get what the buttons leave and are elided.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(texts, 1);

    reveal_ = new QPushButton(QStringLiteral("Reveal"));
    reveal_->setObjectName(QStringLiteral("Reveal"));
    // Reads record_ at the click, so a row that was given another record reveals the one it shows
    // now.
    connect(reveal_, &QPushButton::clicked, this, [this] { PageBlocks::reveal(record_.path); });
    row->addWidget(reveal_);

    trash_ = new QPushButton(QStringLiteral("Move to Trash"));
    trash_->setObjectName(QStringLiteral("Move to Trash"));
    Kestrin::setButtonRole(trash_, ButtonRole::destructive);
    connect(trash_, &QPushButton::clicked, this, [this] {
        if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->removeStartup(record_);
    });
    row->addWidget(trash_);
}

// Sets everything that depends on the record, including both visibilities, so nothing from the
// previous record remains. The copy in record_ keeps the buttons working without the caller's
// list.
void StartupRow::display(const StartupRecord& record, bool programMissing, const QString& itemName) {
    record_ = record;
    setAccessibleName(record.label);
    reveal_->setAccessibleName(QStringLiteral("Reveal ") + itemName);
    trash_->setAccessibleName(QStringLiteral("Move to Trash ") + itemName);
    label_->setText(record.label);
    missing_->setVisible(programMissing);
    detail_->setText(StartupList::detailLine(record));
    // Hiding follows the scope while setBusy controls enabling, so the two calls do not undo each
    // other.
    trash_->setVisible(StartupList::removable(record));
}

// Reveal stays usable during a job; only the removal has to wait.
void StartupRow::setBusy(bool busy) { trash_->setEnabled(!busy); }
