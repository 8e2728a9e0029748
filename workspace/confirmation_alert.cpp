#include "workspace/confirmation_alert.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "workspace/review.h"

#include <QLabel>
#include <QPushButton>

ConfirmationAlert::ConfirmationAlert(const Review& review, QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("confirmation"));
    setWindowTitle(review.title);
    setIcon(QMessageBox::NoIcon);
    setTextFormat(Qt::PlainText);
    setText(review.title);
    setInformativeText(review.message);
    if (auto* title = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        title->setFont(Kestrin::font(Kestrin::Family::geist, 13, QFont::Bold));
    // The message names files and apps; it must never be read as markup.
    if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    action_ = addButton(Kestrin::buttonText(review.actionTitle), QMessageBox::DestructiveRole);
    action_->setObjectName(QStringLiteral("confirmAction"));
    cancel_ = addButton(QMessageBox::Cancel);
    setDefaultButton(static_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
}
