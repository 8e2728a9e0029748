#include "workspace/confirmation_alert.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "platform/file_name.h"
#include "workspace/review.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The message box's own label gives a word wider than the box (a long file
// name) no break and lets it run past the right edge; a text that breaks
// inside such a word takes the label's place, named `shownName`. The label
// keeps its text, as plain text, so that the box still reports it, and is
// hidden.
void replaceLabel(QMessageBox& box, const QString& labelName, const QString& shownName, const QFont& font) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(labelName);
    if (!grid || !label || grid->indexOf(label) < 0) return;
    label->setTextFormat(Qt::PlainText);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* text = new KestrinText(label->text(), font, Kestrin::Window::primaryText);
    text->setObjectName(shownName);
    text->setWrapping(true);
    text->setBreakingLongWords(true);
    text->setContentsMargins(label->contentsMargins());
    // As wide as the text needs up to a readable measure, never narrower:
    // the box takes its width from its contents' least widths.
    QSizePolicy policy = text->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    text->setSizePolicy(policy);
    label->hide();
    grid->addWidget(text, row, column, rows, columns);
}

// The alert's padding on every side, as the sheets keep.
constexpr int kPadding = 22;

// Qt indents the texts of a box without an icon by a spacer where the icon
// would stand and keeps the style's narrow margin on the right, so the
// message ran close to the right edge. The spacer goes, and the box keeps
// one padding all round, its texts and buttons flush with it.
void padEvenly(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    for (int i = grid->count() - 1; i >= 0; --i) {
        if (QSpacerItem* spacer = grid->itemAt(i)->spacerItem()) {
            grid->removeItem(spacer);
            delete spacer;
        }
    }
    // The emptied first column would still put a spacing before the texts.
    grid->setHorizontalSpacing(0);
    grid->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
}

}  // namespace

ConfirmationAlert::ConfirmationAlert(const Review& review, QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("confirmation"));
    // The texts name files and apps: no name may read as another.
    const QString title = platform::visibleFileName(review.title);
    setWindowTitle(title);
    setIcon(QMessageBox::NoIcon);
    setTextFormat(Qt::PlainText);
    setText(title);
    setInformativeText(platform::visibleFileName(review.message));
    replaceLabel(*this, QStringLiteral("qt_msgbox_label"), QStringLiteral("alertTitle"),
                 Kestrin::font(Kestrin::Family::geist, 13, QFont::Bold));
    replaceLabel(*this, QStringLiteral("qt_msgbox_informativelabel"), QStringLiteral("alertMessage"), font());
    action_ = addButton(Kestrin::buttonText(review.actionTitle), QMessageBox::DestructiveRole);
    action_->setObjectName(QStringLiteral("confirmAction"));
    cancel_ = addButton(QMessageBox::Cancel);
    setDefaultButton(static_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
    padEvenly(*this);
    Kestrin::kestrinEdge(this);
}
