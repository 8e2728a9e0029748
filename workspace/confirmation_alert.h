#pragma once

#include <QMessageBox>

struct Review;

// The alert of a pending review: its title, its message, a destructive
// button titled with the review's action, and Cancel, which is the default
// and answers Escape. All texts are plain, in the visible form of the names
// they hold, and wrap, inside a word when it is wider than the alert.
class ConfirmationAlert : public QMessageBox {
    Q_OBJECT

public:
    ConfirmationAlert(const Review& review, QWidget* parent = nullptr);

    QAbstractButton* actionButton() const { return action_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    bool confirmed() const { return clickedButton() == action_; }

private:
    QAbstractButton* action_;
    QAbstractButton* cancel_;
};
