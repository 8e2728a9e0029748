#pragma once

#include "clean/review/clean_review_model.h"

#include <QHash>
#include <QWidget>

class BusyIndicator;
class ElidedText;
class KestrinText;
class PresetButton;
class QPushButton;

// The bottom bar: how many items are chosen, the three presets, and the
// remove button, or the removal's progress while it runs.
class ReviewFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr int footerHeight = 64;
    static constexpr int progressWidth = 420;

    explicit ReviewFooter(QWidget* parent = nullptr);

    void sync(const CleanReviewModel& model);

    KestrinText* count() const { return count_; }
    PresetButton* preset(CleanPreset preset) const { return presets_.value(preset); }
    QPushButton* removeButton() const { return remove_; }
    QWidget* progress() const { return progress_; }
    ElidedText* progressText() const { return progressText_; }

signals:
    void presetChosen(CleanPreset preset);
    void removeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KestrinText* count_;
    QHash<CleanPreset, PresetButton*> presets_;
    QWidget* progress_;
    BusyIndicator* indicator_;
    ElidedText* progressText_;
    QPushButton* remove_;
};
