#pragma once

#include "workspace/app_review.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class SelectionButton;
class SelectionMark;

// The review before an app or its data goes: the app's path, one check-box
// row per data location (the rebuildable ones ticked when the sheet opens),
// and Cancel, "Remove data, keep app" and "Move to Trash". 560 wide.
class AppReviewSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;

    using Remove = std::function<void(const QList<DiskEntry>& chosen, bool clearOnly)>;

    AppReviewSheet(AppReview review, Remove remove, std::function<void()> dismiss, QWidget* parent = nullptr);

    // The chosen entries, in the review's order.
    QList<DiskEntry> chosenEntries() const;
    const QSet<QString>& chosen() const { return chosen_; }
    const QList<SelectionButton*>& rows() const { return rows_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* trashButton() const { return trash_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void toggle(const QString& url);
    void refresh();

    AppReview review_;
    Remove remove_;
    QSet<QString> chosen_;
    QList<SelectionButton*> rows_;
    QHash<QString, SelectionMark*> marks_;
    QLabel* path_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* trash_ = nullptr;
};
