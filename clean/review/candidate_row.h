#pragma once

#include "clean/engine/clean_records.h"
#include "design/selection_state.h"

#include <QWidget>

class ElidedText;
class KestrinText;
class QMenu;
class QToolButton;
class SelectionButton;
class SelectionMark;

// One candidate of the table: a check box as wide as the row, whose face is
// the row itself (mark, title over path, status, size), and the row's
// actions menu. A row is re-bound to another candidate as the table scrolls.
class CandidateRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int actionsSide = 28;
    static constexpr int statusWidth = 120;
    static constexpr int sizeWidth = 80;
    static constexpr int markColumn = 44;

    explicit CandidateRow(QWidget* parent = nullptr);

    // Every row has this height, so the table can place rows by arithmetic.
    static int rowHeight();

    void bind(const CleanCandidate& candidate, SelectionState state, bool busy);
    const CleanCandidate& candidate() const { return candidate_; }

    SelectionButton* checkBox() const { return check_; }
    QToolButton* actionsButton() const { return actions_; }
    ElidedText* pathText() const { return path_; }
    ElidedText* statusText() const { return status_; }
    KestrinText* sizeText() const { return size_; }

signals:
    void toggled(const QString& url);
    void excluded(const QString& entry);

private:
    void rebuildMenu();

    CleanCandidate candidate_;
    bool bound_ = false;
    SelectionButton* check_;
    SelectionMark* mark_;
    ElidedText* title_;
    ElidedText* path_;
    ElidedText* status_;
    KestrinText* size_;
    QToolButton* actions_;
    QMenu* menu_;
};
