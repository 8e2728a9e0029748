#pragma once

#include "clean/engine/clean_records.h"
#include "clean/review/review_buttons.h"

#include <QHash>
#include <QWidget>

#include <optional>

class CleanReviewModel;
struct CleanGroupSelection;
class KestrinText;
class PlainTextButton;
class QScrollArea;
class QVBoxLayout;
class SelectionButton;

// The button that brings a group into the table: its name, its item count
// and the bytes chosen in it. Usable while a removal runs.
class GroupFocusButton : public ReviewButton {
    Q_OBJECT

public:
    explicit GroupFocusButton(CleanGroup group, QWidget* parent = nullptr);

    void sync(const CleanGroupSelection& selection, bool shown);

    KestrinText* countText() const { return count_; }
    KestrinText* bytesText() const { return bytes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanGroup group_;
    KestrinText* name_;
    KestrinText* count_;
    KestrinText* bytes_;
};

// One group of the sidebar: its check box and its focus button, on the
// raised fill while its group is shown.
class SidebarRow : public QWidget {
    Q_OBJECT

public:
    SidebarRow(CleanGroup group, QWidget* parent = nullptr);

    void sync(const CleanGroupSelection& selection, bool shown, bool busy);

    SelectionButton* checkBox() const { return check_; }
    GroupFocusButton* focusButton() const { return focus_; }

signals:
    void toggled(CleanGroup group);
    void focused(CleanGroup group);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanGroup group_;
    SelectionButton* check_;
    GroupFocusButton* focus_;
    bool shown_ = false;
};

// The column of groups, and under it the note on what the scan could not
// measure with "Show locations".
class ReviewSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int sideWidth = 290;

    explicit ReviewSidebar(QWidget* parent = nullptr);

    void sync(const CleanReviewModel& model, std::optional<CleanGroup> shown);

    SidebarRow* row(CleanGroup group) const { return rows_.value(group); }
    QWidget* coverage() const { return coverage_; }

signals:
    void toggled(CleanGroup group);
    void focused(CleanGroup group);
    void showLocations();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* scroll_;
    QHash<CleanGroup, SidebarRow*> rows_;
    QWidget* coverage_;
    KestrinText* coverageLabel_;
    PlainTextButton* showLocations_;
};
